// sudsfire-content: checks and describes the game's content.
#include "app/BuildList.h"
#include "app/LinkCheck.h"
#include "app/StageCheck.h"
#include "app/StageShot.h"
#include "app/TapCensus.h"
#include "core/save/SaveTool.h"
#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/FieldVisitor.h"
#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "game/enemies/EnemyTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Prints to stdout and returns 2, so a caller can end with it for a bad command line; main ignores
// the value for --help and returns 0. The text is a printf format, which is why a percent sign in
// it has to be doubled.
int Usage()
{
    std::printf(
        "usage: sudsfire-content validate [FOLDER]   load every asset and prefab below FOLDER (default: the\n"
        "                                            content folder; for it also the scenes and the assets\n"
        "                                            the code names); exit 1 on any error\n"
        "       sudsfire-content describe PREFAB     list a prefab's objects with their transforms,\n"
        "                                            nested prefabs and overrides, components and fields\n"
        "       sudsfire-content save dump FILE      print a save file as JSON; exit 1 if it is damaged\n"
        "       sudsfire-content save new FILE       write a fresh default save\n"
        "       sudsfire-content enemy build MODEL OUT  build an enemy prefab from a humanoid model\n"
        "       sudsfire-content enemy bones MODEL   print the bones the enemy builder maps\n"
        "       sudsfire-content shot LEVEL [STAGE] OUT.png [--view VIEW]...\n"
        "                                            render a stage (default 1) of a level as PNG\n"
        "                                            (needs a display: xvfb-run); VIEW: start (what the\n"
        "                                            player sees there), reach (tinted where a tap hits\n"
        "                                            each enemy, red where it shows but no tap does),\n"
        "                                            path (from above: the travel, the body's width, the\n"
        "                                            control points) or travel (six pictures along the\n"
        "                                            way to the next stage); repeat LEVEL [STAGE] OUT.png\n"
        "                                            [--view VIEW] for more pictures in one run\n"
        "       sudsfire-content census [-v] [--screen=WxH@DPI] [LEVEL|A-B...]  tap every stage of the\n"
        "                                            levels (default: all) on and round its enemies and count\n"
        "                                            where the shots end; exit 1 below 98%% (-v lists the\n"
        "                                            misses; --screen taps on that screen, default 540x960@160)\n"
        "       sudsfire-content check [-v] [LEVEL|A-B...]  play every stage of the levels\n"
        "                                            (default: all) and check that each enemy shows and\n"
        "                                            some tap hits it, runners can be shot in time, the\n"
        "                                            travel keeps clear of the scenery, the next stage's\n"
        "                                            enemies cannot be shot early and no setting\n"
        "                                            contradicts another; one line per finding, exit 1\n"
        "                                            on any (docs/LEVELS.md; -v: each runner's time open\n"
        "                                            to a tap)\n");
    return 2;
}

/// "prefabs/enemy" for FOLDER/prefabs/enemy.json.
std::string AssetName(const fs::path& root, const fs::path& file)
{
    // generic_string gives forward slashes on every platform, which Validate relies on when it
    // cuts the kind off at the first '/'. replace_extension() drops the last extension only, so
    // "a.b.json" becomes "a.b".
    fs::path rel = fs::relative(file, root);
    rel.replace_extension();
    return rel.generic_string();
}

/// The content folder that `folder` is, or lies in: the nearest one upwards that holds databases/.
fs::path ContentRootOf(const fs::path& folder)
{
    std::error_code ec;
    // For an existing folder the canonical path is absolute, so parent_path can climb above a
    // relative argument such as ".". Errors go to ec instead of throwing.
    for (fs::path dir = fs::weakly_canonical(folder, ec);; dir = dir.parent_path()) {
        if (fs::is_directory(dir / "databases", ec)) return dir;
        // The file system's root is its own parent; without this test the loop would not end.
        if (dir == dir.parent_path()) break;
    }
    // No databases/ on the way up: the folder counts as its own root, and names are taken relative
    // to it.
    return folder;
}

