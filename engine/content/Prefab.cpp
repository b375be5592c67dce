/*
 * Builds a tree of objects from a JSON description and writes such a tree back to JSON. Build
 * works in two passes: the first creates the objects and components and queues each component's
 * JSON, the second reads the queued fields, so a reference can point at an object that comes later
 * in the file. An object copied from another prefab carries a PrefabInstance marker. When writing,
 * that marker leads to the template, and the object is saved as its differences from it if
 * overrides can express them, otherwise in full.
 */
#include "engine/content/Prefab.h"

#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/FieldVisitor.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

namespace Engine {

REGISTER_COMPONENT(PrefabInstance);

void PrefabInstance::Fields(FieldVisitor& v)
{
    v("prefab", prefab);
}

namespace {
// Keys BuildNode accepts. NODE_KEY_LIST below is the same list as text for its error message, so a
// new key goes into both.
const char* const NODE_KEYS[] = {"name",  "active",     "layer",    "tag",    "position", "rotation",
                                 "scale", "components", "children", "prefab", "overrides"};
const char* const NODE_KEY_LIST =
    "name, active, layer, tag, position, rotation, scale, components, children, prefab, overrides";

// Deeper trees are no authored content; copying, waking and destroying a tree recurse once per level.
constexpr int MAX_OBJECT_DEPTH = 100;

/// Levels below (and with) t.
int SubtreeDepth(const Transform& t)
{
    int deepest = 0;
    for (const Transform* c : t.children())
        deepest = std::max(deepest, SubtreeDepth(*c));
    return deepest + 1;
}

/// Levels above (and with) t.
int DepthOf(const Transform& t)
{
    int depth = 0;
    for (const Transform* p = &t; p; p = p->parent())
        ++depth;
    return depth;
}

/// The name content uses for a component's type; empty for the plain transform, the instance marker and
/// unregistered types, which are not authored as components.
std::string AuthoredTypeName(const Component& c)
{
    if (typeid(c) == typeid(Transform) || typeid(c) == typeid(PrefabInstance)) return {};
    const Internal::ComponentType* type = Internal::FindComponentType(typeid(c));
    return type ? type->name : std::string();
}

/// An object's authored components grouped by type name, each group in the order they were added.
std::map<std::string, std::vector<Component*>> ComponentsByType(const GameObject& go)
{
    // The position in a group is the index that an override key such as "Type#1" counts by. Both
    // OverrideTarget and Compare group with this function, so keys that are written find the same
    // component when read.
    std::map<std::string, std::vector<Component*>> groups;
    for (const auto& c : go.components()) {
        std::string type = AuthoredTypeName(*c);
        if (!type.empty()) groups[type].push_back(c.get());
    }
    return groups;
}

const PrefabInstance* MarkerOf(const GameObject& go)
{
    // A prefab whose own root is an instance brings its marker along; the last one added is this object's.
    const PrefabInstance* marker = nullptr;
    for (const auto& c : go.components())
        if (auto* m = dynamic_cast<const PrefabInstance*>(c.get())) marker = m;
    return marker;
}

Transform* ChildNamed(const Transform& parent, const std::string& name)
{
    for (Transform* c : parent.children())
        if (c->gameObject()->name == name) return c;
    return nullptr;
}

// Fields waiting for the second pass. They are held back because references can only be resolved
// once the whole tree exists.
struct PendingFields
{
    Component* component;
    // Points into the JSON given to Build, which must stay alive and unchanged until the queue has
    // been read.
    const nlohmann::json* json;
    // A copy of the path at queueing time, put back before reading so that an error names the
    // right place in the file.
    std::vector<std::string> path;
    bool isEntry;    // a "components" entry (its "type" key is not a field)
    Transform* base; // references resolve from here; null: from the root of the file
};

struct Builder
{
    ReadContext& ctx;
    std::vector<PendingFields> pending;
    GameObject** root; // set as soon as the root exists, so a failure can remove it

    const nlohmann::json* Member(const nlohmann::json& node, const char* key)
    {
        auto it = node.find(key);
        return it == node.end() ? nullptr : &*it;
    }

