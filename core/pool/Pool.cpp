/*
 * Keeps copies of one template, or of several, and lends out inactive ones instead of spawning
 * each time. The first request fills the lists; HandOutSingle or HandOutMulti then scans for a
 * free copy, passes it through SetUp, and adds a new copy when none is free and growth is allowed.
 * Nothing records a loan: a copy counts as taken while it is active, and deactivating it gives it
 * back. List entries can turn empty when their object is gone, so they are tested before use.
 */
#include "core/pool/Pool.h"

#include "core/pool/PoolManager.h"
#include "core/pool/internal/Weights.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

#include <string>

namespace Lumora {

using Engine::GameObject;
using Engine::Log;
using Engine::Ref;
using Engine::Transform;

namespace {
std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}
} // namespace

Pool::Pool() = default;

Pool::Pool(const PoolSettings& settings)
    : name(settings.name), type(settings.type), singlePoolTemplate(settings.singlePoolTemplate),
      multiPoolTemplatesList(settings.multiPoolTemplatesList), size(settings.size),
      autoSizeIncrement(settings.autoSizeIncrement), objectsContainer(settings.objectsContainer)
{}

Pool::~Pool() = default;

// ---- filling ----

void Pool::Initialize()
{
    // The fill runs once; calling this again on a filled pool changes nothing.
    if (inited) return;
    if (type == PoolType::Single)
        InitializeSingle();
    else
        InitializeMulti();
}

void Pool::InitializeSingle()
{
    pooledObjects.clear();
    // Returns with inited still false, so each later request tries the fill again and succeeds
    // once a template is assigned.
    if (!singlePoolTemplate) {
        Log::Error("[PoolManager] There's no attached prefab at pool: " + Quoted(name));
        return;
    }
    for (int i = 0; i < size; ++i) {
        if (!AddPoolObject(-1, " ")) break;
    }
    inited = true;
}

void Pool::InitializeMulti()
{
    multiPooledObjects.clear();
    for (size_t i = 0; i < multiPoolTemplatesList.size(); ++i) {
        // Added even when the template is missing, to keep list i matched to template i.
        multiPooledObjects.emplace_back();
        if (!multiPoolTemplatesList[i].poolTemplate) {
            Log::Error("[PoolManager] There's not attached prefab at pool: " + Quoted(name));
            continue;
        }
        for (int k = 0; k < size; ++k) {
            if (!AddPoolObject(static_cast<int>(i), " ")) break;
        }
        // One assigned template is enough to count as filled; with none, the next request repeats
        // the fill.
        inited = true;
    }
}

GameObject* Pool::CreateObject(GameObject* poolTemplate, const char* suffix) const
{
    // A missing template has been reported by the fill; nothing to copy.
    if (!poolTemplate || !poolTemplate->IsAlive()) return nullptr;
    GameObject* object = PoolManager::SpawnObject(poolTemplate, objectsContainer.Get());
    if (!object) return nullptr;
    // The suffix tells the copies apart: " " for a normal fill, " e" for one added by growth,
    // followed by the spawn count, as in " e7".
    object->name += suffix + std::to_string(PoolManager::SpawnedObjectsAmount());
    // Inactive is the free state that IsFree looks for.
    object->SetActive(false);
    return object;
}

GameObject* Pool::AddPoolObject(int templateIndex, const char* suffix)
{
    // A negative index means the single template's list.
    if (templateIndex < 0) {
        GameObject* object = CreateObject(singlePoolTemplate.Get(), suffix);
        if (!object) return nullptr;
        pooledObjects.emplace_back(object);
        InitGenericSingleObject(object);
        return object;
    }
    if (templateIndex >= static_cast<int>(multiPoolTemplatesList.size())) return nullptr;
    GameObject* object = CreateObject(multiPoolTemplatesList[templateIndex].poolTemplate.Get(), suffix);
    if (!object) return nullptr;
    // Makes the index valid: with one list present and index 2, two empty lists are appended.
    while (static_cast<int>(multiPooledObjects.size()) <= templateIndex)
        multiPooledObjects.emplace_back();
    multiPooledObjects[templateIndex].emplace_back(object);
    InitGenericMultiObject(templateIndex, object);
    return object;
}

// ---- handing out ----

bool Pool::IsFree(const GameObject& object, bool useActiveOnHierarchy)
{
    // The two tests differ for an object that is active itself under an inactive parent: free by
    // the hierarchy test, taken by the other.
    return useActiveOnHierarchy ? !object.activeInHierarchy() : !object.activeSelf();
}

