#include "engine/content/Assets.h"

#include "engine/content/Prefab.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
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
    std::map<std::pair<std::type_index, std::string>, Stored> assets;
    std::map<std::string, Ref<GameObject>> prefabs;
    // A load that failed stays failed until UnloadAll or ForgetFailures: a broken file named from many places
    // is read once.
    std::map<std::pair<std::type_index, std::string>, ContentError> failedAssets;
    std::map<std::string, ContentError> failedPrefabs;
    // What is loading now, outermost first ("prefabs/stage", "databases/hats" ...), for loops and depth.
    std::vector<std::pair<std::type_index, std::string>> loading;
};

AssetState& A()
{
    // Built on first call, so code that registers loaders during static initialization of another
    // source file finds it ready.
    static AssetState state;
    return state;
}

// A chain of loads inside loads (a prefab naming a prefab naming ...) longer than this is a loop the names do
// not show, or content no one authors; each step costs stack.
constexpr size_t MAX_LOAD_DEPTH = 40;

/// The loop or depth error for starting to load `name`, or none.
std::optional<ContentError> LoadGuard(std::type_index type, const std::string& name, const std::string& file)
{
    auto& s = A();
    bool loop = std::find(s.loading.begin(), s.loading.end(), std::make_pair(type, name)) != s.loading.end();
    if (!loop && s.loading.size() < MAX_LOAD_DEPTH) return std::nullopt;
    std::string chain;
    for (const auto& l : s.loading)
        chain += l.second + " -> ";
    if (loop)
        return ContentError{file, "",
                            std::string(type == typeid(GameObject) ? "prefab" : "asset") + " reference cycle: " +
                                chain + name};
    return ContentError{file, "",
                        "references nest more than " + std::to_string(MAX_LOAD_DEPTH) + " assets deep: " + chain +
                            name};
}

/// Marks a name as loading for the scope.
struct Loading
{
    Loading(std::type_index type, std::string name) { A().loading.emplace_back(type, std::move(name)); }
    ~Loading() { A().loading.pop_back(); }
    Loading(const Loading&) = delete;
    Loading& operator=(const Loading&) = delete;
};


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
    return ParseJson(text.str(), path.string());
}

namespace {
/// Line and column of a byte offset, as editors count them.
std::string Where(std::string_view text, size_t offset)
{
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

/// Where the text nests arrays and objects deeper than the limit, or npos. Strings and comments are skipped,
/// so brackets inside them do not count.
size_t TooDeepAt(std::string_view text, int limit)
{
    int depth = 0;
    const size_t n = text.size();
    const char* data = text.data();
    for (size_t i = 0; i < n; ++i) {
        char c = data[i];
        if (c == '"') {
            // To the closing quote: one after an even run of backslashes.
            for (;;) {
                const void* quote = std::memchr(data + i + 1, '"', n - i - 1);
                if (!quote) return std::string_view::npos;
                i = static_cast<size_t>(static_cast<const char*>(quote) - data);
                size_t slashes = 0;
                while (slashes < i && data[i - 1 - slashes] == '\\') ++slashes;
                if (slashes % 2 == 0) break;
            }
        } else if (c == '/' && i + 1 < n && data[i + 1] == '/') {
            const void* end = std::memchr(data + i, '\n', n - i);
            i = end ? static_cast<size_t>(static_cast<const char*>(end) - data) : n;
        } else if (c == '/' && i + 1 < n && data[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}
} // namespace

Result<nlohmann::json> Assets::ParseJson(std::string_view text, const std::string& file)
{
    // The reader would stop at a NUL and take what follows for the end of the file.
    if (size_t nul = text.find('\0'); nul != std::string_view::npos)
        return ContentError{file, "", "invalid JSON: a NUL byte at " + Where(text, nul) +
                                          " (a content file holds one JSON value and nothing after it)"};
    // Everything that walks content recurses: refuse depth here, before anything walks it.
    if (size_t deep = TooDeepAt(text, MAX_JSON_DEPTH); deep != std::string_view::npos)
        return ContentError{file, "", "invalid JSON: lists and objects nest more than " +
                                          std::to_string(MAX_JSON_DEPTH) + " deep at " + Where(text, deep)};
    try {
        return nlohmann::json::parse(text, nullptr, true, true);
    } catch (const nlohmann::json::exception& e) {
        return ContentError{file, "", std::string("invalid JSON: ") + e.what()};
    }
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
    if (auto failed = s.failedAssets.find(key); failed != s.failedAssets.end()) return failed->second;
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
    if (auto guard = LoadGuard(type, name, PathOf(name).string())) return *guard;
    Result<std::shared_ptr<void>> r = ContentError{};
    {
        Loading loading(type, name);
        try {
            r = (*loader)(name);
        } catch (const nlohmann::json::exception& e) {
            // A loader that reads JSON without checking each type first: the file is still to blame.
            r = ContentError{PathOf(name).string(), "", e.what()};
        }
    }
    if (!r) {
        s.failedAssets.emplace(key, r.error());
        return r.error();
    }
    void* raw = r.value().get();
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
    if (it != s.prefabs.end() && it->second) return it->second.Get();
    if (auto failed = s.failedPrefabs.find(name); failed != s.failedPrefabs.end()) return failed->second;
    const std::string file = PathOf(name + ".json").string();
    if (auto guard = LoadGuard(typeid(GameObject), name, file)) return *guard;
    auto json = ReadJson(name + ".json");
    if (!json) {
        s.failedPrefabs.emplace(name, json.error());
        return json.error();
    }
    Result<GameObject*> built = ContentError{};
    {
        Loading loading(typeid(GameObject), name);
        built = Prefab::Build(json.value(), SceneManager::templateScene(), nullptr, file);
    }
    if (!built) {
        s.failedPrefabs.emplace(name, built.error());
        return built.error();
    }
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

void Assets::ForgetFailures()
{
    A().failedAssets.clear();
    A().failedPrefabs.clear();
}

void Assets::UnloadAll()
{
    auto& s = A();
    s.assets.clear();
    for (auto& [name, ref] : s.prefabs)
        if (ref) Object::DestroyImmediate(ref.Get());
    s.prefabs.clear();
    s.failedAssets.clear();
    s.failedPrefabs.clear();
    s.loading.clear();
}

} // namespace Engine
