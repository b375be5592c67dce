#pragma once

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSimulation.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

namespace Engine {

/// The render assets that content refers to by name or by description, loaded once and shared:
/// materials from "content/materials/NAME.json", effects from "content/effects/NAME.json", and generated
/// meshes (equal descriptions give the same mesh, so that their renderers draw instanced).
class RenderAssets
{
public:
    /// The folder that holds materials/ and effects/; empty (the default) follows `Assets::root()`.
    static void SetContentRoot(const std::string& root);
    static const std::string& contentRoot();

    /// Null and a message when the file is missing or wrong.
    static std::shared_ptr<Material> GetMaterial(const std::string& name, std::string& error);
    /// Null and a message when the description is wrong (see MeshBuilder::FromDescription).
    static std::shared_ptr<Mesh> GetMesh(const nlohmann::json& description, std::string& error);
    /// False and a message when the file is missing or wrong.
    static bool GetEffect(const std::string& name, ParticleSystemSettings& out, std::string& error);
    /// Forgets everything loaded (scene tests start clean).
    static void Clear();
};

} // namespace Engine
