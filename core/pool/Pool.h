#pragma once

// Object pools. A pool keeps copies of one spawn template (single-type) or of several weighted templates
// (multi-type), created up front and kept inactive. An object is free exactly while it is inactive: a
// request hands out the free object with the lowest index, and the user gives it back by deactivating it.
//
// A pool fills itself on its first request (or when the registry initialises it): `size` objects per
// template, named "<template name> <n>" with n the registry's running number. An exhausted pool that may
// grow adds one object per request, named "<template name> e<n>". Object creation goes through
// PoolManager::SpawnObject, so a live PoolManager must exist in the scene. Pools never shrink.
//
// Owners either keep a pool privately (a member `Pool`, or `std::unique_ptr<Pool>`) or register it with
// PoolManager::AddPool, which then owns it.

#include "core/pool/PoolSettings.h"
#include "core/pool/PooledObjectSettings.h"
#include "engine/scene/GameObject.h"

#include <string>
#include <vector>

namespace Lumora {

class Pool
{
public:
    /// An empty single-type definition (size 10, growing); authored pools are read into it.
    Pool();
    /// Copies the definition; the pool is not filled yet.
    explicit Pool(const PoolSettings& settings);
    virtual ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    const std::string& Name() const { return name; }
    PoolType Type() const { return type; }
    Engine::GameObject* SinglePoolTemplate() const { return singlePoolTemplate.Get(); }
    int MultiPoolTemplatesAmount() const { return static_cast<int>(multiPoolTemplatesList.size()); }
    int Size() const { return size; }
    bool AutoSizeIncrement() const { return autoSizeIncrement; }
    Engine::Transform* ObjectsContainer() const { return objectsContainer.Get(); }

    /// True once the pool has created its initial objects (at least one template was set).
    bool Inited() const { return inited; }
    /// Objects of a single-type pool in creation order (destroyed entries test false).
    const std::vector<Engine::Ref<Engine::GameObject>>& PooledObjects() const { return pooledObjects; }
    /// Objects of a multi-type pool: one list per template, in template order.
    const std::vector<std::vector<Engine::Ref<Engine::GameObject>>>& MultiPooledObjects() const
    {
        return multiPooledObjects;
    }

    /// Fills the pool unless it is filled already. Logs an error for every template that is missing.
    void Initialize();

    /// The first object whose own active flag is off, made active as `activateObject` says; a multi-type pool
    /// picks its template at random. None when nothing is free and the pool may not grow.
    Engine::GameObject* GetPooledObject(bool activateObject = true);
    /// As above, and the object is moved to a world position.
    Engine::GameObject* GetPooledObject(Engine::Vector3 position, bool activateObject = true);
    /// The first object that is not active in the hierarchy (its own flag or a parent's is off).
    Engine::GameObject* GetHierarchyPooledObject(bool activateObject = true);
    Engine::GameObject* GetHierarchyPooledObject(Engine::Vector3 position, bool activateObject = true);
    /// Full placement control; a multi-type pool picks its template at random (by weight).
    Engine::GameObject* GetPooledObject(const PooledObjectSettings& settings);
    /// A multi-type pool's object of the template at `index`. None (with an error) for a single-type pool
    /// or an index outside the template list.
    Engine::GameObject* GetMultiPooledObjectByIndex(int index, const PooledObjectSettings& settings);
    /// The weighted entry at `index`; an empty entry when there is none.
    MultiPoolTemplate MultiPoolTemplateByIndex(int index) const;

    /// Single-type: adds inactive objects until the pool holds `count` (fills the pool first if needed).
    void CreatePoolObjects(int count);
    /// Deactivates every object; with resetParrent each first goes back under the container (scene root when
    /// there is none), keeping its world placement.
    void ReturnToPoolEverything(bool resetParrent = false);
    /// Re-parents every object to the container (scene root when there is none); active states unchanged.
    void ResetParrents();
    /// Destroys every object and empties the lists (a multi-type pool keeps one empty list per template).
    /// The pool stays filled: later requests grow it one object at a time when it may grow.
    void Clear();
    /// Normalises the template weights (see PoolSettings::RecalculateWeights).
    void RecalculateWeights();
    /// Single-type: the template is set. Multi-type: no templates, or every entry has one.
    bool IsAllTemplatesAssigned() const;
    /// Single-type: drops every destroyed entry, logging each removal.
    void DeleteAllNullRefsInSpawnedObjects();

    /// The authored definition (name, type, templates, size, growth, container).
    void Fields(Engine::FieldVisitor& v);

protected:
    /// Called after a single-type object has been created and stored (appended, or at the index of the
    /// destroyed object it replaces).
    virtual void InitGenericSingleObject(Engine::GameObject* object);
    /// Called after a multi-type object of template `poolIndex` has been created and appended.
    virtual void InitGenericMultiObject(int poolIndex, Engine::GameObject* object);
    /// Called at the end of Clear().
    virtual void OnPoolCleared();
    /// Called after the destroyed single-type entry at `index` was removed.
    virtual void OnSingleObjectRemoved(int index);

    /// Where a handed-out object came from: template (-1 for single-type) and index in its list.
    struct HandOut
    {
        Engine::GameObject* object = nullptr;
        int templateIndex = -1;
        int index = -1;
    };
    HandOut HandOutSingle(const PooledObjectSettings& settings);
    /// `templateIndex` -1 picks at random: a value from 1 to `randomRange` (0: the sum of the weights).
    HandOut HandOutMulti(int templateIndex, const PooledObjectSettings& settings, int randomRange);
    int PickRandomTemplateIndex(int randomRange) const;
    /// Creates, renames, deactivates and stores one object of the single template (templateIndex -1) or of a
    /// weighted template, then calls the matching hook. Null when nothing could be created.
    Engine::GameObject* AddPoolObject(int templateIndex, const char* suffix);
    Engine::GameObject* CreateObject(Engine::GameObject* poolTemplate, const char* suffix) const;
    static void SetUp(Engine::GameObject& object, const PooledObjectSettings& settings);
    static bool IsFree(const Engine::GameObject& object, bool useActiveOnHierarchy);

    // Definition.
    std::string name;
    PoolType type = PoolType::Single;
    Engine::Ref<Engine::GameObject> singlePoolTemplate;
    std::vector<MultiPoolTemplate> multiPoolTemplatesList;
    int size = 10;
    bool autoSizeIncrement = true;
    Engine::Ref<Engine::Transform> objectsContainer;

    // Run-time state.
    bool inited = false;
    std::vector<Engine::Ref<Engine::GameObject>> pooledObjects;
    std::vector<std::vector<Engine::Ref<Engine::GameObject>>> multiPooledObjects;

private:
    void InitializeSingle();
    void InitializeMulti();
};

} // namespace Lumora