    // A missing key leaves value as it was, so callers load it with the current or default value
    // first.
    template <class T> void ReadMember(const nlohmann::json& node, const char* key, T& value)
    {
        if (const nlohmann::json* m = Member(node, key)) {
            ctx.path.emplace_back(key);
            FieldTraits<T>::Read(*m, value, ctx);
            ctx.path.pop_back();
        }
    }

    void ApplyObjectData(const nlohmann::json& node, GameObject& go)
    {
        ReadMember(node, "name", go.name);
        ReadMember(node, "tag", go.tag);
        if (const nlohmann::json* layer = Member(node, "layer")) {
            ctx.path.emplace_back("layer");
            // Whether given as a number or a name, the layer has to end up in 0 to 31; -1 stands
            // for none found yet.
            int index = -1;
            if (layer->is_number_integer())
                index = layer->get<int>();
            else if (layer->is_string())
                index = LayerMask::NameToLayer(layer->get<std::string>());
            else
                Internal::FailType(ctx, "a layer name or number", *layer);
            if (index < 0 || index > 31) {
                std::string known;
                for (int i = 0; i < 32; ++i) {
                    std::string n = LayerMask::LayerToName(i);
                    if (!n.empty()) known += (known.empty() ? "" : ", ") + n;
                }
                ctx.Fail("unknown layer " + layer->dump() + " (layers: " + known + ", or a number 0 to 31)");
            }
            go.SetLayer(index);
            ctx.path.pop_back();
        }
        Transform* t = go.transform();
        // Starting from the current pose lets a nested instance keep its prefab's position when
        // the node gives, say, only a rotation.
        Vector3 p = t->localPosition(), s = t->localScale();
        Quaternion r = t->localRotation();
        ReadMember(node, "position", p);
        ReadMember(node, "rotation", r);
        ReadMember(node, "scale", s);
        t->SetLocalScale(s);
        t->SetLocalPositionAndRotation(p, r);
    }

    /// A copy of the prefab named at node["prefab"], built inactive in `scene` under parent.
    GameObject* InstantiateNested(const nlohmann::json& prefab, Scene& scene, Transform* parent)
    {
        ctx.path.emplace_back("prefab");
        if (!prefab.is_string()) Internal::FailType(ctx, "a prefab name", prefab);
        std::string name = prefab.get<std::string>();
        auto templ = Assets::LoadPrefab(name);
        if (!templ) ctx.Fail("prefab '" + name + "' could not be loaded: " + templ.error().ToString());
        ctx.path.pop_back();
        GameObject* go = nullptr;
        if (parent) {
            go = Object::Instantiate(templ.value(), parent);
        } else {
            // A root is copied below an inactive holder in the target scene, so that it neither lands in the
            // active scene nor wakes there.
            GameObject* holder = GameObject::CreateIn(scene, "Prefab Holder");
            // Order matters here: the holder is switched off before the copy is made below it, and
            // the copy is switched off itself before it leaves the holder, since from then on only
            // its own flag keeps it inactive. It has to leave before the holder is destroyed, or
            // it would go too.
            holder->SetActive(false);
            go = Object::Instantiate(templ.value(), holder->transform());
            go->SetActive(false);
            go->transform()->SetParent(nullptr, false);
            Object::DestroyImmediate(holder);
        }
        // Added after the copying, so it comes behind a marker that the prefab's own root brought,
        // and MarkerOf finds this one.
        go->AddComponent<PrefabInstance>()->prefab.Reset(templ.value());
        return go;
    }

