#pragma once

// How render assets appear in content fields:
//   "mesh": {"generator": "capsule", "radius": 0.1, "height": 0.5}   (a generated, shared mesh)
//   "material": "foam"  or an inline material object                 (content/materials/foam.json)
//   "effect": "foam_splash" or an inline effect object                (content/effects/foam_splash.json)
#include "engine/content/FieldVisitor.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSimulation.h"

#include <memory>

namespace Engine {

template <> struct FieldTraits<std::shared_ptr<Mesh>>
{
    static std::string Name() { return "mesh (generator description)"; }
    static void Read(const nlohmann::json& j, std::shared_ptr<Mesh>& v, ReadContext& ctx);
    static nlohmann::json Write(const std::shared_ptr<Mesh>& v, WriteContext& ctx);
};

template <> struct FieldTraits<std::shared_ptr<Material>>
{
    static std::string Name() { return "material (name or description)"; }
    static void Read(const nlohmann::json& j, std::shared_ptr<Material>& v, ReadContext& ctx);
    static nlohmann::json Write(const std::shared_ptr<Material>& v, WriteContext& ctx);
};

template <> struct FieldTraits<ParticleSystemSettings>
{
    static std::string Name() { return "particle effect (name or description)"; }
    static void Read(const nlohmann::json& j, ParticleSystemSettings& v, ReadContext& ctx);
    static nlohmann::json Write(const ParticleSystemSettings& v, WriteContext& ctx);
};

} // namespace Engine
