/*
 * Keeps one live registry of named pools and routes creation of their objects through it. The
 * static calls work on the shared `instance`; most first run InitSingletone, which adopts a
 * registry from the scene when none is live, then maps and fills its authored pools. The list owns
 * the pools while the map holds plain pointers into it, so both must change together. The second
 * half describes the pool list to the content system: how it is read, written, copied and
 * remapped.
 */
#include "core/pool/PoolManager.h"

#include "core/ResetOrder.h"
#include "engine/content/Registry.h"
#include "engine/scene/Application.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace Lumora {

using Engine::GameObject;
using Engine::Log;
using Engine::SceneManager;
using Engine::Transform;

REGISTER_COMPONENT(PoolManager);

namespace {
const char* const MISSING_REGISTRY = "[PoolManager]: Please, add PoolManager behaviour at scene.";

// Searches root by root and returns the first living registry; a root without one, or whose find
// is already dead, just passes the search on to the next.
PoolManager* FindInScene(const Engine::Scene& scene)
{
    for (GameObject* root : scene.GetRootGameObjects()) {
        if (!root->IsAlive()) continue;
        PoolManager* found = root->GetComponentInChildren<PoolManager>();
        if (found && found->IsAlive()) return found;
    }
    return nullptr;
}

// The registry's object went with the scenes; a handle kept past that would only ever test false, but
// the next case must not even see a stale one.
const bool RESET_REGISTERED = (Engine::Application::AddResetHook("PoolManager", RESET_ORDER_POOLS,
                                                                 [] { PoolManager::instance.Reset(); }),
                               true);
} // namespace

void PoolManager::Awake()
{
    // When another registry is already live this call changes nothing, so a second one in the
    // scene stays passive and its authored pools are not filled here.
    InitSingletone(this);
}

void PoolManager::Fields(Engine::FieldVisitor& v)
{
    // Only the list is content; the map is rebuilt from it when the registry becomes live.
    v("poolsList", poolsList);
}

PoolManager* PoolManager::Live()
{
    return instance.Get();
}

void PoolManager::LogDuplicate(const std::string& name)
{
    Log::Error("[Pool manager] Adding a new pool failed. Name \"" + name + "\" already exists.");
}

void PoolManager::InitSingletone(PoolManager* poolManager)
{
    if (Live()) return;
    // Callers without a registry at hand pass none: the active scene is searched first, then the
    // persistent one.
    if (!poolManager) poolManager = FindInScene(SceneManager::GetActiveScene());
    if (!poolManager) poolManager = FindInScene(SceneManager::persistentScene());
    if (!poolManager || !poolManager->IsAlive()) {
        Log::Error(MISSING_REGISTRY);
        return;
    }
    // Must come before the pools are filled: filling them calls SpawnObject, which calls
    // InitSingletone again and has to find a live registry there.
    instance.Reset(poolManager);
    poolManager->poolsDictionary.clear();
    for (const std::unique_ptr<Pool>& pool : poolManager->poolsList) {
        if (!pool) continue;
        // Two authored pools with one name: the first keeps it, the second is never filled.
        if (!poolManager->poolsDictionary.emplace(pool->Name(), pool.get()).second) {
            LogDuplicate(pool->Name());
            continue;
        }
        pool->Initialize();
    }
}

Pool* PoolManager::Register(std::unique_ptr<Pool> pool)
{
    // The plain pointer is taken before the move empties `pool`. It stays valid as the list grows,
    // because a reallocation moves the owning pointers and not the pools.
    Pool* raw = pool.get();
    poolsDictionary[raw->Name()] = raw;
    poolsList.push_back(std::move(pool));
    raw->Initialize();
    return raw;
}

Pool* PoolManager::AddPool(const PoolSettings& settings)
{
    InitSingletone();
    PoolManager* live = Live();
    if (!live) return nullptr;
    auto it = live->poolsDictionary.find(settings.name);
    if (it != live->poolsDictionary.end()) {
        LogDuplicate(settings.name);
        // The existing pool keeps its own definition; the rest of `settings` is ignored.
        return it->second;
    }
    return live->Register(std::make_unique<Pool>(settings));
}

Pool* PoolManager::AddPool(std::unique_ptr<Pool> pool)
{
    if (!pool) return nullptr;
    InitSingletone();
    PoolManager* live = Live();
    if (!live) return nullptr;
    if (live->poolsDictionary.contains(pool->Name())) {
        LogDuplicate(pool->Name());
        return nullptr;
    }
    return live->Register(std::move(pool));
}

Pool* PoolManager::GetPoolByName(const std::string& name)
{
    InitSingletone();
    PoolManager* live = Live();
    if (!live) return nullptr;
    auto it = live->poolsDictionary.find(name);
    if (it == live->poolsDictionary.end()) {
        Log::Error("[PoolManager] Not found pool with name: '" + name + "'");
        return nullptr;
    }
    return it->second;
}