    /// The component an "overrides" key names: "Type", "Type#index" or "Child/Path/Type[#index]".
    Component* OverrideTarget(GameObject& instance, const std::string& key, const std::string& prefabName)
    {
        // Splits at the last slash: "Rig/Hand/Light#1" gives the path "Rig/Hand" and the component
        // "Light#1", later type "Light" and index 1. Without a slash the component is on the
        // instance's root.
        size_t slash = key.rfind('/');
        std::string childPath = slash == std::string::npos ? std::string() : key.substr(0, slash);
        std::string componentPart = slash == std::string::npos ? key : key.substr(slash + 1);
        Transform* t = instance.transform();
        if (!childPath.empty()) {
            size_t start = 0;
            // Goes down one name per round. For "Rig/Hand", 8 characters long, start is 0, then 4,
            // then 9, which ends the loop; a name that is not found ends it with t null.
            while (t && start <= childPath.size()) {
                size_t end = childPath.find('/', start);
                if (end == std::string::npos) end = childPath.size();
                t = ChildNamed(*t, childPath.substr(start, end - start));
                start = end + 1;
            }
            if (!t) ctx.Fail("prefab '" + prefabName + "' has no object at path '" + childPath + "'");
        }
        std::string typeName = componentPart;
        int index = -1;
        if (size_t hash = componentPart.find('#'); hash != std::string::npos) {
            typeName = componentPart.substr(0, hash);
            std::string digits = componentPart.substr(hash + 1);
            char* end = nullptr;
            long n = std::strtol(digits.c_str(), &end, 10);
            // strtol stops at the first character that is no digit, so "1x" fails on *end. An
            // empty text also leaves end at the terminator and needs its own test.
            if (digits.empty() || *end != 0 || n < 0)
                ctx.Fail("expected \"Type\" or \"Type#index\" after the object path, got '" + componentPart +
                         "'");
            index = static_cast<int>(n);
        }
        const std::string where = childPath.empty() ? "the root of prefab '" + prefabName + "'"
                                                    : "'" + childPath + "' in prefab '" + prefabName + "'";
        auto groups = ComponentsByType(*t->gameObject());
        auto it = groups.find(typeName);
        if (it == groups.end()) {
            std::string known;
            for (const auto& [name, list] : groups)
                known += (known.empty() ? "" : ", ") + name;
            ctx.Fail(where + " has no " + typeName + " component" +
                     (known.empty() ? std::string(" (it has none)") : " (components: " + known + ")"));
        }
        const std::vector<Component*>& list = it->second;
        int count = static_cast<int>(list.size());
        // Without an index the choice must be clear: two components of the type are refused
        // instead of quietly taking the first.
        if (index < 0 && count > 1)
            ctx.Fail(where + " has " + std::to_string(count) + " " + typeName + " components: name one as " +
                     typeName + "#0 to " + typeName + "#" + std::to_string(count - 1));
        if (index >= count)
            ctx.Fail(where + " has " + std::to_string(count) + " " + typeName + " component" +
                     (count == 1 ? "" : "s") + ", so #" + std::to_string(index) + " names none");
        return list[index < 0 ? 0 : index];
    }

    void ReadOverrides(const nlohmann::json& overrides, GameObject& instance, const std::string& prefabName)
    {
        ctx.path.emplace_back("overrides");
        if (!overrides.is_object())
            Internal::FailType(ctx, "an object of \"Child/Path/ComponentType\": {field: value}", overrides);
        for (auto it = overrides.begin(); it != overrides.end(); ++it) {
            ctx.path.push_back("[\"" + it.key() + "\"]");
            Component* target = OverrideTarget(instance, it.key(), prefabName);
            if (!it.value().is_object()) Internal::FailType(ctx, "an object of field values", it.value());
            // The instance's transform as base makes plain paths in an override start at the
            // instance, as they do in its prefab; false because an override has no "type" key to
            // skip.
            pending.push_back({target, &it.value(), ctx.path, false, instance.transform()});
            ctx.path.pop_back();
        }
        ctx.path.pop_back();
    }

    void ReadComponents(const nlohmann::json& components, GameObject& go, const std::string& prefabName)
    {
        // The types the nested prefab brings; a second one of these would hide the first from GetComponent.
        std::set<std::string> brought;
        // Taken before the loop adds anything, so two new components of one type in the same list
        // are still allowed; for a plain object the set stays empty.
        if (!prefabName.empty())
            for (const auto& [type, list] : ComponentsByType(go))
                brought.insert(type);
        ctx.path.emplace_back("components");
        if (!components.is_array()) Internal::FailType(ctx, "a list of components", components);
        for (size_t i = 0; i < components.size(); ++i) {
            const nlohmann::json& entry = components[i];
            ctx.path.push_back("[" + std::to_string(i) + "]");
            // contains has to come before the [] on a const object, where a missing key is
            // undefined behaviour.
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
                ctx.Fail("expected a component {\"type\": name, fields...}");
            std::string typeName = entry["type"].get<std::string>();
            const Internal::ComponentType* type = Internal::FindComponentType(typeName);
            if (!type || !type->create || type->type == typeid(PrefabInstance))
                ctx.Fail("unknown component type '" + typeName + "'");
            if (brought.count(typeName))
                ctx.Fail("prefab '" + prefabName + "' already has a " + typeName +
                         ": change its fields under " + "\"overrides\": {\"" + typeName +
                         "\": {...}} instead of adding a second one");
            Component* c = go.AddComponent(type->create());
            // A null base makes these references start at the root of the file, unlike those in
            // overrides. The true lets the reader pass over "type".
            pending.push_back({c, &entry, ctx.path, true, nullptr});
            ctx.path.pop_back();
        }
        ctx.path.pop_back();
    }

