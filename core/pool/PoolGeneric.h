#pragma once

#include "core/pool/Pool.h"
#include "engine/base/Log.h"

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace Lumora {

namespace Internal {
/// The type's name with its namespaces ("Lumora::Sudsfire::Projectile").
std::string FullTypeName(const std::type_info& info);
} // namespace Internal

/// The common base of every component pool, whatever its component type.
class PoolGenericBase : public Pool
{
public:
    using Pool::Pool;
};

/// A pool that also keeps the `T` component of every object, so that callers receive the component directly.
/// The component lists are index-aligned with the object lists: `PooledComponents()[i]` belongs to
/// `PooledObjects()[i]` (a none entry when the object lacks a `T`).
template <class T> class PoolGeneric : public PoolGenericBase
{
public:
    using TCallback = std::function<void(T&)>;

    PoolGeneric() = default;
    explicit PoolGeneric(const PoolSettings& settings) : PoolGenericBase(settings) {}

    const std::vector<Engine::Ref<T>>& PooledComponents() const { return pooledComponents; }
    const std::vector<std::vector<Engine::Ref<T>>>& MultiPooledComponents() const
    {
        return multiPooledComponents;
    }

    /// The component of GetPooledObject(activateObject); none when nothing was handed out.
    T* GetPooledComponent(bool activateObject = true)
    {
        return GetPooledComponent(PooledObjectSettings(activateObject, false));
    }
    T* GetPooledComponent(Engine::Vector3 position, bool activateObject = true)
    {
        return GetPooledComponent(PooledObjectSettings(activateObject, false).SetPosition(position));
    }
    /// A multi-type pool picks its template with a value from 1 to 100, so its weights should be normalised
    /// (RecalculateWeights); below 100 the first template takes the rest.
    T* GetPooledComponent(const PooledObjectSettings& settings)
    {
        HandOut got = type == PoolType::Single ? HandOutSingle(settings)
                                               : HandOutMulti(-1, settings, NORMALISED_WEIGHTS_SUM);
        return ComponentOf(got);
    }
    T* GetMultiPooledComponentByIndex(int index, const PooledObjectSettings& settings)
    {
        return ComponentOf(HandOutMulti(index, settings, NORMALISED_WEIGHTS_SUM));
    }

    /// Single-type: `amount` components of activated objects, lowest free indices first (own active flag),
    /// then new objects, which are made whatever AutoSizeIncrement says. No placement; the objects are always
    /// activated, whatever `activateObject` says.
    std::vector<T*> GetPooledComponents(int amount, bool activateObject = true);

    /// Calls the callback for every live component of a single-type pool, in index order.
    void ForEach(const TCallback& callback)
    {
        for (const Engine::Ref<T>& component : pooledComponents) {
            if (component) callback(*component.Get());
        }
    }

protected:
    void InitGenericSingleObject(Engine::GameObject* object) override;
    void InitGenericMultiObject(int poolIndex, Engine::GameObject* object) override;
    void OnPoolCleared() override;
    void OnSingleObjectRemoved(int index) override;

private:
    static constexpr int NORMALISED_WEIGHTS_SUM = 100;

    T* ComponentOf(const HandOut& got) const
    {
        if (!got.object) return nullptr;
        if (got.templateIndex < 0) {
            if (got.index >= static_cast<int>(pooledComponents.size())) return nullptr;
            return pooledComponents[got.index].Get();
        }
        if (got.templateIndex >= static_cast<int>(multiPooledComponents.size())) return nullptr;
        const auto& list = multiPooledComponents[got.templateIndex];
        return got.index < static_cast<int>(list.size()) ? list[got.index].Get() : nullptr;
    }
    Engine::Ref<T> TakeComponent(Engine::GameObject* object) const
    {
        T* component = object->GetComponent<T>();
        if (!component) {
            Engine::Log::Error("There's no attached component of type: " + Internal::FullTypeName(typeid(T)) +
                               " on prefab at pool called: " + name);
        }
        return Engine::Ref<T>(component);
    }

    std::vector<Engine::Ref<T>> pooledComponents;
    std::vector<std::vector<Engine::Ref<T>>> multiPooledComponents;
};

// ---- template bodies ----

template <class T> std::vector<T*> PoolGeneric<T>::GetPooledComponents(int amount, bool /*activateObject*/)
{
    std::vector<T*> result;
    if (type != PoolType::Single || amount <= 0) return result;
    Initialize();
    for (size_t i = 0; i < pooledObjects.size() && static_cast<int>(result.size()) < amount; ++i) {
        Engine::GameObject* object = pooledObjects[i].Get();
        if (!object || object->activeSelf()) continue;
        object->SetActive(true);
        result.push_back(i < pooledComponents.size() ? pooledComponents[i].Get() : nullptr);
    }
    while (static_cast<int>(result.size()) < amount) {
        Engine::GameObject* object = AddPoolObject(-1, " e");
        if (!object) break;
        object->SetActive(true);
        result.push_back(pooledComponents.back().Get());
    }
    return result;
}

template <class T> void PoolGeneric<T>::InitGenericSingleObject(Engine::GameObject* object)
{
    // A new object is the last entry; a replacement sits at the index of the destroyed object it replaces.
    size_t index = pooledObjects.size();
    for (size_t i = pooledObjects.size(); i-- > 0;) {
        if (pooledObjects[i] == object) {
            index = i;
            break;
        }
    }
    if (index == pooledObjects.size()) return;
    if (index < pooledComponents.size()) {
        Engine::Log::Warning("Destroyed pool object located: " +
                             (singlePoolTemplate ? singlePoolTemplate->name : std::string()));
    } else {
        pooledComponents.resize(index + 1);
    }
    pooledComponents[index] = TakeComponent(object);
}

template <class T> void PoolGeneric<T>::InitGenericMultiObject(int poolIndex, Engine::GameObject* object)
{
    if (poolIndex < 0) return;
    while (static_cast<int>(multiPooledComponents.size()) <= poolIndex)
        multiPooledComponents.emplace_back();
    multiPooledComponents[poolIndex].push_back(TakeComponent(object));
}

template <class T> void PoolGeneric<T>::OnPoolCleared()
{
    pooledComponents.clear();
    for (auto& list : multiPooledComponents)
        list.clear();
}

template <class T> void PoolGeneric<T>::OnSingleObjectRemoved(int index)
{
    if (index >= 0 && index < static_cast<int>(pooledComponents.size())) {
        pooledComponents.erase(pooledComponents.begin() + index);
    }
}

} // namespace Lumora
