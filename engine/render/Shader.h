#pragma once

#include "engine/base/Hash.h"

#include <string_view>

namespace Engine {

/// The built-in shaders. Every material uses one of them.
enum class ShaderType
{
    Lit,      // directional light, hemispheric ambient, shadows, fog
    Unlit,    // colour and texture only (still fogged)
    Particles // camera-facing quads of a particle system
};

/// Shader property ids: the stable FNV-1a hash of the property name, as `Animator::StringToHash` uses.
class Shader
{
public:
    static int PropertyToID(std::string_view name) { return HashId(name); }
    /// The shader named "Lit", "Unlit" or "Particles" (any case); false for another name.
    static bool Find(std::string_view name, ShaderType& out);
};

/// Ids of the properties the built-in shaders read.
namespace ShaderProperty {
inline const int Color = HashId("_Color");         // colour tint, multiplies texture and vertex colour
inline const int Grayscale = HashId("_Grayscale"); // 0 leaves the colour, 1 turns it grey by luminance
inline const int EmissionColor = HashId("_EmissionColor"); // added light, unaffected by shadows
inline const int Glossiness = HashId("_Glossiness");       // 0 matte .. 1 shiny highlight
} // namespace ShaderProperty

} // namespace Engine