    /// Paths find the first child of a name, so a second one would never be found.
    void CheckSiblingNames(const GameObject& go,
                           const std::vector<std::pair<const Transform*, size_t>>& built)
    {
        std::set<std::string> seen;
        for (const Transform* child : go.transform()->children()) {
            const std::string& name = child->gameObject()->name;
            if (seen.insert(name).second) continue;
            ctx.path.emplace_back("children");
            // Only children from this node's own list have an index here; for one that a nested
            // prefab brought, the path ends at "children".
            for (const auto& [t, index] : built)
                if (t == child) ctx.path.push_back("[" + std::to_string(index) + "]");
            ctx.Fail("another child of '" + go.name + "' is already named '" + name +
                     "': give siblings different names, since a path finds only the first");
        }
    }

    GameObject* BuildNode(const nlohmann::json& node, Scene& scene, Transform* parent)
    {
        if (!node.is_object()) Internal::FailType(ctx, "an object", node);
        for (auto it = node.begin(); it != node.end(); ++it) {
            bool known = false;
            for (const char* k : NODE_KEYS)
                known |= it.key() == k;
            if (!known) {
                ctx.path.emplace_back(it.key());
                ctx.Fail(std::string("unknown key (object keys: ") + NODE_KEY_LIST + ")");
            }
        }
        GameObject* go = nullptr;
        std::string prefabName;
        if (const nlohmann::json* prefab = Member(node, "prefab")) {
            go = InstantiateNested(*prefab, scene, parent);
            prefabName = prefab->get<std::string>();
        } else {
            go = GameObject::CreateIn(scene, "GameObject", parent);
            if (!parent) go->SetActive(false); // the root stays inactive until every field is read
        }
        // The outermost call gets here before it builds children, so root stays the top of the
        // tree, and from now on Build can remove it if something fails.
        if (!*root) *root = go;
        // A nested instance brings its prefab's levels along.
        int depth = DepthOf(*go->transform()) + (prefabName.empty() ? 0 : SubtreeDepth(*go->transform()) - 1);
        // Both counts include go itself, hence the - 1: an instance at level 3 whose prefab has 4
        // levels reaches 3 + 4 - 1 = 6. Being tested before the children are built, the limit also
        // stops BuildNode's own recursion.
        if (depth > MAX_OBJECT_DEPTH)
            ctx.Fail("objects nest more than " + std::to_string(MAX_OBJECT_DEPTH) + " deep");
        ApplyObjectData(node, *go);

        // Overrides come before components and children, so that their keys can only name what the
        // prefab brought, not what this node adds to it.
        if (const nlohmann::json* overrides = Member(node, "overrides")) {
            if (prefabName.empty()) {
                ctx.path.emplace_back("overrides");
                ctx.Fail("only a nested prefab (an object with \"prefab\") has overrides; give this object's "
                         "fields in its \"components\"");
            }
            ReadOverrides(*overrides, *go, prefabName);
        }
        if (const nlohmann::json* components = Member(node, "components"))
            ReadComponents(*components, *go, prefabName);
        if (const nlohmann::json* children = Member(node, "children")) {
            ctx.path.emplace_back("children");
            if (!children->is_array()) Internal::FailType(ctx, "a list of objects", *children);
            std::vector<std::pair<const Transform*, size_t>> built;
            for (size_t i = 0; i < children->size(); ++i) {
                ctx.path.push_back("[" + std::to_string(i) + "]");
                built.emplace_back(BuildNode((*children)[i], scene, go->transform())->transform(), i);
                ctx.path.pop_back();
            }
            ctx.path.pop_back();
            CheckSiblingNames(*go, built);
        }
        // A missing "active" means true, even for an instance whose prefab is inactive. For a root
        // without a parent the value is only checked here; Build applies it once the fields are
        // read.
        bool active = true;
        ReadMember(node, "active", active);
        if (parent) go->SetActive(active);
        return go;
    }
};

// ---- writing ----

/// The shortest decimal text that reads back as the same float.
void Shortest(float value, char* buffer, size_t size)
{
    // Nine digits are enough for any float, so the loop tries 1 to 8 and the last line needs no
    // check. 0.1f already matches at one digit.
    for (int precision = 1; precision < 9; ++precision) {
        std::snprintf(buffer, size, "%.*g", precision, value);
        if (std::strtof(buffer, nullptr) == value) return;
    }
    std::snprintf(buffer, size, "%.9g", value);
}

/// Euler angles come back from a quaternion with float noise (19.999998); a thousandth of a degree is finer
/// than anything authored.
Vector3 TidyAngles(Vector3 e)
{
    auto tidy = [](float a) { return std::round(a * 1000.0f) / 1000.0f + 0.0f; }; // + 0: no "-0"
    return {tidy(e.x), tidy(e.y), tidy(e.z)};
}

bool IsInside(const GameObject& go, const GameObject& root)
{
    return &go == &root || go.transform()->IsChildOf(root.transform());
}

// A component is written as the object that holds it; on reading, the field's type picks the
// component again.
const GameObject* OwnerOf(const Object* o)
{
    if (auto* go = dynamic_cast<const GameObject*>(o)) return go;
    if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject();
    return nullptr;
}

nlohmann::json PrefabReference(const GameObject& go)
{
    std::string prefab = Assets::NameOf(&go);
    return prefab.empty() ? nlohmann::json() : nlohmann::json("@" + prefab);
}

/// References written from inside a nested instance: paths from its root, "/"-paths to the rest of the file.
WriteContext InstanceContext(const GameObject& instance, const GameObject& fileRoot)
{
    WriteContext ctx;
    ctx.pathOf = [&instance, &fileRoot](const Object* o) -> nlohmann::json {
        const GameObject* go = OwnerOf(o);
        if (!go) return nullptr;
        // The instance is tested first because it lies inside the file root as well; the other way
        // round its own objects would all get a "/" path.
        if (IsInside(*go, instance)) return go->transform()->GetPath(instance.transform());
        if (IsInside(*go, fileRoot)) return "/" + go->transform()->GetPath(fileRoot.transform());
        return PrefabReference(*go);
    };
    return ctx;
}

nlohmann::json FieldsOf(Component& c, WriteContext& ctx)
{
    JsonWriteVisitor writer(ctx);
    c.Fields(writer);
    return writer.result;
}

bool SamePose(const Transform& a, const Transform& b)
{
    return a.localPosition() == b.localPosition() && a.localRotation() == b.localRotation() &&
           a.localScale() == b.localScale();
}

/// How a nested instance differs from its prefab.
struct InstanceDiff
{
    bool expressible = true; // false when the objects no longer match, so overrides cannot say it
    nlohmann::json overrides = nlohmann::json::object();
    std::vector<Component*> addedComponents;      // on the instance's root, of types the prefab lacks
    std::vector<const GameObject*> addedChildren; // below the instance's root
};

// Walks the template and the instance side by side. path is the way down from the instance's root
// and starts each override key; it is empty at the root itself.
void Compare(const GameObject& templ, const GameObject& inst, const std::string& path, WriteContext& templCtx,
             WriteContext& instCtx, InstanceDiff& diff)
{
    const bool atRoot = path.empty();
    // The root is left out because Writer::Nested writes its active state, layer, tag and pose as
    // keys of the node. Further down there is no key for them, so a difference rules out the
    // override form.
    if (!atRoot && (templ.activeSelf() != inst.activeSelf() || templ.layer() != inst.layer() ||
                    templ.tag != inst.tag || !SamePose(*templ.transform(), *inst.transform())))
        diff.expressible = false;
    auto templGroups = ComponentsByType(templ);
    auto instGroups = ComponentsByType(inst);
    for (auto& [type, list] : instGroups) {
        auto t = templGroups.find(type);
        if (t == templGroups.end()) {
            if (atRoot)
                diff.addedComponents.insert(diff.addedComponents.end(), list.begin(), list.end());
            else
                diff.expressible = false;
            continue;
        }
        // Overrides can change fields but not the number of components. The shared ones are still
        // compared, since OverridesOf returns the overrides found even then.
        if (t->second.size() != list.size()) diff.expressible = false;
        size_t n = std::min(list.size(), t->second.size());
        for (size_t k = 0; k < n; ++k) {
            // Each side writes references from its own root, so a link to "Rig/Hand" within the
            // prefab reads the same on both sides and does not count as a change.
            nlohmann::json before = FieldsOf(*t->second[k], templCtx);
            nlohmann::json now = FieldsOf(*list[k], instCtx);
            // With path "Rig" and two Light components this gives "Rig/Light#0" and "Rig/Light#1",
            // with one just "Rig/Light": the forms that OverrideTarget takes apart.
            std::string key =
                (atRoot ? "" : path + "/") + type + (list.size() > 1 ? "#" + std::to_string(k) : "");
            for (auto f = now.begin(); f != now.end(); ++f) {
                auto b = before.find(f.key());
                if (b == before.end() || *b != f.value()) diff.overrides[key][f.key()] = f.value();
            }
        }
    }
    for (const auto& [type, list] : templGroups)
        if (!instGroups.count(type)) diff.expressible = false;
    for (const Transform* tc : templ.transform()->children()) {
        // Children are matched by name, so a renamed child counts as missing.
        Transform* ic = ChildNamed(*inst.transform(), tc->gameObject()->name);
        if (!ic) {
            diff.expressible = false;
            continue;
        }
        Compare(*tc->gameObject(), *ic->gameObject(), (atRoot ? "" : path + "/") + ic->gameObject()->name,
                templCtx, instCtx, diff);
    }
    for (const Transform* ic : inst.transform()->children()) {
        if (ChildNamed(*templ.transform(), ic->gameObject()->name)) continue;
        // A nested node's "children" are added at its root, so an extra object deeper down cannot
        // be expressed.
        if (atRoot)
            diff.addedChildren.push_back(ic->gameObject());
        else
            diff.expressible = false;
    }
}

InstanceDiff DiffInstance(const GameObject& inst, const GameObject& templ, const GameObject& fileRoot)
{
    WriteContext templCtx;
    templCtx.pathOf = [&templ](const Object* o) -> nlohmann::json {
        const GameObject* go = OwnerOf(o);
        if (!go) return nullptr;
        if (IsInside(*go, templ)) return go->transform()->GetPath(templ.transform());
        return PrefabReference(*go);
    };
    WriteContext instCtx = InstanceContext(inst, fileRoot);
    InstanceDiff diff;
    Compare(templ, inst, "", templCtx, instCtx, diff);
    Prefab::TidyNumbers(diff.overrides);
    return diff;
}

struct Writer
{
    const GameObject& root;
    WriteContext ctx;