/// Loads every file below `folder` by its kind. When `folder` is the whole content folder it also loads the
/// build list's scene prefabs and every asset the code names, which no file walk finds missing.
int Validate(const fs::path& folder)
{
    if (!fs::is_directory(folder)) {
        std::fprintf(stderr, "validate: '%s' is not a folder\n", folder.string().c_str());
        return 1;
    }
    const fs::path root = ContentRootOf(folder);
    // Only a whole content folder holds what the game loads; a loose folder of files is checked on its own.
    const bool whole =
        fs::is_directory(root / "databases") && fs::weakly_canonical(folder) == fs::weakly_canonical(root);
    // Has to come before the first load: AssetName builds names relative to this root, and Assets
    // turns them back into files.
    Assets::SetRoot(root);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    // checked counts loads that were tried, failed ones included. syntaxOnly counts readable files
    // that no loader claims. A file with broken JSON or an unknown $type is in neither, so the
    // numbers need not add up to the file count.
    int errors = 0, checked = 0, syntaxOnly = 0;
    std::set<std::string>
        reported; // a file that fails in the walk and again as a required asset is one error
    auto report = [&](const std::string& error) {
        // The same fault found again as an asset the code names adds only that note: it is printed once.
        std::string fault = error.substr(0, error.find(" (the code loads this "));
        // Without the note find gives npos and the whole message is the key. The check comes
        // before the print and the count, so a repeat changes neither.
        if (!reported.insert(fault).second) return;
        std::fprintf(stderr, "%s\n", error.c_str());
        ++errors;
    };
    // Every prefab's layers are named in the physics settings: when those do not load, each prefab would
    // report an unknown layer, and the one file at fault would be lost among them.
    if (fs::exists(root / "physics.json")) {
        std::optional<ContentError> physics;
        {
            LogCapture capture(false);
            physics = Physics::LoadSettings();
        }
        if (physics) {
            report(physics->ToString());
            std::fprintf(stderr, "validate: every prefab's layer names come from %s; mend it first\n",
                         (root / "physics.json").string().c_str());
            std::printf("validate: stopped at the physics settings, 1 error\n");
            return 1;
        }
    }
    {
        // Errors logged while loading (by loaders that log) count too, and are printed with the others.
        LogCapture capture(false);
        for (const fs::path& file : files) {
            std::string name = AssetName(root, file);
            // The first folder names the kind. A file right in the root has no slash, so its whole
            // name is the kind: "physics" for physics.json.
            std::string kind = name.substr(0, name.find('/'));
            std::string error;
            auto json = Assets::ReadJson(name + ".json");
            if (!json) {
                error = json.error().ToString();
            } else if (kind == "prefabs") {
                auto r = Assets::LoadPrefab(name);
                if (!r) error = r.error().ToString();
                ++checked;
            } else if (json.value().is_object() && json.value().contains("$type")) {
                // A $type that is not a string is looked up as an empty name; get<std::string>
                // would throw on it.
                std::string type =
                    json.value()["$type"].is_string() ? json.value()["$type"].get<std::string>() : "";
                // The $type decides before the folder does: a file that carries one is not tried
                // with the folder's validator, even when the type is unknown.
                if (auto* validator = Internal::FindDataAssetValidator(type)) {
                    error = (*validator)(name);
                    ++checked;
                } else {
                    error = file.string() + ": $type: unknown data asset type '" + type + "'";
                }
            } else if (auto* validator = Internal::FindFolderValidator(kind)) {
                error = (*validator)(name);
                ++checked;
            } else {
                ++syntaxOnly;
            }
            if (!error.empty()) report(error);
        }
        // Runs after the walk, while the capture still exists. Going through report keeps an error
        // that was both logged and returned from counting twice when the texts match.
        for (const auto& e : capture.entries())
            if (e.level == LogLevel::Error) report(e.message);
    }
    std::string required;
    if (whole) {
        std::vector<std::string> scenes = Lumora::Sudsfire::SceneContent();
        // These checks come after the file walk, so a fault met there is already in reported and
        // is not counted again.
        for (const ContentError& e : CheckContent(scenes))
            report(e.ToString());
        required = ", " + std::to_string(scenes.size()) + " scene prefabs and " +
                   std::to_string(RequiredAssets().size()) + " assets the code names";
    }
    std::printf("validate: %zu files, %d loaded, %d checked for syntax only%s, %d errors\n", files.size(),
                checked, syntaxOnly, required.c_str(), errors);
    return errors == 0 ? 0 : 1;
}

