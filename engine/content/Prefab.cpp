#include "engine/content/Prefab.h"

#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/FieldVisitor.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"

namespace Engine {

namespace {
const char* const NODE_KEYS[] = {"name", "active", "layer", "tag", "position", "rotation", "scale",
                                 "components", "children", "prefab"};

struct PendingFields
{
    Component* component;
    const nlohmann::json* json;
    std::vector<std::string> path;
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

    template <class T>
    void ReadMember(const nlohmann::json& node, const char* key, T& value)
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
            int index = -1;
            if (layer->is_number_integer())
                index = layer->get<int>();
            else if (layer->is_string())
                index = LayerMask::NameToLayer(layer->get<std::string>());
            else
                Internal::FailType(ctx, "a layer name or number", *layer);
            if (index < 0 || index > 31) ctx.Fail("unknown layer " + layer->dump());
            go.SetLayer(index);
            ctx.path.pop_back();
        }
        Transform* t = go.transform();
        Vector3 p = t->localPosition(), s = t->localScale();
        Quaternion r = t->localRotation();
        ReadMember(node, "position", p);
        ReadMember(node, "rotation", r);
        ReadMember(node, "scale", s);
        t->SetLocalScale(s);
        t->SetLocalPositionAndRotation(p, r);
    }

    GameObject* BuildNode(const nlohmann::json& node, Scene& scene, Transform* parent)
    {
        if (!node.is_object()) Internal::FailType(ctx, "an object", node);
        for (auto it = node.begin(); it != node.end(); ++it) {
            bool known = false;
            for (const char* k : NODE_KEYS) known |= it.key() == k;
            if (!known) {
                ctx.path.emplace_back(it.key());
                ctx.Fail("unknown key (object keys: name, active, layer, tag, position, rotation, scale, "
                         "components, children, prefab)");
            }
        }
        GameObject* go = nullptr;
        if (const nlohmann::json* prefab = Member(node, "prefab")) {
            ctx.path.emplace_back("prefab");
            if (!prefab->is_string()) Internal::FailType(ctx, "a prefab name", *prefab);
            auto templ = Assets::LoadPrefab(prefab->get<std::string>());
            if (!templ) ctx.Fail("prefab '" + prefab->get<std::string>() + "' could not be loaded: " + templ.error().ToString());
            ctx.path.pop_back();
            go = Object::Instantiate(templ.value(), parent);
            if (!parent) go->SetActive(false);
        } else {
            go = GameObject::CreateIn(scene, "GameObject", parent);
            if (!parent) go->SetActive(false); // the root stays inactive until every field is read
        }
        if (!*root) *root = go;
        ApplyObjectData(node, *go);

        if (const nlohmann::json* components = Member(node, "components")) {
            ctx.path.emplace_back("components");
            if (!components->is_array()) Internal::FailType(ctx, "a list of components", *components);
            for (size_t i = 0; i < components->size(); ++i) {
                const nlohmann::json& entry = (*components)[i];
                ctx.path.push_back("[" + std::to_string(i) + "]");
                if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
                    ctx.Fail("expected a component {\"type\": name, fields...}");
                std::string typeName = entry["type"].get<std::string>();
                const Internal::ComponentType* type = Internal::FindComponentType(typeName);
                if (!type || !type->create) ctx.Fail("unknown component type '" + typeName + "'");
                Component* c = go->AddComponent(type->create());
                pending.push_back({c, &entry, ctx.path});
                ctx.path.pop_back();
            }
            ctx.path.pop_back();
        }
        if (const nlohmann::json* children = Member(node, "children")) {
            ctx.path.emplace_back("children");
            if (!children->is_array()) Internal::FailType(ctx, "a list of objects", *children);
            for (size_t i = 0; i < children->size(); ++i) {
                ctx.path.push_back("[" + std::to_string(i) + "]");
                BuildNode((*children)[i], scene, go->transform());
                ctx.path.pop_back();
            }
            ctx.path.pop_back();
        }
        bool active = true;
        ReadMember(node, "active", active);
        if (parent) go->SetActive(active);
        return go;
    }
};
} // namespace

Result<GameObject*> Prefab::Build(const nlohmann::json& json, Scene& scene, Transform* parent, const std::string& file)
{
    ReadContext ctx;
    ctx.file = file;
    GameObject* root = nullptr;
    ctx.findPrefab = [](std::string_view name, std::string& error) -> GameObject* {
        auto r = Assets::LoadPrefab(name);
        if (!r) error = r.error().ToString();
        return r ? r.value() : nullptr;
    };
    ctx.findObject = [&root](std::string_view path) -> Object* {
        if (!root) return nullptr;
        if (path.empty()) return root;
        Transform* t = root->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    };
    Builder builder{ctx, {}, &root};
    try {
        builder.BuildNode(json, scene, parent);
        for (const PendingFields& p : builder.pending) {
            ctx.path = p.path;
            JsonReadVisitor reader(*p.json, ctx, {"type"});
            p.component->Fields(reader);
            reader.Finish();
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
    if (!parent) root->SetActive(active);
    return root;
}

nlohmann::json Prefab::Write(const GameObject& root)
{
    WriteContext ctx;
    ctx.pathOf = [&root](const Object* o) -> nlohmann::json {
        const GameObject* go = dynamic_cast<const GameObject*>(o);
        if (!go) {
            if (auto* c = dynamic_cast<const Component*>(o)) go = c->gameObject();
        }
        if (!go) return nullptr;
        if (go == &root) return "";
        if (go->transform()->IsChildOf(root.transform())) return go->transform()->GetPath(root.transform());
        std::string prefab = Assets::NameOf(go);
        return prefab.empty() ? nlohmann::json() : nlohmann::json("@" + prefab);
    };
    std::function<nlohmann::json(const GameObject&)> node = [&](const GameObject& go) {
        nlohmann::json j;
        j["name"] = go.name;
        if (!go.activeSelf()) j["active"] = false;
        if (go.layer() != 0) {
            std::string layer = LayerMask::LayerToName(go.layer());
            j["layer"] = layer.empty() ? nlohmann::json(go.layer()) : nlohmann::json(layer);
        }
        if (go.tag != "Untagged") j["tag"] = go.tag;
        const Transform* t = go.transform();
        if (t->localPosition() != Vector3::zero()) j["position"] = FieldTraits<Vector3>::Write(t->localPosition(), ctx);
        if (t->localRotation() != Quaternion::identity())
            j["rotation"] = FieldTraits<Quaternion>::Write(t->localRotation(), ctx);
        if (t->localScale() != Vector3::one()) j["scale"] = FieldTraits<Vector3>::Write(t->localScale(), ctx);
        nlohmann::json components = nlohmann::json::array();
        for (const auto& c : go.components()) {
            if (typeid(*c) == typeid(Transform)) continue;
            const Internal::ComponentType* type = Internal::FindComponentType(typeid(*c));
            if (!type) continue;
            JsonWriteVisitor writer(ctx);
            c->Fields(writer);
            nlohmann::json entry = {{"type", type->name}};
            entry.update(writer.result);
            components.push_back(entry);
        }
        if (!components.empty()) j["components"] = components;
        nlohmann::json children = nlohmann::json::array();
        for (const Transform* child : t->children()) children.push_back(node(*child->gameObject()));
        if (!children.empty()) j["children"] = children;
        return j;
    };
    return node(root);
}

GameObject* Prefab::Spawn(std::string_view name, Transform* parent)
{
    GameObject* templ = Assets::GetPrefab(name);
    return templ ? Object::Instantiate(templ, parent) : nullptr;
}

} // namespace Engine