void Pool::SetUp(GameObject& object, const PooledObjectSettings& settings)
{
    Transform* t = object.transform();
    // Parent first, so that local values below are relative to the new parent.
    if (settings.ApplyParrent()) t->SetParent(settings.Parrent(), true);
    // Later settings win where they overlap: a local position replaces a world position, and the
    // last rotation applied stays.
    if (settings.ApplyPosition()) t->SetPosition(settings.Position());
    if (settings.ApplyLocalPosition()) t->SetLocalPosition(settings.LocalPosition());
    if (settings.ApplyEulerRotation()) t->SetEulerAngles(settings.EulerRotation());
    if (settings.ApplyLocalEulerRotation()) t->SetLocalEulerAngles(settings.LocalEulerRotation());
    if (settings.ApplyRotation()) t->SetRotation(settings.Rotation());
    if (settings.ApplyLocalRotation()) t->SetLocalRotation(settings.LocalRotation());
    if (settings.ApplyLocalScale()) t->SetLocalScale(settings.LocalScale());
    // Activation comes last, once the transform is final. With Activate() false the copy remains
    // free, and the next request may return the same one.
    object.SetActive(settings.Activate());
}

Pool::HandOut Pool::HandOutSingle(const PooledObjectSettings& settings)
{
    if (!inited) Initialize();
    for (size_t i = 0; i < pooledObjects.size(); ++i) {
        // An entry whose object is gone is refilled in the same slot, so the other positions do
        // not shift. If no copy can be made, the slot is skipped.
        if (!pooledObjects[i]) {
            GameObject* replacement = CreateObject(singlePoolTemplate.Get(), " ");
            if (!replacement) continue;
            pooledObjects[i].Reset(replacement);
            InitGenericSingleObject(replacement);
        }
        GameObject* object = pooledObjects[i].Get();
        if (!object || !IsFree(*object, settings.UseActiveOnHierarchy())) continue;
        SetUp(*object, settings);
        return {object, -1, static_cast<int>(i)};
    }
    if (!autoSizeIncrement) return {};
    GameObject* grown = AddPoolObject(-1, " e");
    if (!grown) return {};
    SetUp(*grown, settings);
    // AddPoolObject appends, so the new copy is in the last position.
    return {grown, -1, static_cast<int>(pooledObjects.size()) - 1};
}

int Pool::PickRandomTemplateIndex(int randomRange) const
{
    // A positive randomRange replaces the sum of weights. One below the sum limits the pick to the
    // first templates; one above it can run past the last.
    int sum = randomRange;
    if (sum <= 0) {
        sum = 0;
        for (const MultiPoolTemplate& entry : multiPoolTemplatesList)
            sum += entry.weight;
    }
    // Weights 1, 3, 2 add up to 6: value 1 picks index 0, values 2 to 4 pick index 1, and 5 or 6
    // pick index 2. When all weights are zero, value 1 is not reached and the loop falls through
    // to the error and index 0.
    int value = sum < 1 ? 1 : Engine::Random::Range(1, sum + 1);
    int running = 0;
    for (size_t i = 0; i < multiPoolTemplatesList.size(); ++i) {
        running += multiPoolTemplatesList[i].weight;
        if (running >= value) return static_cast<int>(i);
    }
    Log::Error("[Pool Manager] Random value(" + std::to_string(value) +
               ") is out of weights sum range at pool: " + Quoted(name));
    return 0;
}

Pool::HandOut Pool::HandOutMulti(int templateIndex, const PooledObjectSettings& settings, int randomRange)
{
    if (type != PoolType::Multi) {
        Log::Error("[PoolManager] Templates by index exist only in multi-type pools; pool: " + Quoted(name));
        return {};
    }
    if (!inited) Initialize();
    bool random = templateIndex < 0;
    // A negative templateIndex asks for a weighted random template.
    int index = random ? PickRandomTemplateIndex(randomRange) : templateIndex;
    if (index >= static_cast<int>(multiPooledObjects.size())) {
        // With no templates at all the random pick has already been reported.
        if (!random) {
            Log::Error("[PoolManager] Template index " + std::to_string(index) +
                       " is out of range at pool: " + Quoted(name));
        }
        return {};
    }
    const std::vector<Ref<GameObject>>& list = multiPooledObjects[index];
    for (size_t i = 0; i < list.size(); ++i) {
        GameObject* object = list[i].Get();
        // Empty entries are passed over here, not refilled as in HandOutSingle; a new copy comes
        // only from growth.
        if (!object || !IsFree(*object, settings.UseActiveOnHierarchy())) continue;
        SetUp(*object, settings);
        return {object, index, static_cast<int>(i)};
    }
    if (!autoSizeIncrement) return {};
    GameObject* grown = AddPoolObject(index, " e");
    if (!grown) return {};
    SetUp(*grown, settings);
    return {grown, index, static_cast<int>(multiPooledObjects[index].size()) - 1};
}

GameObject* Pool::GetPooledObject(bool activateObject)
{
    return GetPooledObject(PooledObjectSettings(activateObject, false));
}

GameObject* Pool::GetPooledObject(Engine::Vector3 position, bool activateObject)
{
    return GetPooledObject(PooledObjectSettings(activateObject, false).SetPosition(position));
}

GameObject* Pool::GetHierarchyPooledObject(bool activateObject)
{
    return GetPooledObject(PooledObjectSettings(activateObject, true));
}

GameObject* Pool::GetHierarchyPooledObject(Engine::Vector3 position, bool activateObject)
{
    return GetPooledObject(PooledObjectSettings(activateObject, true).SetPosition(position));
}

