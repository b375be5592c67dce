/*
 * Builds game objects, attaches components to them, and keeps the table through which component
 * types are found by C++ type or by name. Objects are handed to a scene that owns them, while each
 * object owns its components, with the transform in slot 0 from creation on. Added components go
 * through Attach, which tells the world about them, except transforms, which replace slot 0
 * instead. Changes to an object's active state meet in RefreshActive, which passes real changes to
 * the world as tree activations or deactivations.
 */
#include "engine/scene/GameObject.h"

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/internal/World.h"

#include <cxxabi.h>
#include <map>
#include <memory>
#include <unordered_map>

namespace Engine {

namespace Internal {

namespace {
struct TypeRegistry
{
    // Owns the entries. They sit behind unique_ptr, so the raw pointers in byName stay valid when
    // this map rehashes.
    std::unordered_map<std::type_index, std::unique_ptr<ComponentType>> byType;
    std::map<std::string, ComponentType*, std::less<>> byName;
};
TypeRegistry& Types()
{
    static TypeRegistry registry;
    return registry;
}
} // namespace

std::string DemangledName(const std::type_info& info)
{
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so the deleter must be free. If demangling fails,
    // the raw name from type_info is used.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status),
                                                std::free);
    std::string name = status == 0 && text ? text.get() : info.name();
    // Content names types without their namespaces.
    size_t colon = name.rfind("::");
    // "Engine::Light" has its last "::" at 6, so substr(8) gives "Light".
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

const ComponentType* FindComponentType(std::type_index type)
{
    auto it = Types().byType.find(type);
    return it == Types().byType.end() ? nullptr : it->second.get();
}

const ComponentType* FindComponentType(std::string_view name)
{
    auto it = Types().byName.find(name);
    return it == Types().byName.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentTypeNames()
{
    std::vector<std::string> names;
    for (const auto& [name, type] : Types().byName) names.push_back(name);
    return names;
}

void RegisterComponentType(const ComponentType& entry)
{
    auto& reg = Types();
    auto it = reg.byType.find(entry.type);
    if (it != reg.byType.end()) {
        // A later registration may give the content name of an already seen type.
        if (!entry.name.empty() && it->second->name != entry.name) {
            // Only adds a key: the name registered earlier still leads to the same entry.
            reg.byName[entry.name] = it->second.get();
            it->second->name = entry.name;
        }
        return;
    }
    auto owned = std::make_unique<ComponentType>(entry);
    if (reg.byName.count(owned->name) && reg.byName[owned->name]->type != entry.type)
        Log::Error("Component type name '" + owned->name + "' is registered twice for different types");
    // On a clash the later type takes the name, while both stay findable by type. This must
    // precede the emplace, which moves `owned` away.
    reg.byName[owned->name] = owned.get();
    reg.byType.emplace(entry.type, std::move(owned));
}

} // namespace Internal

GameObject::~GameObject()
{
    // Components go in reverse order; the transform last.
    while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::Create(std::string name, Transform* parent)
{
    Scene& scene = parent ? *parent->gameObject()->scene() : SceneManager::GetActiveScene();
    return CreateIn(scene, std::move(name), parent);
}

GameObject* GameObject::CreateIn(Scene& scene, std::string name, Transform* parent)
{
    std::unique_ptr<GameObject> owned(new GameObject());
    GameObject* go = owned.get();
    go->name = std::move(name);
    auto t = std::make_unique<Transform>();
    t->gameObject_ = go;
    // This transform does not pass through CreateComponent, which would set the flag from the
    // type; its default is true.
    t->receivesTriggerCalls_ = false;
    t->name = go->name;
    go->transform_ = t.get();
    go->components_.push_back(std::move(t));
    scene.Adopt(std::move(owned));
    if (parent) {
        go->transform_->parent_ = parent;
        parent->children_.push_back(go->transform_);
        // Create passes the parent's scene, so this applies to direct callers that name another
        // one: a child ends up in its parent's scene.
        if (parent->gameObject()->scene() != &scene) {
            Scene* ps = parent->gameObject()->scene();
            ps->Adopt(scene.Release(go));
        }
    }
    // Reads go->scene_ rather than `scene`, since the object may just have moved.
    go->activeInHierarchy_ = go->scene_->runsLifecycle() && (!parent || parent->gameObject()->activeInHierarchy());
    return go;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component)
{
    if (!component) return nullptr;
    if (auto* t = dynamic_cast<Transform*>(component.get())) {
        component.release();
        ReplaceTransform(std::unique_ptr<Transform>(t));
        return transform_;
    }
    return Attach(std::move(component));
}

Component* GameObject::Attach(std::unique_ptr<Component> component)
{
    Component* c = component.get();
    c->gameObject_ = this;
    if (c->name.empty()) c->name = name;
    components_.push_back(std::move(component));
    // The new component is last and is skipped: with three components now, slots 0 and 1 are told.
    if (c->receivesTriggerCalls_)
        for (size_t i = 0; i + 1 < components_.size(); ++i)
            components_[i]->OnTriggerReceiverAdded();
    Internal::World::Get().OnComponentAttached(*c);
    return c;
}

void GameObject::ReplaceTransform(std::unique_ptr<Transform> t)
{
    Transform* old = transform_;
    t->gameObject_ = this;
    t->name = name;
    t->localPosition_ = old->localPosition_;
    t->localRotation_ = old->localRotation_;
    t->localScale_ = old->localScale_;
    t->parent_ = old->parent_;
    t->children_ = old->children_;
    for (Transform* c : t->children_) c->parent_ = t.get();
    if (t->parent_) {
        // Overwriting the slot in place keeps the sibling order.
        for (Transform*& sibling : t->parent_->children_)
            if (sibling == old) sibling = t.get();
    }
    old->children_.clear();
    old->parent_ = nullptr;
    transform_ = t.get();
    // Destroys the old transform, so pointers to it held elsewhere end here. Its links were
    // cleared and transform_ redirected beforehand.
    components_[0] = std::move(t);
    transform_->MarkDirty();
}

void GameObject::SetActive(bool value)
{
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    RefreshActive();
}

void GameObject::RefreshActive()
{
    Transform* parent = transform_->parent();
    bool now = activeSelf_ && scene_ && scene_->runsLifecycle() &&
               (!parent || parent->gameObject()->activeInHierarchy());
    // Under an inactive parent, SetActive(true) sets only activeSelf_: `now` stays false and
    // nothing runs until the parent becomes active.
    if (now == activeInHierarchy_) return;
    // Set before the tree call, so callbacks run from it already read the new state.
    activeInHierarchy_ = now;
    if (now)
        Internal::World::Get().ActivateTree(*this);
    else
        Internal::World::Get().DeactivateTree(*this);
}

void GameObject::SetLayer(int layer)
{
    if (layer < 0 || layer > 31) {
        Log::Error("A game object's layer must be in 0..31");
        return;
    }
    if (layer == layer_) return;
    layer_ = layer;
    // An OnLayerChanged override must not add components to this object, as growing the vector
    // would invalidate this loop.
    for (auto& c : components_) c->OnLayerChanged();
}

} // namespace Engine
