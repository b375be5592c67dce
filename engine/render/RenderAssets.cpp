/*
 * Loads materials, meshes and particle effects from JSON descriptions and caches each success, so
 * a repeated request returns the cached entry without reading or building again. Materials and
 * effects are found by name under the content root, meshes by the text of their description. The
 * content loaders registered near the end go through the same getters and caches, then hand out
 * copies. Failures aren't cached, so a later request tries again.
 */
#include "engine/render/RenderAssets.h"

#include "engine/content/Assets.h"
#include "engine/content/Registry.h"
#include "engine/render/MeshBuilder.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <map>

namespace Engine {

namespace {
struct Store
{
    std::string root; // empty: the content folder of Assets
    std::map<std::string, std::shared_ptr<Material>> materials;
    std::map<std::string, std::shared_ptr<Mesh>> meshes;
    std::map<std::string, ParticleSystemSettings> effects;
};

Store& S()
{
    static Store store;
    return store;
}

// Names become part of a file path, so a dot is refused everywhere and a slash at the start:
// "sea/foam" passes, "foam.json" and "/foam" do not.
bool ValidName(const std::string& name)
{
    if (name.empty() || name.find("..") != std::string::npos) return false;
    for (char c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ' || c == '/'))
            return false;
    }
    return name[0] != '/';
}

bool ReadJson(const std::string& path, nlohmann::json& out, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The same rules as every content file (depth, nothing after the value).
    auto parsed = Assets::ParseJson(text.str(), path);
    if (!parsed) {
        error = parsed.error().ToString();
        return false;
    }
    out = std::move(parsed.value());
    return true;
}
} // namespace

void RenderAssets::SetContentRoot(const std::string& root)
{
    S().root = root;
    // Cache keys don't include the root, so entries from the old one would otherwise still be
    // returned.
    Clear();
}

const std::string& RenderAssets::contentRoot()
{
    // Static because a reference is returned; it is refilled on each call that falls back to
    // Assets, so the text follows a changed root.
    static std::string assetsRoot;
    if (!S().root.empty()) return S().root;
    assetsRoot = Assets::root().string();
    return assetsRoot;
}

std::shared_ptr<Material> RenderAssets::GetMaterial(const std::string& name, std::string& error)
{
    error.clear();
    auto it = S().materials.find(name);
    if (it != S().materials.end()) return it->second;
    if (!ValidName(name)) {
        error = "'" + name + "' is not a material name";
        return nullptr;
    }
    std::string path = contentRoot() + "/materials/" + name + ".json";
    nlohmann::json j;
    if (!ReadJson(path, j, error)) return nullptr;
    std::shared_ptr<Material> m = Material::FromDescription(j, contentRoot(), error);
    if (!m) {
        error = path + ": " + error;
        return nullptr;
    }
    if (m->name.empty()) m->name = name;
    S().materials[name] = m;
    return m;
}

std::shared_ptr<Mesh> RenderAssets::GetMesh(const nlohmann::json& description, std::string& error)
{
    error.clear();
    // By default nlohmann::json sorts object keys, so descriptions differing only in key order
    // share one mesh, while 1 and 1.0 give different keys.
    std::string key = description.dump();
    auto it = S().meshes.find(key);
    if (it != S().meshes.end()) return it->second;
    std::shared_ptr<Mesh> mesh = MeshBuilder::FromDescription(description, error);
    if (mesh) {
        mesh->description = key;
        S().meshes[key] = mesh;
    }
    return mesh;
}

bool RenderAssets::GetEffect(const std::string& name, ParticleSystemSettings& out, std::string& error)
{
    error.clear();
    auto it = S().effects.find(name);
    if (it != S().effects.end()) {
        // The caller gets its own copy to edit, though the material pointer in it is still shared
        // with the cache.
        out = it->second;
        return true;
    }
    if (!ValidName(name)) {
        error = "'" + name + "' is not an effect name";
        return false;
    }
    std::string path = contentRoot() + "/effects/" + name + ".json";
    nlohmann::json j;
    if (!ReadJson(path, j, error)) return false;
    // Parsed into a local so that a failed load leaves the caller's settings untouched.
    ParticleSystemSettings settings;
    if (!settings.FromDescription(j, contentRoot(), error)) {
        error = path + ": " + error;
        return false;
    }
    settings.name = name;
    S().effects[name] = settings;
    out = settings;
    return true;
}

namespace {
// `sudsfire-content validate` checks content/materials and content/effects through these loaders.
std::string StripFolder(const std::string& name, const char* folder)
{
    std::string prefix = std::string(folder) + "/";
    return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
}

ContentError AsContentError(const std::string& error)
{
    // Splits at the first colon and space: "a.json: cannot open" becomes "a.json" and "cannot
    // open". Text without them is passed on whole as the message.
    size_t colon = error.find(": ");
    if (colon == std::string::npos) return ContentError{"", "", error};
    return ContentError{error.substr(0, colon), "", error.substr(colon + 2)};
}

const bool LOADERS_REGISTERED = [] {
    Assets::RegisterLoader<Material>([](const std::string& name) -> Result<std::unique_ptr<Material>> {
        std::string error;
        std::shared_ptr<Material> m = RenderAssets::GetMaterial(StripFolder(name, "materials"), error);
        if (!m) return AsContentError(error);
        // The loader must give sole ownership while the cache shares its object, hence the copy.
        return std::make_unique<Material>(*m);
    });
    Assets::RegisterLoader<ParticleSystemSettings>(
        [](const std::string& name) -> Result<std::unique_ptr<ParticleSystemSettings>> {
            std::string error;
            auto s = std::make_unique<ParticleSystemSettings>();
            if (!RenderAssets::GetEffect(StripFolder(name, "effects"), *s, error))
                return AsContentError(error);
            return s;
        });
    return true;
}();
} // namespace

REGISTER_CONTENT_FOLDER("materials", Material);
REGISTER_CONTENT_FOLDER("effects", ParticleSystemSettings);

void RenderAssets::Clear()
{
    // Objects that callers still hold live on through their shared_ptr, but the next request
    // builds a new object, distinct from those.
    S().materials.clear();
    S().meshes.clear();
    S().effects.clear();
}

} // namespace Engine