    explicit Writer(const GameObject& r) : root(r)
    {
        // Captures this, so a Writer must not be copied or moved: the copy's ctx would still point
        // at the first one.
        ctx.pathOf = [this](const Object* o) -> nlohmann::json {
            const GameObject* go = OwnerOf(o);
            if (!go) return nullptr;
            if (IsInside(*go, root)) return go->transform()->GetPath(root.transform());
            return PrefabReference(*go);
        };
    }

    // Leaves out what equals the reference pose, or zero, identity and one without a reference.
    // For an instance the reference is its prefab, whose pose ApplyObjectData keeps for missing
    // keys.
    void WritePose(const Transform& t, nlohmann::json& j, const Transform* reference)
    {
        Vector3 p = reference ? reference->localPosition() : Vector3::zero();
        Quaternion r = reference ? reference->localRotation() : Quaternion::identity();
        Vector3 s = reference ? reference->localScale() : Vector3::one();
        if (t.localPosition() != p) j["position"] = FieldTraits<Vector3>::Write(t.localPosition(), ctx);
        if (t.localRotation() != r) {
            nlohmann::json e = FieldTraits<Quaternion>::Write(t.localRotation(), ctx);
            Vector3 a = TidyAngles({e[0].get<float>(), e[1].get<float>(), e[2].get<float>()});
            j["rotation"] = {a.x, a.y, a.z};
        }
        if (t.localScale() != s) j["scale"] = FieldTraits<Vector3>::Write(t.localScale(), ctx);
    }

