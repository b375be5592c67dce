#include "engine/render/RenderAssets.h"

#include "engine/render/MeshBuilder.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>

namespace Engine {

namespace {
struct Store
{
    std::string root = "content";
    std::map<std::string, std::shared_ptr<Material>> materials;
    std::map<std::string, std::shared_ptr<Mesh>> meshes;
    std::map<std::string, ParticleSystemSettings> effects;
};

Store& S()
{
    static Store store;
    return store;
}

bool ValidName(const std::string& name)
{
    if (name.empty() || name.find("..") != std::string::npos) return false;
    for (char c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ' || c == '/')) return false;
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
    try {
        out = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    return true;
}
} // namespace

void RenderAssets::SetContentRoot(const std::string& root)
{
    S().root = root;
    Clear();
}

const std::string& RenderAssets::contentRoot() { return S().root; }

std::shared_ptr<Material> RenderAssets::GetMaterial(const std::string& name, std::string& error)
{
    error.clear();
    auto it = S().materials.find(name);
    if (it != S().materials.end()) return it->second;
    if (!ValidName(name)) {
        error = "'" + name + "' is not a material name";
        return nullptr;
    }
    std::string path = S().root + "/materials/" + name + ".json";
    nlohmann::json j;
    if (!ReadJson(path, j, error)) return nullptr;
    std::shared_ptr<Material> m = Material::FromDescription(j, S().root, error);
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
        out = it->second;
        return true;
    }
    if (!ValidName(name)) {
        error = "'" + name + "' is not an effect name";
        return false;
    }
    std::string path = S().root + "/effects/" + name + ".json";
    nlohmann::json j;
    if (!ReadJson(path, j, error)) return false;
    ParticleSystemSettings settings;
    if (!settings.FromDescription(j, S().root, error)) {
        error = path + ": " + error;
        return false;
    }
    settings.name = name;
    S().effects[name] = settings;
    out = settings;
    return true;
}

void RenderAssets::Clear()
{
    S().materials.clear();
    S().meshes.clear();
    S().effects.clear();
}

} // namespace Engine
