/*
 * Keeps process-wide tables of component validators, callable actions, asset checks and required
 * assets, and reads and runs the action lists that content stores as JSON. Registrar constructors
 * fill the tables, and the Find functions look entries up by name or type, giving null or an empty
 * function for an unknown key. An action list holds names rather than functions: reading checks
 * each name against the action table and the target's components, and Invoke looks the function up
 * again for every call. Registration must therefore come before content that names the action is
 * read.
 */
#include "engine/content/Registry.h"

#include "engine/base/Log.h"

#include <map>

namespace Engine {

namespace {
using ActionMap = std::map<std::pair<std::string, std::string>, std::function<void(Component&)>>;
ActionMap& Actions()
{
    // Built on the first call, so a registrar that runs during static initialization in another
    // translation unit finds a constructed map whatever the initialization order.
    static ActionMap actions;
    return actions;
}
using ValidatorMap = std::map<std::string, std::function<std::string(const std::string&)>, std::less<>>;
ValidatorMap& DataAssets()
{
    static ValidatorMap map;
    return map;
}
ValidatorMap& Folders()
{
    static ValidatorMap map;
    return map;
}
std::vector<RequiredAsset>& Required()
{
    static std::vector<RequiredAsset> list;
    return list;
}
} // namespace

// Refers to the live list, so a later registration can invalidate iterators and references taken
// from it.
const std::vector<RequiredAsset>& RequiredAssets()
{
    return Required();
}

namespace Internal {
RequiredAssetRegistrar::RequiredAssetRegistrar(const char* typeName, const char* name,
                                               std::optional<ContentError> (*load)(const char*))
{
    // Registering an equal type and name again is ignored, and the load function given first
    // stays.
    for (const RequiredAsset& r : Required())
        if (r.type == typeName && r.name == name) return;
    Required().push_back({typeName, name, load});
}

DataAssetRegistrar::DataAssetRegistrar(const char* typeName,
                                       std::function<std::string(const std::string&)> load)
{
    // A second registration under the same name replaces the first, unlike for required assets.
    DataAssets()[typeName] = std::move(load);
}
FolderRegistrar::FolderRegistrar(const char* folder, std::function<std::string(const std::string&)> load)
{
    Folders()[folder] = std::move(load);
}
const std::function<std::string(const std::string&)>* FindDataAssetValidator(std::string_view typeName)
{
    // The map's transparent comparator accepts the string_view without a temporary string. The
    // returned pointer stays valid while other names are added, since map nodes do not move.
    auto it = DataAssets().find(typeName);
    return it == DataAssets().end() ? nullptr : &it->second;
}
const std::function<std::string(const std::string&)>* FindFolderValidator(std::string_view folder)
{
    auto it = Folders().find(folder);
    return it == Folders().end() ? nullptr : &it->second;
}

namespace {
std::map<std::type_index, ComponentValidator>& ComponentValidators()
{
    static std::map<std::type_index, ComponentValidator> validators;
    return validators;
}
} // namespace

ComponentValidator FindComponentValidator(std::type_index type)
{
    auto it = ComponentValidators().find(type);
    return it == ComponentValidators().end() ? nullptr : it->second;
}

ComponentRegistrar::ComponentRegistrar(std::type_index type, const char* name,
                                       std::unique_ptr<Component> (*create)(), ComponentValidator validate)
{
    RegisterComponentType({type, name, create});
    // A null validator is not stored, so it leaves one registered earlier for the type in place.
    if (validate) ComponentValidators()[type] = validate;
}

ActionRegistrar::ActionRegistrar(const char* component, const char* method,
                                 std::function<void(Component&)> call)
{
    Actions()[{component, method}] = std::move(call);
}
} // namespace Internal

std::vector<std::string> ComponentRegistry::Names()
{
    return Internal::ComponentTypeNames();
}

std::function<void(Component&)> ComponentRegistry::FindAction(std::string_view component,
                                                              std::string_view method)
{
    // Keys compare as whole pairs of strings, hence the two temporaries. The caller gets a copy of
    // the function, empty if there is none, and must test it before calling.
    auto it = Actions().find({std::string(component), std::string(method)});
    return it == Actions().end() ? std::function<void(Component&)>() : it->second;
}

std::vector<std::string> ComponentRegistry::ActionsOf(std::string_view component)
{
    // Names come out sorted, because the map orders its keys by component and then by method.
    std::vector<std::string> result;
    for (const auto& [key, call] : Actions())
        if (key.first == component) result.push_back(key.second);
    return result;
}

// Runs the entries in list order and silently skips one whose target is gone, whose action is
// unregistered or whose component is no longer present and alive.
void ActionList::Invoke() const
{
    for (const ActionEntry& e : entries) {
        GameObject* go = e.target.Get();
        if (!go) continue;
        auto call = ComponentRegistry::FindAction(e.component, e.method);
        if (!call) continue;
        for (const auto& c : go->components()) {
            // Matches the exact dynamic type by its registered name, so a component of a derived
            // type does not answer to its base's name.
            const Internal::ComponentType* type = Internal::FindComponentType(typeid(*c));
            if (type && type->name == e.component && c->IsAlive()) {
                call(*c);
                // One component per entry is called, the first live match. Leaving here also means
                // the loop does not resume over a component list the action may have changed.
                break;
            }
        }
    }
}

void FieldTraits<ActionList>::Read(const nlohmann::json& j, ActionList& v, ReadContext& ctx)
{
    if (!j.is_array()) Internal::FailType(ctx, "a list of actions", j);
    // Filled apart from v, which is replaced only after every entry has passed.
    ActionList result;
    for (size_t i = 0; i < j.size(); ++i) {
        // The path locates errors: a bad target in the third entry is reported with "[2]" and
        // "target" at its end. Each push needs its pop before the next entry.
        ctx.path.push_back("[" + std::to_string(i) + "]");
        const nlohmann::json& e = j[i];
        // The lines below index these keys without checking again, so they depend on Fail not
        // returning.
        if (!e.is_object() || !e.contains("target") || !e.contains("component") || !e.contains("method"))
            ctx.Fail("expected {\"target\": path, \"component\": type, \"method\": name}");
        if (!e["component"].is_string() || !e["method"].is_string())
            ctx.Fail("component and method must be strings");
        ActionEntry entry;
        entry.component = e["component"].get<std::string>();
        entry.method = e["method"].get<std::string>();
        ctx.path.push_back("target");
        Object* target = Internal::ResolveObjectReference(e["target"], ctx);
        ctx.path.pop_back();
        entry.target.Reset(Internal::FindOn<GameObject>(target));
        // Refusing unknown names here surfaces a typo at load, where Invoke would just skip it.
        // With Open and Close registered, the message ends in "(actions: Close, Open)".
        if (!ComponentRegistry::FindAction(entry.component, entry.method)) {
            std::string known;
            for (const std::string& m : ComponentRegistry::ActionsOf(entry.component))
                known += (known.empty() ? "" : ", ") + m;
            ctx.Fail("'" + entry.component + "." + entry.method + "' is not an action content may call" +
                     (known.empty() ? std::string() : " (actions: " + known + ")"));
        }
        // Uses the same name match as Invoke, so an accepted entry has a component to call at load
        // time.
        bool found = false;
        for (const auto& c : entry.target->components()) {
            const Internal::ComponentType* type = Internal::FindComponentType(typeid(*c));
            if (type && type->name == entry.component) found = true;
        }
        if (!found) ctx.Fail("the target object has no " + entry.component);
        result.entries.push_back(std::move(entry));
        ctx.path.pop_back();
    }
    v = std::move(result);
}

nlohmann::json FieldTraits<ActionList>::Write(const ActionList& v, WriteContext& ctx)
{
    // Starting from an explicit array makes an empty list write as [], which Read accepts; a
    // default json value would be null, which it rejects.
    nlohmann::json a = nlohmann::json::array();
    for (const ActionEntry& e : v.entries)
        a.push_back({{"target", Internal::WriteObjectReference(e.target.Get(), ctx)},
                     {"component", e.component},
                     {"method", e.method}});
    return a;
}

// Only the target refers to an object; component and method are names and hold for any copy.
void FieldTraits<ActionList>::Remap(ActionList& v, const RemapTable& table)
{
    for (ActionEntry& e : v.entries)
        FieldTraits<Ref<GameObject>>::Remap(e.target, table);
}

} // namespace Engine