/// Colours as a designer writes them: "#rrggbb", or "#rrggbbaa" when not opaque.
nlohmann::json ColourText(const nlohmann::json& rgba)
{
    // A value that is not an array of at least three comes back unchanged, so describe shows it as
    // stored.
    if (!rgba.is_array() || rgba.size() < 3) return rgba;
    auto byte = [](const nlohmann::json& v) {
        float f = v.is_number() ? v.get<float>() : 0.0f;
        // Clamping first keeps the result within two hex digits; 0.5 gives 127.5, rounds to 128
        // and prints as 80.
        return static_cast<unsigned>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
    };
    char text[16];
    unsigned a = rgba.size() > 3 ? byte(rgba[3]) : 255;
    // Compared after rounding, so an alpha of 0.999 (254.7, rounded to 255) counts as opaque and
    // is left out.
    if (a == 255)
        std::snprintf(text, sizeof(text), "#%02x%02x%02x", byte(rgba[0]), byte(rgba[1]), byte(rgba[2]));
    else
        std::snprintf(text, sizeof(text), "#%02x%02x%02x%02x", byte(rgba[0]), byte(rgba[1]), byte(rgba[2]),
                      a);
    return text;
}

/// JSON on one line with a space after each comma and colon, as content is written by hand.
std::string Compact(const nlohmann::json& j)
{
    // The text being empty marks the first element, which works because each element adds at least
    // one character. An empty array gives [] and an empty object {}.
    std::string text;
    if (j.is_array()) {
        for (const auto& e : j)
            text += (text.empty() ? "" : ", ") + Compact(e);
        return "[" + text + "]";
    }
    if (j.is_object()) {
        // Keys go through dump as well, so quotes and control characters in them are escaped.
        // {"a":[1,2]} comes out as {"a": [1, 2]}.
        for (auto it = j.begin(); it != j.end(); ++it)
            text += (text.empty() ? "" : ", ") + nlohmann::json(it.key()).dump() + ": " + Compact(it.value());
        return "{" + text + "}";
    }
    return j.dump();
}

// Takes the value by copy because tidying and colour conversion change it in place. The type names
// must match those DescribeVisitor gives the fields; with another spelling a colour would print as
// plain numbers.
std::string ValueText(nlohmann::json value, const std::string& type)
{
    Prefab::TidyNumbers(value);
    if (type == "Color") value = ColourText(value);
    if (type == "list of Color" && value.is_array())
        for (auto& v : value)
            v = ColourText(v);
    return Compact(value);
}

/// A nested instance above (or at) the object being described, with what it overrides.
struct Enclosing
{
    const GameObject* instance;
    nlohmann::json overrides;
};

