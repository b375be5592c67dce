/*
 * Gets and sets material properties by id, and builds materials from JSON descriptions. Ids that
 * have a field of their own go to that field and all others to the extra_ block, so a setter and
 * its getter must name the same ids. FromDescription works through the keys one by one and stops
 * at the first bad one, giving null and a message; it leans on Shader::Find and ReadColor, which
 * report failure by returning false.
 */
#include "engine/render/Material.h"
#include "engine/content/FieldVisitor.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace Engine {

// Ignores case, so "Lit" and "LIT" both match. An unknown name leaves out as it was.
bool Shader::Find(std::string_view name, ShaderType& out)
{
    std::string lower(name);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "lit")
        out = ShaderType::Lit;
    else if (lower == "unlit")
        out = ShaderType::Unlit;
    else if (lower == "particles")
        out = ShaderType::Particles;
    else
        return false;
    return true;
}

// Stores the value as given; the clamp to 0..1 is applied only in FromDescription.
void Material::SetFloat(int id, float value)
{
    if (id == ShaderProperty::Grayscale)
        grayscale = value;
    else if (id == ShaderProperty::Glossiness)
        glossiness = value;
    else
        extra_.SetFloat(id, value);
}

float Material::GetFloat(int id) const
{
    if (id == ShaderProperty::Grayscale) return grayscale;
    if (id == ShaderProperty::Glossiness) return glossiness;
    return extra_.GetFloat(id);
}

// Only the colour ids are matched here: a colour set under the Grayscale id goes to extra_ and
// leaves the grayscale field alone.
void Material::SetColor(int id, Color value)
{
    if (id == ShaderProperty::Color)
        color = value;
    else if (id == ShaderProperty::EmissionColor)
        emissionColor = value;
    else
        extra_.SetColor(id, value);
}

Color Material::GetColor(int id) const
{
    if (id == ShaderProperty::Color) return color;
    if (id == ShaderProperty::EmissionColor) return emissionColor;
    return extra_.GetColor(id);
}

namespace {
// Takes an array of three or four numbers, or '#' followed by six or eight hex digits. out is
// written only on success, so a failed read keeps the caller's colour.
bool ReadColor(const nlohmann::json& v, Color& out)
{
    if (v.is_array() && (v.size() == 3 || v.size() == 4) &&
        std::all_of(v.begin(), v.end(), [](const nlohmann::json& e) { return e.is_number(); })) {
        // Components are not clamped, so an emission may be brighter than 1. A missing alpha means
        // opaque.
        out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
               v.size() == 4 ? v[3].get<float>() : 1.0f};
        return true;
    }
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        unsigned rgba = 0;
        // The length picks the form: "#ff8000" is read as one number whose bytes, from the top,
        // are 255, 128 and 0.
        if (s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%6x", &rgba) == 1) {
            out = Color::FromBytes((rgba >> 16) & 255, (rgba >> 8) & 255, rgba & 255);
            return true;
        }
        // With eight digits the lowest byte is alpha, so red moves up to bit 24: "#ff800080" gives
        // 255, 128, 0 and alpha 128.
        if (s.size() == 9 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%8x", &rgba) == 1) {
            out = Color::FromBytes((rgba >> 24) & 255, (rgba >> 16) & 255, (rgba >> 8) & 255, rgba & 255);
            return true;
        }
    }
    return false;
}
} // namespace

std::shared_ptr<Material> Material::FromDescription(const nlohmann::json& d, const std::string& contentRoot,
                                                    std::string& error)
{
    error.clear();
    if (!d.is_object()) {
        error = "material: expected an object";
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    // Returns a null pointer, so each check can set the message and leave in one statement.
    auto fail = [&](const std::string& field, const std::string& what) {
        error = "material." + field + ": " + what;
        return nullptr;
    };
    // A misspelt key is an error rather than silently ignored. A new key must be added to this
    // list as well as read below.
    if (std::string unknown = Internal::UnknownKeyError(d, {"name", "shader", "blend", "color", "texture", "emission",
                                                             "doubleSided", "grayscale", "glossiness"});
        !unknown.empty()) {
        error = "material: " + unknown;
        return nullptr;
    }
    if (d.contains("name")) {
        if (!d["name"].is_string()) return fail("name", "expected text");
        m->name = d["name"].get<std::string>();
    }
    if (d.contains("shader")) {
        // Find writes straight into the new material; on failure the whole material is dropped, so
        // no half-read one gets out.
        if (!d["shader"].is_string() || !Shader::Find(d["shader"].get<std::string>(), m->shader)) {
            return fail("shader", "expected \"lit\", \"unlit\" or \"particles\"");
        }
    }
    if (d.contains("blend")) {
        // A value that is not text ends in the same error as an unknown word.
        std::string b = d["blend"].is_string() ? d["blend"].get<std::string>() : "";
        if (b == "opaque")
            m->blendMode = BlendMode::Opaque;
        else if (b == "transparent")
            m->blendMode = BlendMode::Transparent;
        else if (b == "additive")
            m->blendMode = BlendMode::Additive;
        else
            return fail("blend", "expected \"opaque\", \"transparent\" or \"additive\"");
    } else if (m->shader == ShaderType::Particles) {
        // Particles blend unless the description says otherwise; without this they would keep the
        // opaque default. It needs the shader to have been read first.
        m->blendMode = BlendMode::Transparent;
    }
    const char* COLOR_HINT = "expected [r, g, b], [r, g, b, a] or \"#rrggbb\"";
    if (d.contains("color") && !ReadColor(d["color"], m->color)) return fail("color", COLOR_HINT);
    if (d.contains("emission") && !ReadColor(d["emission"], m->emissionColor))
        return fail("emission", COLOR_HINT);
    for (const char* key : {"grayscale", "glossiness"}) {
        if (!d.contains(key)) continue;
        if (!d[key].is_number()) return fail(key, "expected a number from 0 to 1");
        // Numbers out of range are pulled in, not refused: 1.5 becomes 1.
        float v = Mathf::Clamp01(d[key].get<float>());
        (std::string(key) == "grayscale" ? m->grayscale : m->glossiness) = v;
    }
    if (d.contains("doubleSided")) {
        if (!d["doubleSided"].is_boolean()) return fail("doubleSided", "expected true or false");
        m->doubleSided = d["doubleSided"].get<bool>();
    }
    if (d.contains("texture")) {
        if (!d["texture"].is_string()) return fail("texture", "expected a texture name or an image path");
        std::string t = d["texture"].get<std::string>();
        // Generated names are tried first, so an image file with the same name is not reached.
        std::shared_ptr<Texture2D> texture = TextureGenerator::ByName(t);
        // A name starting with "face:" is never tried as a file, so a wrong face gets a message
        // that lists the choices.
        if (!texture && t.rfind("face:", 0) == 0) {
            return fail("texture", "unknown face '" + t.substr(5) + "' (happy, angry, sad, cry, dead, poop)");
        }
        if (!texture) {
            // Refuses any name containing two dots in a row, even inside a file name such as
            // "a..b.png", and any that starts with a slash.
            if (t.find("..") != std::string::npos || (!t.empty() && t[0] == '/')) {
                return fail("texture", "image paths stay inside the content folder");
            }
            texture = Texture2D::Load(contentRoot + "/" + t);
        }
        if (!texture) return fail("texture", "no generated texture or readable image '" + t + "'");
        m->mainTexture = texture;
    }
    return m;
}

} // namespace Engine
