// sudsfire-content: checks and describes the game's content.
#include "app/LinkCheck.h"
#include "core/save/SaveTool.h"
#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/FieldVisitor.h"
#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace Engine;
namespace fs = std::filesystem;

namespace {

int Usage()
{
    std::printf("usage: sudsfire-content validate [FOLDER]   load every asset and prefab; exit 1 on any error\n"
                "       sudsfire-content describe PREFAB     list a prefab's objects, components and fields\n"
                "       sudsfire-content save dump FILE      print a save file as JSON; exit 1 if it is damaged\n"
                "       sudsfire-content save new FILE       write a fresh default save\n");
    return 2;
}

/// "prefabs/enemy" for FOLDER/prefabs/enemy.json.
std::string AssetName(const fs::path& root, const fs::path& file)
{
    fs::path rel = fs::relative(file, root);
    rel.replace_extension();
    return rel.generic_string();
}

int Validate(const fs::path& root)
{
    if (!fs::is_directory(root)) {
        std::fprintf(stderr, "validate: '%s' is not a folder\n", root.string().c_str());
        return 1;
    }
    Assets::SetRoot(root);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());

    int errors = 0, checked = 0, syntaxOnly = 0;
    // Errors logged while loading (by loaders that log) count too.
    LogCapture capture(true);
    for (const fs::path& file : files) {
        std::string name = AssetName(root, file);
        std::string folder = name.substr(0, name.find('/'));
        std::string error;
        auto json = Assets::ReadJson(name + ".json");
        if (!json) {
            error = json.error().ToString();
        } else if (folder == "prefabs") {
            auto r = Assets::LoadPrefab(name);
            if (!r) error = r.error().ToString();
            ++checked;
        } else if (json.value().is_object() && json.value().contains("$type")) {
            std::string type = json.value()["$type"].is_string() ? json.value()["$type"].get<std::string>() : "";
            if (auto* validator = Internal::FindDataAssetValidator(type)) {
                error = (*validator)(name);
                ++checked;
            } else {
                error = file.string() + ": $type: unknown data asset type '" + type + "'";
            }
        } else if (auto* validator = Internal::FindFolderValidator(folder)) {
            error = (*validator)(name);
            ++checked;
        } else {
            ++syntaxOnly;
        }
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ++errors;
        }
    }
    for (const auto& e : capture.entries())
        if (e.level == LogLevel::Error) ++errors;
    std::printf("validate: %zu files, %d loaded, %d checked for syntax only, %d errors\n", files.size(), checked,
                syntaxOnly, errors);
    return errors == 0 ? 0 : 1;
}

void DescribeObject(const GameObject& go, int depth)
{
    std::string indent(depth * 2, ' ');
    std::string layer = LayerMask::LayerToName(go.layer());
    std::printf("%s%s%s  [layer %d%s%s, tag %s]\n", indent.c_str(), go.name.c_str(), go.activeSelf() ? "" : " (inactive)",
                go.layer(), layer.empty() ? "" : " ", layer.c_str(), go.tag.c_str());
    WriteContext ctx;
    ctx.pathOf = [&go](const Object* o) -> nlohmann::json {
        const GameObject* target = dynamic_cast<const GameObject*>(o);
        if (!target) {
            if (auto* c = dynamic_cast<const Component*>(o)) target = c->gameObject();
        }
        return target ? nlohmann::json(target->transform()->GetPath(go.transform()->root())) : nlohmann::json();
    };
    for (const auto& c : go.components()) {
        const Internal::ComponentType* type = Internal::FindComponentType(typeid(*c));
        std::printf("%s  - %s\n", indent.c_str(), type ? type->name.c_str() : Internal::DemangledName(typeid(*c)).c_str());
        DescribeVisitor describe;
        c->Fields(describe);
        JsonWriteVisitor values(ctx);
        c->Fields(values);
        std::string group;
        for (const auto& f : describe.entries) {
            if (f.group != group && !f.group.empty()) std::printf("%s      [%s]\n", indent.c_str(), f.group.c_str());
            group = f.group;
            std::string extra = f.showIf.empty() ? "" : "  (shown if " + f.showIf + ")";
            std::printf("%s      %s: %s = %s%s\n", indent.c_str(), f.name.c_str(), f.type.c_str(),
                        values.result[f.name].dump().c_str(), extra.c_str());
        }
    }
    for (const Transform* child : go.transform()->children()) DescribeObject(*child->gameObject(), depth + 1);
}

int Describe(const std::string& prefab)
{
    std::string name = prefab;
    if (name.size() > 5 && name.substr(name.size() - 5) == ".json") name.resize(name.size() - 5);
    auto r = Assets::LoadPrefab(name);
    if (!r) {
        std::fprintf(stderr, "%s\n", r.error().ToString().c_str());
        return 1;
    }
    DescribeObject(*r.value(), 0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        Usage();
        return 0;
    }
    if (args.empty()) return Usage();
    if (!Sudsfire::CheckComponentsRegistered()) return 1;
    Log::SetVerbose(false);
    int code = 2;
    if (args[0] == "validate")
        code = Validate(args.size() > 1 ? fs::path(args[1]) : Assets::root());
    else if (args[0] == "describe" && args.size() == 2)
        code = Describe(args[1]);
    else if (args[0] == "save")
        return Lumora::RunSaveTool(std::vector<std::string>(args.begin() + 1, args.end()));
    else
        return Usage();
    Assets::UnloadAll();
    Application::Reset();
    return code;
}
