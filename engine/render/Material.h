#pragma once

#include "engine/base/CreationOrder.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace Engine {

/// How a material's colour meets what is behind it.
enum class BlendMode
{
    Opaque,      // drawn first, writes depth, casts shadows
    Transparent, // alpha blended, drawn back to front after the opaque pass
    Additive     // added light (flashes, sparkles), drawn with the transparent pass
};

/// The look of a surface: a shader, a colour, a texture, emission and the grey-out value.
///
/// Materials are shared by every renderer that uses them; change one renderer's look with a
/// `MaterialPropertyBlock` instead of a copy. The properties the shaders read (`_Color`, `_Grayscale`,
/// `_EmissionColor`, `_Glossiness`) are fields here; any other named value is stored and read back too.
class Material
{
public:
    Material() = default;
    explicit Material(ShaderType shader) : shader(shader) {}

    std::string name;
    ShaderType shader = ShaderType::Lit;
    BlendMode blendMode = BlendMode::Opaque;
    Color color = Color::white();            // _Color
    std::shared_ptr<Texture> mainTexture;    // none: white
    Color emissionColor = Color(0, 0, 0, 1); // _EmissionColor; rgb is added to the lit colour
    float grayscale = 0;                     // _Grayscale, 0..1
    float glossiness = 0.2f;                 // _Glossiness, 0..1
    /// Particles and UI-facing surfaces may be seen from behind.
    bool doubleSided = false;
    /// Draws are sorted by it, so the order is the same from run to run.
    CreationOrder creationOrder;

    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    /// 0 for a property the material does not have.
    float GetFloat(int id) const;
    float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
    void SetColor(int id, Color value);
    void SetColor(std::string_view name, Color value) { SetColor(Shader::PropertyToID(name), value); }
    Color GetColor(int id) const;
    Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
    bool isTransparent() const { return blendMode != BlendMode::Opaque; }

    /// A material from content: {"name", "shader": "lit"|"unlit"|"particles", "blend":
    /// "opaque"|"transparent"| "additive", "color", "emission", "grayscale", "glossiness", "texture",
    /// "doubleSided"}. A texture is a generated one ("softCircle", "sparkle", "face:angry") or an image path
    /// relative to contentRoot. Null and a message naming the bad field when the description is wrong.
    static std::shared_ptr<Material> FromDescription(const nlohmann::json& description,
                                                     const std::string& contentRoot, std::string& error);

private:
    MaterialPropertyBlock extra_; // named values the shaders do not read
};

} // namespace Engine
