/*
 * Finds the content folder, reads JSON from it and caches what is loaded in one shared state.
 * Ordinary assets are stored type-erased under type and name and come from a registered loader;
 * prefabs have their own map and are built into the template scene. A lookup tries the cache
 * first, and only successful loads are stored, so a failed one is tried again on the next request.
 * Callers receive raw pointers, which stay owned here or by the scene and must not be used after
 * an unload.
 */
#include "engine/content/Assets.h"

#include "engine/content/Prefab.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace Engine {

namespace {
struct Stored
{
    // The shared_ptr<void> remembers the deleter of the type it was made from, so clearing the map
    // destroys each asset correctly without knowing its type.
    std::shared_ptr<void> asset;
};

struct AssetState
{
    std::filesystem::path root;
    std::map<std::type_index, Assets::ErasedLoader> loaders;
    // JSON loaders of registered data asset types, for lookups that only know the type at run time.
    std::map<std::type_index, Assets::ErasedLoader> dataAssetLoaders;
    // The type is part of the key, so assets of different types can share a name.
    std::map<std::pair<std::type_index, std::string>, Stored> assets;
    std::map<std::string, Ref<GameObject>> prefabs;
    std::vector<std::string> loadingPrefabs; // for cycle detection
};

AssetState& A()
{
    // Built on first call, so code that registers loaders during static initialization of another
    // source file finds it ready.
    static AssetState state;
    return state;
}

std::filesystem::path FindContentRoot()
{
    // The variable is taken as it stands, without checking that the folder exists.
    if (const char* env = std::getenv("SUDSFIRE_CONTENT_DIR")) return env;
    std::vector<std::filesystem::path> starts{std::filesystem::current_path()};
    char exe[4096];
    // readlink does not terminate the string; the byte held back here leaves room for the zero
    // written below.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n > 0) {
        exe[n] = 0;
        starts.push_back(std::filesystem::path(exe).parent_path());
    }
    for (auto dir : starts) {
        // Looks in the start folder and up to seven parents, stopping at the file system root,
        // which is its own parent. The "databases" subfolder must exist, so an unrelated folder
        // named "content" is passed over.
        for (int i = 0; i < 8 && !dir.empty(); ++i) {
            std::error_code ec;
            if (std::filesystem::is_directory(dir / "content" / "databases", ec)) return dir / "content";
            if (dir == dir.parent_path()) break;
            dir = dir.parent_path();
        }
    }
    return std::filesystem::current_path() / "content";
}
} // namespace

namespace Internal {
void* FindAssetErased(std::type_index type, const std::string& name, std::string& error)
{
    if (type == typeid(GameObject)) {
        auto r = Assets::LoadPrefab(name);
        if (!r) {
            error = r.error().ToString();
            return nullptr;
        }
        return r.value();
    }
    // There is no compile-time type here to make a fallback from, so an unregistered type relies
    // on dataAssetLoaders.
    auto r = Assets::LoadErased(type, name, nullptr);
    if (!r) {
        error = r.error().ToString();
        return nullptr;
    }
    return r.value();
}

std::string AssetNameErased(std::type_index type, const void* asset)
{
    if (type == typeid(GameObject)) {
        for (const auto& [name, ref] : A().prefabs)
            if (ref.Get() == asset) return name;
        return {};
    }
    for (const auto& [key, stored] : A().assets)
        if (key.first == type && stored.asset.get() == asset) return key.second;
    return {};
}
} // namespace Internal

void Assets::SetRoot(std::filesystem::path root)
{
    A().root = std::move(root);
}

const std::filesystem::path& Assets::root()
{
    // The search runs on first use unless SetRoot came before. A later SetRoot leaves cached
    // assets in place.
    if (A().root.empty()) A().root = FindContentRoot();
    return A().root;
}

std::filesystem::path Assets::PathOf(std::string_view relative)
{
    return root() / std::string(relative);
}