GameObject* Pool::GetPooledObject(const PooledObjectSettings& settings)
{
    if (type == PoolType::Single) return HandOutSingle(settings).object;
    // -1 requests a random template, and range 0 makes the draw use the sum of the weights.
    return HandOutMulti(-1, settings, 0).object;
}

GameObject* Pool::GetMultiPooledObjectByIndex(int index, const PooledObjectSettings& settings)
{
    // Refused here because HandOutMulti would take a negative index as a request for a random
    // template.
    if (index < 0) {
        Log::Error("[PoolManager] Template index " + std::to_string(index) +
                   " is out of range at pool: " + Quoted(name));
        return nullptr;
    }
    return HandOutMulti(index, settings, 0).object;
}

MultiPoolTemplate Pool::MultiPoolTemplateByIndex(int index) const
{
    // Out of range gives a default-constructed entry, without an error log.
    if (index < 0 || index >= static_cast<int>(multiPoolTemplatesList.size())) return {};
    return multiPoolTemplatesList[index];
}

// ---- maintenance ----

void Pool::CreatePoolObjects(int count)
{
    if (type != PoolType::Single) return;
    // Filling later would start a new list and orphan what is made here.
    if (!inited) Initialize();
    // Still false when the template is missing; the fill has logged that.
    if (!inited) return;
    // count is the total to reach, not the number to add: with 5 copies and count 8, three are
    // made.
    while (static_cast<int>(pooledObjects.size()) < count) {
        if (!AddPoolObject(-1, " ")) break;
    }
}

void Pool::ReturnToPoolEverything(bool resetParrent)
{
    // Works on lent and free copies alike. Deactivating is what makes a copy available again.
    auto giveBack = [&](const Ref<GameObject>& entry) {
        GameObject* object = entry.Get();
        if (!object) return;
        if (resetParrent) object->transform()->SetParent(objectsContainer.Get(), true);
        object->SetActive(false);
    };
    for (const Ref<GameObject>& entry : pooledObjects)
        giveBack(entry);
    for (const auto& list : multiPooledObjects) {
        for (const Ref<GameObject>& entry : list)
            giveBack(entry);
    }
}

void Pool::ResetParrents()
{
    // Leaves the active state alone, so lent copies stay lent.
    auto reset = [&](const Ref<GameObject>& entry) {
        if (GameObject* object = entry.Get()) object->transform()->SetParent(objectsContainer.Get(), true);
    };
    for (const Ref<GameObject>& entry : pooledObjects)
        reset(entry);
    for (const auto& list : multiPooledObjects) {
        for (const Ref<GameObject>& entry : list)
            reset(entry);
    }
}

void Pool::Clear()
{
    for (const Ref<GameObject>& entry : pooledObjects) {
        if (entry) Engine::Object::Destroy(entry.Get());
    }
    for (const auto& list : multiPooledObjects) {
        for (const Ref<GameObject>& entry : list) {
            if (entry) Engine::Object::Destroy(entry.Get());
        }
    }
    pooledObjects.clear();
    multiPooledObjects.clear();
    // inited stays set, so the fill does not run again. The empty lists keep template indices in
    // range for HandOutMulti, which can then grow them.
    if (type == PoolType::Multi) multiPooledObjects.resize(multiPoolTemplatesList.size());
    OnPoolCleared();
}

void Pool::RecalculateWeights()
{
    Internal::NormaliseWeights(multiPoolTemplatesList);
}

bool Pool::IsAllTemplatesAssigned() const
{
    if (type == PoolType::Single) return static_cast<bool>(singlePoolTemplate);
    // A multi pool with an empty template list counts as fully assigned.
    for (const MultiPoolTemplate& entry : multiPoolTemplatesList) {
        if (!entry.poolTemplate) return false;
    }
    return true;
}

void Pool::DeleteAllNullRefsInSpawnedObjects()
{
    // The index moves on only past a kept entry, because erase shifts the next one into its place.
    // For A, empty, empty, B, both removals report position 1.
    for (size_t i = 0; i < pooledObjects.size();) {
        if (pooledObjects[i]) {
            ++i;
            continue;
        }
        pooledObjects.erase(pooledObjects.begin() + static_cast<std::ptrdiff_t>(i));
        Log::Info("Found null ref in pool: " + name);
        OnSingleObjectRemoved(static_cast<int>(i));
    }
}

void Pool::Fields(Engine::FieldVisitor& v)
{
    // Visits the settings only; the copies and inited are runtime state and are left out.
    v("name", name);
    v("type", type);
    v("singlePoolTemplate", singlePoolTemplate);
    v("multiPoolTemplatesList", multiPoolTemplatesList);
    v("size", size);
    v("autoSizeIncrement", autoSizeIncrement);
    v("objectsContainer", objectsContainer);
}

// These hooks do nothing here. The first two are called once the copy is already in its list, the
// other two after the entries have been removed.
void Pool::InitGenericSingleObject(GameObject*) {}
void Pool::InitGenericMultiObject(int, GameObject*) {}
void Pool::OnPoolCleared() {}
void Pool::OnSingleObjectRemoved(int) {}

} // namespace Lumora