// Prints one object and then its children, depth first. instances works as a stack shared by the
// whole recursion, outermost instance first; each call takes off what it put on, so siblings do
// not see each other's overrides.
void DescribeObject(const GameObject& go, int depth, std::vector<Enclosing>& instances)
{
    std::string indent(depth * 2, ' ');
    std::string layer = LayerMask::LayerToName(go.layer());
    GameObject* source = Prefab::SourceOf(go);
    std::string instanceOf = source ? "  (instance of " + Assets::NameOf(source) + ")" : "";
    std::printf("%s%s%s%s  [layer %d%s%s, tag %s]\n", indent.c_str(), go.name.c_str(),
                go.activeSelf() ? "" : " (inactive)", instanceOf.c_str(), go.layer(),
                layer.empty() ? "" : " ", layer.c_str(), go.tag.c_str());
    WriteContext ctx;
    // Writes an object reference as text: the path from the root for a target in the same tree,
    // "@name" for one in another prefab, null when there is no target or no name. A component
    // reference shows the path of the object it sits on. The lambda holds go by reference, so ctx
    // must not outlive this call.
    ctx.pathOf = [&go](const Object* o) -> nlohmann::json {
        const GameObject* target = dynamic_cast<const GameObject*>(o);
        if (!target) {
            if (auto* c = dynamic_cast<const Component*>(o)) target = c->gameObject();
        }
        if (!target) return nullptr;
        if (target->transform()->root() != go.transform()->root()) {
            std::string prefab = Assets::NameOf(target);
            return prefab.empty() ? nlohmann::json() : nlohmann::json("@" + prefab);
        }
        return target->transform()->GetPath(go.transform()->root());
    };
    const Transform* t = go.transform();
    nlohmann::json position = FieldTraits<Vector3>::Write(t->localPosition(), ctx);
    nlohmann::json rotation = FieldTraits<Quaternion>::Write(t->localRotation(), ctx);
    // Rounds to three decimals. Adding 0.0f turns a negative zero into 0: -0.0001 rounds to -0,
    // which would print with its sign.
    for (auto& a : rotation)
        a = std::round(a.get<float>() * 1000.0f) / 1000.0f + 0.0f;
    nlohmann::json scale = FieldTraits<Vector3>::Write(t->localScale(), ctx);
    Prefab::TidyNumbers(position);
    Prefab::TidyNumbers(rotation);
    Prefab::TidyNumbers(scale);
    std::printf("%s  position %s  rotation %s  scale %s\n", indent.c_str(), Compact(position).c_str(),
                Compact(rotation).c_str(), Compact(scale).c_str());
    if (source) {
        // Pushed before the components are listed, because an instance's overrides can name
        // components on the instance object itself.
        instances.push_back({&go, Prefab::OverridesOf(go)});
        const nlohmann::json& o = instances.back().overrides;
        std::printf("%s  overrides: %s\n", indent.c_str(), o.empty() ? "none" : Compact(o).c_str());
    }

    // Counted in a pass of its own, so the first of several components of one type already shows
    // as #0. Types that are not registered are not counted and get no index.
    std::map<std::string, int> seen, counts;
    for (const auto& c : go.components()) {
        if (const auto* type = Internal::FindComponentType(typeid(*c))) ++counts[type->name];
    }
    for (const auto& c : go.components()) {
        // The pose is on the line above; the instance marker is the "(instance of ...)" note.
        if (typeid(*c) == typeid(Transform) || typeid(*c) == typeid(PrefabInstance)) continue;
        const Internal::ComponentType* type = Internal::FindComponentType(typeid(*c));
        std::string typeName = type ? type->name : Internal::DemangledName(typeid(*c));
        int index = seen[typeName]++;
        // A repeated type shows the index an override names it by.
        std::string shown = counts[typeName] > 1 ? typeName + "#" + std::to_string(index) : typeName;
        std::printf("%s  - %s\n", indent.c_str(), shown.c_str());
        // The override keys that would name this component, one per enclosing instance.
        std::vector<const nlohmann::json*> overridden;
        for (const Enclosing& e : instances) {
            std::string rel = go.transform()->GetPath(e.instance->transform());
            // Builds the key from the path below the instance, the type and, when the type
            // repeats, the index. The second T on Body/Head gives "Body/Head/T#1"; on the instance
            // object itself the path is empty and the key is "T#1".
            std::string key = (rel.empty() ? "" : rel + "/") + typeName +
                              (counts[typeName] > 1 ? "#" + std::to_string(index) : "");
            auto it = e.overrides.find(key);
            if (it != e.overrides.end()) overridden.push_back(&*it);
        }
        // Fields runs twice: once for names, types and groups, once for the values. The two are
        // joined by field name, so both visitors must use the same names.
        DescribeVisitor describe;
        c->Fields(describe);
        JsonWriteVisitor values(ctx);
        c->Fields(values);
        std::string group;
        for (const auto& f : describe.entries) {
            if (f.group != group && !f.group.empty())
                std::printf("%s      [%s]\n", indent.c_str(), f.group.c_str());
            // Set for ungrouped fields too, so a group that resumes after one gets its heading
            // again.
            group = f.group;
            std::string extra = f.showIf.empty() ? "" : "  (shown if " + f.showIf + ")";
            for (const nlohmann::json* o : overridden)
                if (o->contains(f.name)) extra += "  (overridden)";
            std::printf("%s      %s: %s = %s%s\n", indent.c_str(), f.name.c_str(), f.type.c_str(),
                        ValueText(values.result[f.name], f.type).c_str(), extra.c_str());
        }
    }
    // The children come before the pop, because overrides of this instance can reach components
    // further down.
    for (const Transform* child : go.transform()->children())
        DescribeObject(*child->gameObject(), depth + 1, instances);
    if (source) instances.pop_back();
}

