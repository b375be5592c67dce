#include "engine/base/Log.h"
#include "engine/scene/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <vector>

namespace Engine {

namespace {
struct CopyJob
{
    Component* source;
    Component* copy;
};

Component* CreateLike(const Component& c)
{
    // Looks up the run-time type, so a component seen through a base reference still gets a copy
    // of its derived type. The caller owns the returned pointer; null means the component is
    // skipped.
    const Internal::ComponentType* type = Internal::FindComponentType(typeid(c));
    if (!type || !type->create) {
        Log::Error("Instantiate: component type '" + Internal::DemangledName(typeid(c)) +
                   "' has no registered factory and was not copied");
        return nullptr;
    }
    std::unique_ptr<Component> fresh = type->create();
    fresh->name = c.name;
    return fresh.release();
}

/// Copies the original's object data, components and children onto an empty copy (fields come later).
void CopyInto(const GameObject& original, GameObject& copy, RemapTable& table, std::vector<CopyJob>& jobs)
{
    copy.tag = original.tag;
    copy.SetLayer(original.layer());
    table[&original] = &copy;

    Transform* ot = original.transform();
    if (typeid(*ot) != typeid(Transform)) {
        // A transform subtype (RectTransform) is copied through its fields like any component.
        if (Component* t = CreateLike(*ot)) {
            copy.AddComponent(std::unique_ptr<Component>(t));
            jobs.push_back({ot, copy.transform()});
        }
    }
    // Read only now, because adding a transform subtype above replaces the copy's transform.
    Transform* ct = copy.transform();
    ct->SetLocalScale(ot->localScale());
    ct->SetLocalPositionAndRotation(ot->localPosition(), ot->localRotation());
    table[ot] = ct;

    for (const auto& c : original.components()) {
        if (c.get() == ot || !c->IsAlive()) continue;
        Component* fresh = CreateLike(*c);
        if (!fresh) continue;
        Component* added = copy.AddComponent(std::unique_ptr<Component>(fresh));
        table[c.get()] = added;
        jobs.push_back({c.get(), added});
    }
    for (Transform* child : ot->children()) {
        GameObject* childCopy = GameObject::CreateIn(*copy.scene(), child->gameObject()->name, ct);
        CopyInto(*child->gameObject(), *childCopy, table, jobs);
        // Set after the child's subtree is built; the inactive root still keeps it from becoming
        // active in the hierarchy.
        childCopy->SetActive(child->gameObject()->activeSelf());
    }
}
} // namespace

GameObject* Object::Instantiate(const GameObject* original, Transform* parent)
{
    if (!original || !original->IsAlive()) {
        Log::Error("The Object you want to instantiate is null.");
        return nullptr;
    }
    Scene& scene = parent ? *parent->gameObject()->scene() : SceneManager::GetActiveScene();
    RemapTable table;
    std::vector<CopyJob> jobs;

    // Built inactive, so no Awake runs before every field is in place.
    GameObject* root = GameObject::CreateIn(scene, original->name, parent);
    root->SetActive(false);
    CopyInto(*original, *root, table, jobs);

    for (const CopyJob& job : jobs) {
        Component* src = job.source;
        Component* dst = job.copy;
        CopyFieldsErased([src](FieldVisitor& v) { src->Fields(v); }, [dst](FieldVisitor& v) { dst->Fields(v); });
        if (src->IsBehaviour()) static_cast<Behaviour*>(dst)->enabled_ = static_cast<Behaviour*>(src)->enabled_;
    }
    RemapVisitor remap(table);
    for (const CopyJob& job : jobs) job.copy->Fields(remap);

    // A copy whose waking copies its own template again (a hat template naming a stage whose enemies put on
    // that hat) would recurse until the stack runs out: the inner copy stays asleep and the content is named.
    static std::vector<const GameObject*> waking;
    if (std::find(waking.begin(), waking.end(), original) != waking.end()) {
        Log::Error("[Instantiate]: '" + original->name +
                   "' is copied again while a copy of it wakes (content names a template inside itself); "
                   "this copy stays inactive");
        return root;
    }
    waking.push_back(original);
    root->SetActive(original->activeSelf());
    waking.pop_back();
    return root;
}

} // namespace Engine