bool PoolManager::PoolExists(const std::string& name)
{
    // Does not search for a registry as GetPoolByName does, so asking has no side effects and logs
    // nothing.
    PoolManager* live = Live();
    return live && live->poolsDictionary.contains(name);
}

void PoolManager::DestroyPool(Pool* pool)
{
    if (!pool) return;
    // Runs even without a live registry, so a privately kept pool is emptied too; its owner still
    // has to delete it.
    pool->Clear();
    PoolManager* live = Live();
    if (!live) return;
    auto it = live->poolsDictionary.find(pool->Name());
    // The pointer is compared as well as the name: a duplicate authored pool is in the list but
    // not in the map, and destroying it must not unregister the pool that holds the name.
    if (it != live->poolsDictionary.end() && it->second == pool) live->poolsDictionary.erase(it);
    // Last: this deletes the pool when the registry owns it.
    std::erase_if(live->poolsList, [pool](const std::unique_ptr<Pool>& p) { return p.get() == pool; });
}

void PoolManager::RemoveAllNullObjects()
{
    PoolManager* live = Live();
    if (!live) return;
    // Walks the list, not the map, so pools left out of the map for a duplicate name are covered
    // as well.
    for (const std::unique_ptr<Pool>& pool : live->poolsList) {
        if (pool) pool->DeleteAllNullRefsInSpawnedObjects();
    }
}

void PoolManager::Unload()
{
    PoolManager* live = Live();
    if (!live) return;
    for (const std::unique_ptr<Pool>& pool : live->poolsList) {
        // The pools stay registered and keep their objects, ready for further requests.
        if (pool) pool->ReturnToPoolEverything(true);
    }
}

GameObject* PoolManager::SpawnObject(GameObject* poolTemplate, Transform* parent)
{
    InitSingletone();
    PoolManager* live = Live();
    if (!live) return nullptr;
    // Counted before the copy is made, so the first object already sees a count of 1. A failed
    // copy still uses up its number.
    ++live->spawnedObjectAmount;
    return Engine::Object::Instantiate(poolTemplate, parent);
}

int PoolManager::SpawnedObjectsAmount()
{
    PoolManager* live = Live();
    return live ? live->spawnedObjectAmount : 0;
}

} // namespace Lumora

// ---- the authored pool list as a content field ----

namespace Engine {

template <> const FieldType& FieldTypeOf<Lumora::PoolManager::PoolsList>()
{
    using List = Lumora::PoolManager::PoolsList;
    // Built once, on the first call, and shared by every later one.
    static const FieldType type = [] {
        FieldType t;
        t.name = "list of pool definitions";
        t.read = [](const nlohmann::json& j, void* value, ReadContext& ctx) {
            if (!j.is_array()) Internal::FailType(ctx, "a list", j);
            List result;
            for (size_t i = 0; i < j.size(); ++i) {
                // Marks the current entry in the content path, such as "[2]" for the third one;
                // the pop at the end of the loop body must match it.
                ctx.path.push_back("[" + std::to_string(i) + "]");
                if (!j[i].is_object()) Internal::FailType(ctx, "an object", j[i]);
                auto pool = std::make_unique<Lumora::Pool>();
                JsonReadVisitor reader(j[i], ctx);
                // The same Fields method serves reading, writing and remapping, so a field added
                // to it takes part in all three.
                pool->Fields(reader);
                reader.Finish();
                result.push_back(std::move(pool));
                ctx.path.pop_back();
            }
            *static_cast<List*>(value) = std::move(result);
        };
        t.write = [](const void* value, WriteContext& ctx) {
            nlohmann::json a = nlohmann::json::array();
            for (const auto& pool : *static_cast<const List*>(value)) {
                // Empty entries are left out, so later pools move up in the written array.
                if (!pool) continue;
                JsonWriteVisitor writer(ctx);
                pool->Fields(writer);
                a.push_back(writer.result);
            }
            return a;
        };
        // A copy gets fresh, unfilled pools with the same definitions.
        t.assign = [](void* dst, const void* src) {
            List copy;
            for (const auto& pool : *static_cast<const List*>(src)) {
                // Pool cannot be copied, so the definition goes through PoolSettings. The new list
                // is complete before `dst` is replaced, which keeps assigning a list to itself
                // harmless.
                if (pool) copy.push_back(std::make_unique<Lumora::Pool>(Lumora::PoolSettings(*pool)));
            }
            *static_cast<List*>(dst) = std::move(copy);
        };
        t.remap = [](void* value, const RemapTable& table) {
            for (const auto& pool : *static_cast<List*>(value)) {
                if (!pool) continue;
                // Works in place on the existing pools, visiting their definition fields with the
                // table; the pools themselves are not replaced, so pointers to them stay valid.
                RemapVisitor remap(table);
                pool->Fields(remap);
            }
        };
        return t;
    }();
    return type;
}

} // namespace Engine