int Describe(const std::string& asset)
{
    std::string name = asset;
    if (name.size() > 5 && name.substr(name.size() - 5) == ".json") name.resize(name.size() - 5);
    // "enemy" for "prefabs/enemy", when there is no other asset of that name.
    std::error_code ec;
    // An asset that exists under the name as typed wins. The error_code overloads count a failed
    // lookup as missing instead of throwing.
    if (name.rfind("prefabs/", 0) != 0 && !fs::exists(Assets::PathOf(name + ".json"), ec) &&
        fs::exists(Assets::PathOf("prefabs/" + name + ".json"), ec))
        name = "prefabs/" + name;
    if (name.rfind("prefabs/", 0) != 0) {
        // A missing or broken file gets the reader's own error; a readable one is told what it is
        // instead, by its $type or else by its folder.
        auto json = Assets::ReadJson(name + ".json");
        if (!json) {
            std::fprintf(stderr, "%s\n", json.error().ToString().c_str());
            return 1;
        }
        std::string kind =
            json.value().is_object() && json.value().contains("$type") && json.value()["$type"].is_string()
                ? "a " + json.value()["$type"].get<std::string>() + " data asset"
                : "a file in " + name.substr(0, name.find('/')) + "/";
        std::fprintf(stderr,
                     "describe: '%s' is not a prefab (it is %s); describe lists prefabs, which live in %s\n",
                     name.c_str(), kind.c_str(), Assets::PathOf("prefabs").string().c_str());
        return 1;
    }
    auto r = Assets::LoadPrefab(name);
    if (!r) {
        std::fprintf(stderr, "%s\n", r.error().ToString().c_str());
        return 1;
    }
    std::vector<Enclosing> instances;
    DescribeObject(*r.value(), 0, instances);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help counts only as the sole argument and exits 0; an empty command line prints the same
    // text and exits 2.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        Usage();
        return 0;
    }
    if (args.empty()) return Usage();
    if (!Lumora::Sudsfire::CheckComponentsRegistered()) return 1;
    Log::SetVerbose(false);
    // Comes before the commands, since prefabs name their layers and describe prints those names.
    Physics::RegisterLayerNames();
    int code = 2;
    if (args[0] == "validate")
        code = Validate(args.size() > 1 ? fs::path(args[1]) : Assets::root());
    else if (args[0] == "describe" && args.size() == 2)
        code = Describe(args[1]);
    else if (args[0] == "enemy")
        code = Lumora::Sudsfire::RunEnemyTool(std::vector<std::string>(args.begin() + 1, args.end()));
    else if (args[0] == "shot")
        code = Lumora::Sudsfire::RunStageShot(std::vector<std::string>(args.begin() + 1, args.end()));
    else if (args[0] == "check")
        code = Lumora::Sudsfire::RunStageCheck(std::vector<std::string>(args.begin() + 1, args.end()));
    else if (args[0] == "census")
        code = Lumora::Sudsfire::RunTapCensus(std::vector<std::string>(args.begin() + 1, args.end()));
    else if (args[0] == "save")
        return Lumora::RunSaveTool(std::vector<std::string>(args.begin() + 1, args.end()));
    else
        return Usage();
    // Reached by the commands that may load content; save and a wrong command return earlier and
    // skip it. Assets are unloaded before the application is reset.
    Assets::UnloadAll();
    Application::Reset();
    return code;
}