    nlohmann::json Entry(Component& c, const std::string& type)
    {
        nlohmann::json entry = {{"type", type}};
        entry.update(FieldsOf(c, ctx));
        return entry;
    }

    // Returns nothing when the object has no marker, its prefab has no name, or overrides cannot
    // express the differences; Node then writes the object in full, like a plain one.
    std::optional<nlohmann::json> Nested(const GameObject& go)
    {
        const PrefabInstance* marker = MarkerOf(go);
        if (!marker || !marker->prefab || Assets::NameOf(marker->prefab.Get()).empty()) return std::nullopt;
        const GameObject& templ = *marker->prefab.Get();
        InstanceDiff diff = DiffInstance(go, templ, root);
        if (!diff.expressible) return std::nullopt;
        nlohmann::json j;
        j["prefab"] = Assets::NameOf(marker->prefab.Get());
        j["name"] = go.name;
        // Compared with true and not with the template, because BuildNode takes a missing "active"
        // as true for instances as well.
        if (!go.activeSelf()) j["active"] = false;
        if (go.layer() != templ.layer()) j["layer"] = LayerValue(go.layer());
        if (go.tag != templ.tag) j["tag"] = go.tag;
        WritePose(*go.transform(), j, templ.transform());
        if (!diff.overrides.empty()) j["overrides"] = diff.overrides;
        nlohmann::json components = nlohmann::json::array();
        // Added components and children go through ctx, with paths from the file's root, as
        // ReadComponents expects; the overrides use paths from the instance instead.
        for (Component* c : diff.addedComponents)
            components.push_back(Entry(*c, AuthoredTypeName(*c)));
        if (!components.empty()) j["components"] = components;
        nlohmann::json children = nlohmann::json::array();
        for (const GameObject* child : diff.addedChildren)
            children.push_back(Node(*child));
        if (!children.empty()) j["children"] = children;
        return j;
    }

