#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Engine {

class Scene;

namespace Internal {
/// How the engine creates a component of a type it only knows at run time (Instantiate, content).
struct ComponentType
{
    std::type_index type = typeid(void);
    std::string name;
    std::unique_ptr<Component> (*create)() = nullptr;
};
/// Registers T once (on first use) and returns its entry.
template <class T>
const ComponentType& ComponentTypeOf();
const ComponentType* FindComponentType(std::type_index type);
const ComponentType* FindComponentType(std::string_view name);
void RegisterComponentType(const ComponentType& entry);
std::vector<std::string> ComponentTypeNames();
std::string DemangledName(const std::type_info& info);
} // namespace Internal

/// A scene object: a name, activation, a layer and a tag, its components, and always a Transform.
class GameObject : public Object
{
public:
    ~GameObject() override;

    /// Creates an active object in the active scene (or under parent, in the parent's scene).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    /// Creates an object in a given scene (content loading, templates).
    static GameObject* CreateIn(Scene& scene, std::string name, Transform* parent = nullptr);

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every parent is active (and the scene runs the lifecycle).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activates or deactivates; Awake/OnEnable or OnDisable run for the affected components.
    void SetActive(bool value);

    int layer() const { return layer_; }
    /// 0..31; components are told (physics re-filters).
    void SetLayer(int layer);
    std::string tag = "Untagged";
    bool CompareTag(std::string_view t) const { return tag == t; }

    /// Adds a component. A Transform subtype (RectTransform) replaces the object's transform.
    template <class T>
    T* AddComponent();
    /// Adds a component created elsewhere (content, Instantiate).
    Component* AddComponent(std::unique_ptr<Component> component);
    /// The first component that is a T (T may be an interface or base class), in the order they were added.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Object;
    friend class Scene;
    friend class Transform;
    friend class Internal::World;
    GameObject() = default;
    Component* Attach(std::unique_ptr<Component> component);
    void ReplaceTransform(std::unique_ptr<Transform> t);
    void RefreshActive();

    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    int sceneSlot_ = -1;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
};

// ---- templates ----

namespace Internal {
template <class T>
std::unique_ptr<Component> CreateComponent()
{
    auto component = std::make_unique<T>();
    component->receivesTriggerCalls_ = HasTriggerCalls<T>();
    return component;
}
template <class T>
const ComponentType& ComponentTypeOf()
{
    static const ComponentType* entry = [] {
        if (const ComponentType* existing = FindComponentType(typeid(T))) return existing;
        RegisterComponentType({typeid(T), DemangledName(typeid(T)), &CreateComponent<T>});
        return FindComponentType(typeid(T));
    }();
    return *entry;
}
} // namespace Internal

template <class T>
T* GameObject::AddComponent()
{
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes component types");
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) Internal::ComponentTypeOf<T>();
    auto component = std::make_unique<T>();
    component->receivesTriggerCalls_ = Internal::HasTriggerCalls<T>();
    T* raw = component.get();
    if constexpr (std::is_base_of_v<Transform, T>) {
        ReplaceTransform(std::move(component));
    } else {
        Attach(std::move(component));
    }
    return raw;
}

template <class T>
T* GameObject::GetComponent() const
{
    for (const auto& c : components_) {
        if (c->destroying_) continue;
        if (T* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const
{
    std::vector<T*> result;
    for (const auto& c : components_) {
        if (c->destroying_) continue;
        if (T* t = dynamic_cast<T*>(c.get())) result.push_back(t);
    }
    return result;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const
{
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children()) {
        if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const
{
    std::vector<T*> result;
    if (!includeInactive && !activeInHierarchy_) return result;
    for (T* t : GetComponents<T>()) result.push_back(t);
    for (Transform* child : transform_->children()) {
        for (T* t : child->gameObject()->GetComponentsInChildren<T>(includeInactive)) result.push_back(t);
    }
    return result;
}

template <class T>
T* GameObject::GetComponentInParent() const
{
    for (const Transform* t = transform_; t; t = t->parent()) {
        if (T* found = t->gameObject()->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const
{
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const
{
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const
{
    return gameObject_->GetComponentInParent<T>();
}

} // namespace Engine