Result<nlohmann::json> Assets::ReadJson(std::string_view relativePath)
{
    std::filesystem::path path = PathOf(relativePath);
    std::ifstream in(path, std::ios::binary);
    if (!in) return ContentError{path.string(), "", "file not found"};
    std::stringstream text;
    text << in.rdbuf();
    // The last two arguments turn exceptions off and allow comments in the JSON.
    nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false, true);
    if (json.is_discarded()) {
        // Parse again with exceptions to get the position of the error.
        try {
            nlohmann::json again = nlohmann::json::parse(text.str(), nullptr, true, true);
            (void)again;
        } catch (const nlohmann::json::exception& e) {
            return ContentError{path.string(), "", std::string("invalid JSON: ") + e.what()};
        }
        return ContentError{path.string(), "", "invalid JSON"};
    }
    return json;
}

void Assets::RegisterErased(std::type_index type, ErasedLoader loader)
{
    A().loaders[type] = std::move(loader);
}

void Assets::RegisterDataAssetErased(std::type_index type, ErasedLoader loader)
{
    A().dataAssetLoaders[type] = std::move(loader);
}

Result<void*> Assets::LoadErased(std::type_index type, const std::string& name, const ErasedLoader* fallback)
{
    auto& s = A();
    auto key = std::make_pair(type, name);
    auto it = s.assets.find(key);
    if (it != s.assets.end()) return it->second.asset.get();
    const ErasedLoader* loader = nullptr;
    auto li = s.loaders.find(type);
    if (li != s.loaders.end()) {
        loader = &li->second;
    } else if (fallback) {
        loader = fallback;
    } else if (auto di = s.dataAssetLoaders.find(type); di != s.dataAssetLoaders.end()) {
        loader = &di->second;
    }
    if (!loader || !*loader) {
        return ContentError{name, "", "no loader is registered for this kind of asset"};
    }
    auto r = (*loader)(name);
    if (!r) return r.error();
    void* raw = r.value().get();
    // The entry is written only after the loader has returned, so a loader may itself load other
    // assets. The raw pointer was taken beforehand because the move empties the result.
    s.assets[key] = {std::move(r.value())};
    return raw;
}

void* Assets::AddErased(std::type_index type, std::string name, std::shared_ptr<void> asset)
{
    void* raw = asset.get();
    // Replacing an entry drops this cache's hold on the former asset, so pointers handed out for
    // it must no longer be relied on.
    A().assets[{type, std::move(name)}] = {std::move(asset)};
    return raw;
}

Result<GameObject*> Assets::LoadPrefab(std::string_view nameView)
{
    auto& s = A();
    std::string name(nameView);
    auto it = s.prefabs.find(name);
    // A cached Ref that tests false no longer leads to an object, and the prefab is then built
    // again.
    if (it != s.prefabs.end() && it->second) return it->second.Get();
    // The names in this list are still being built further up the call chain. If a needs b and b
    // needs a, the list holds a and b when a is requested again, and the message ends in "a -> b
    // -> a".
    for (const std::string& loading : s.loadingPrefabs) {
        if (loading == name) {
            std::string chain;
            for (const std::string& l : s.loadingPrefabs)
                chain += l + " -> ";
            return ContentError{PathOf(name + ".json").string(), "",
                                "prefab reference cycle: " + chain + name};
        }
    }
    auto json = ReadJson(name + ".json");
    if (!json) return json.error();
    s.loadingPrefabs.push_back(name);
    auto built =
        Prefab::Build(json.value(), SceneManager::templateScene(), nullptr, PathOf(name + ".json").string());
    // Popped before the result is checked, so a failed build does not make the next attempt look
    // like a cycle.
    s.loadingPrefabs.pop_back();
    if (!built) return built.error();
    s.prefabs[name] = Ref<GameObject>(built.value());
    return built.value();
}

GameObject* Assets::GetPrefab(std::string_view name)
{
    auto r = LoadPrefab(name);
    if (!r) {
        Log::Error(r.error().ToString());
        return nullptr;
    }
    return r.value();
}

namespace {
// A reset destroys the prefab templates, which data assets point at: a new run loads its content afresh.
const bool RESET_REGISTERED = (Application::AddResetHook("Assets", 50, [] { Assets::UnloadAll(); }), true);
} // namespace

void Assets::UnloadAll()
{
    auto& s = A();
    // Data assets go first because they may point at the templates destroyed next. Loaders and the
    // root are kept, so content can be loaded again afterwards.
    s.assets.clear();
    for (auto& [name, ref] : s.prefabs)
        if (ref) Object::DestroyImmediate(ref.Get());
    s.prefabs.clear();
    s.loadingPrefabs.clear();
}

} // namespace Engine