    static nlohmann::json LayerValue(int layer)
    {
        std::string name = LayerMask::LayerToName(layer);
        return name.empty() ? nlohmann::json(layer) : nlohmann::json(name);
    }

    nlohmann::json Node(const GameObject& go)
    {
        if (auto nested = Nested(go)) return *nested;
        nlohmann::json j;
        j["name"] = go.name;
        if (!go.activeSelf()) j["active"] = false;
        if (go.layer() != 0) j["layer"] = LayerValue(go.layer());
        if (go.tag != "Untagged") j["tag"] = go.tag;
        WritePose(*go.transform(), j, nullptr);
        nlohmann::json components = nlohmann::json::array();
        // Keeps the order in which the object holds its components. Types with an empty name, such
        // as the transform, are skipped; the pose is written above.
        for (const auto& c : go.components()) {
            std::string type = AuthoredTypeName(*c);
            if (!type.empty()) components.push_back(Entry(*c, type));
        }
        if (!components.empty()) j["components"] = components;
        nlohmann::json children = nlohmann::json::array();
        for (const Transform* child : go.transform()->children())
            children.push_back(Node(*child->gameObject()));
        if (!children.empty()) j["children"] = children;
        return j;
    }
};
} // namespace

// Returns the finished root or an error, and on an error removes what it had built. Both the
// content errors thrown by Fail and the JSON library's own exceptions are turned into a
// ContentError here.
Result<GameObject*> Prefab::Build(const nlohmann::json& json, Scene& scene, Transform* parent,
                                  const std::string& file)
{
    ReadContext ctx;
    ctx.file = file;
    GameObject* root = nullptr;
    Transform* base = nullptr;
    ctx.findPrefab = [](std::string_view name, std::string& error) -> GameObject* {
        auto r = Assets::LoadPrefab(name);
        if (!r) error = r.error().ToString();
        return r ? r.value() : nullptr;
    };
    ctx.findObject = [&root, &base](std::string_view path) -> Object* {
        if (!root) return nullptr;
        Transform* from = base ? base : root->transform();
        // A leading slash goes back to the root of the file: in an override on the instance
        // "Turret", "Barrel" is a child of Turret and "/Barrel" a child of the file's root.
        if (!path.empty() && path[0] == '/') {
            from = root->transform();
            path.remove_prefix(1);
        }
        if (path.empty()) return from->gameObject();
        Transform* t = from->Find(path);
        return t ? t->gameObject() : nullptr;
    };
    Builder builder{ctx, {}, &root};
    try {
        builder.BuildNode(json, scene, parent);
        // The second pass, with the whole tree in place. Fields that an entry does not give keep
        // the component's default, or for an override the prefab's value.
        for (const PendingFields& p : builder.pending) {
            ctx.path = p.path;
            base = p.base;
            JsonReadVisitor reader(*p.json, ctx,
                                   p.isEntry ? std::vector<std::string>{"type"} : std::vector<std::string>{});
            p.component->Fields(reader);
            reader.Finish();
            // Runs after Finish, when this component's own fields are complete, though components
            // later in the queue may not have theirs yet.
            if (auto validate = Internal::FindComponentValidator(typeid(*p.component))) validate(*p.component, ctx);
        }
    } catch (const ContentException& e) {
        if (root) Object::DestroyImmediate(root);
        return e.error;
    } catch (const nlohmann::json::exception& e) {
        if (root) Object::DestroyImmediate(root);
        return ContentError{file, ctx.PathText(), e.what()};
    }
    bool active = true;
    if (json.contains("active") && json["active"].is_boolean()) active = json["active"].get<bool>();
    // Last step: only now are all fields set, so activating the root cannot wake a half-read
    // component. With a parent, BuildNode has already applied the flag.
    if (!parent) root->SetActive(active);
    return root;
}

nlohmann::json Prefab::Write(const GameObject& root)
{
    Writer writer(root);
    nlohmann::json j = writer.Node(root);
    TidyNumbers(j);
    return j;
}

GameObject* Prefab::Spawn(std::string_view name, Transform* parent)
{
    GameObject* templ = Assets::GetPrefab(name);
    return templ ? Object::Instantiate(templ, parent) : nullptr;
}

GameObject* Prefab::SourceOf(const GameObject& object)
{
    const PrefabInstance* marker = MarkerOf(object);
    return marker ? marker->prefab.Get() : nullptr;
}

nlohmann::json Prefab::OverridesOf(const GameObject& instance)
{
    GameObject* templ = SourceOf(instance);
    if (!templ) return nlohmann::json::object();
    // Uses the overrides even when the objects no longer match, so added or missing objects do not
    // show here. The topmost object above the instance serves as the file's root for "/" paths.
    return DiffInstance(instance, *templ, *instance.transform()->root()->gameObject()).overrides;
}

// Makes numbers short for the file: 0.1f is held as 0.10000000149011612 and becomes 0.1. Works
// through lists and objects to any depth.
void Prefab::TidyNumbers(nlohmann::json& json)
{
    if (json.is_structured()) {
        for (auto& element : json)
            TidyNumbers(element);
        return;
    }
    if (!json.is_number_float()) return;
    double d = json.get<double>();
    float f = static_cast<float>(d);
    // A double that is not exactly a float carries more precision than Shortest would keep, so it
    // stays as it is. That also makes a second call harmless: 0.1 as a double is not a float
    // value.
    if (!std::isfinite(d) || static_cast<double>(f) != d) return;
    // Below 1e15 a whole number surely fits a long long, and the readers for floats accept
    // integers.
    if (std::trunc(d) == d && std::fabs(d) < 1e15) {
        json = static_cast<long long>(d); // 60, not 60.0
        return;
    }
    char text[32];
    Shortest(f, text, sizeof(text));
    json = std::strtod(text, nullptr);
}

} // namespace Engine
