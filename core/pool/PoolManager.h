#pragma once

#include "core/pool/Pool.h"
#include "core/pool/PoolGeneric.h"
#include "engine/base/Log.h"
#include "engine/scene/Component.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Lumora {

/// The registry of named pools: one component in every scene that uses pools. Besides the lookup by name it
/// counts every pool object created (the running number in their names), so object creation needs it.
///
/// The live registry is the first one created (or found in the scene by the first call that needs it). A
/// registry whose object has been destroyed counts as absent: after a scene reload the next scene's registry
/// becomes live and rebuilds its map from its own authored list, so pools added at run time in an earlier
/// scene are gone with it.
///
/// Pools added here are owned by the registry; pointers to them stay valid until DestroyPool or until the
/// registry's object is destroyed.
class PoolManager : public Engine::Behaviour
{
public:
    using PoolsList = std::vector<std::unique_ptr<Pool>>;

    /// The registered pools: the authored ones, then those added at run time.
    PoolsList poolsList;
    /// Lookup by name, built when the registry becomes live.
    std::unordered_map<std::string, Pool*> poolsDictionary;
    /// Pool objects created through this registry so far.
    int spawnedObjectAmount = 0;

    /// The live registry; tests false when there is none.
    static inline Engine::Ref<PoolManager> instance;

    void Awake() override;
    void Fields(Engine::FieldVisitor& v) override;

    /// Makes `poolManager` (or the first PoolManager found in the scene) the live registry, unless one is
    /// live already, and registers and fills its authored pools in list order.
    static void InitSingletone(PoolManager* poolManager = nullptr);

    /// Builds, registers and fills a pool. A name already registered is logged and its pool returned.
    /// None when there is no registry.
    static Pool* AddPool(const PoolSettings& settings);
    /// The same for a component pool; a name already registered is logged and GetPoolByName<T> returned.
    template <class T> static PoolGeneric<T>* AddPool(const PoolSettings& settings);
    /// Registers and fills a pool built elsewhere, taking it over. Returns it, or none (it is dropped) when
    /// the name is taken (logged) or there is no registry.
    static Pool* AddPool(std::unique_ptr<Pool> pool);

    /// The registered pool, or none (logged).
    static Pool* GetPoolByName(const std::string& name);
    /// The registered component pool of type T; none when the name is missing (logged), when the pool is no
    /// component pool, or when it keeps another component type (logged at information level).
    template <class T> static PoolGeneric<T>* GetPoolByName(const std::string& name);
    /// False without a live registry.
    static bool PoolExists(const std::string& name);
    /// Clears the pool, then removes it from the registry (which deletes it when it owned it).
    static void DestroyPool(Pool* pool);
    /// Drops destroyed entries from every registered pool.
    static void RemoveAllNullObjects();
    /// Every registered pool: all objects back under their container, inactive.
    static void Unload();
    /// Counts one more pool object, then copies the template under `parent` (scene root when none), keeping
    /// the template's local placement. None when there is no registry or no template.
    static Engine::GameObject* SpawnObject(Engine::GameObject* poolTemplate, Engine::Transform* parent);
    /// The live registry's count of created pool objects (0 without one).
    static int SpawnedObjectsAmount();

private:
    static PoolManager* Live();
    static void LogDuplicate(const std::string& name);
    Pool* Register(std::unique_ptr<Pool> pool);
};

// ---- template bodies ----

template <class T> PoolGeneric<T>* PoolManager::AddPool(const PoolSettings& settings)
{
    InitSingletone();
    PoolManager* live = Live();
    if (!live) return nullptr;
    if (live->poolsDictionary.contains(settings.name)) {
        LogDuplicate(settings.name);
        return GetPoolByName<T>(settings.name);
    }
    return static_cast<PoolGeneric<T>*>(live->Register(std::make_unique<PoolGeneric<T>>(settings)));
}

template <class T> PoolGeneric<T>* PoolManager::GetPoolByName(const std::string& name)
{
    InitSingletone();
    PoolManager* live = Live();
    if (!live) return nullptr;
    auto it = live->poolsDictionary.find(name);
    if (it == live->poolsDictionary.end()) {
        Engine::Log::Error("[PoolManager] Not found generic pool with name: '" + name + "'");
        return nullptr;
    }
    if (!dynamic_cast<PoolGenericBase*>(it->second)) return nullptr;
    auto* pool = dynamic_cast<PoolGeneric<T>*>(it->second);
    if (!pool) {
        Engine::Log::Info("[PoolManager] Could not convert pool with name " + name + " to " +
                          Internal::FullTypeName(typeid(T)));
    }
    return pool;
}

} // namespace Lumora

namespace Engine {
/// The registry's authored pool list: a list of pool definitions in content.
template <> const FieldType& FieldTypeOf<Lumora::PoolManager::PoolsList>();
} // namespace Engine
