/*
 * Keeps per-renderer values in two flat lists of id and value, one for floats and one for colours.
 * The name overloads turn the name into an id with Shader::PropertyToID and call the id overload,
 * so both spellings reach the same entry. Setters overwrite a found entry or append a new one, so
 * an id occurs at most once in each list and a lookup can stop at its first match.
 */
#include "engine/render/MaterialPropertyBlock.h"

#include "engine/render/Shader.h"

#include <algorithm>

namespace Engine {

namespace {
// The result points into the vector, so use it before the next append, which may move the
// elements.
template <typename T> T* Find(std::vector<std::pair<int, T>>& list, int id)
{
    for (auto& e : list)
        if (e.first == id) return &e.second;
    return nullptr;
}
template <typename T> const T* Find(const std::vector<std::pair<int, T>>& list, int id)
{
    for (const auto& e : list)
        if (e.first == id) return &e.second;
    return nullptr;
}
} // namespace

void MaterialPropertyBlock::SetFloat(int id, float value)
{
    if (float* f = Find(floats_, id)) {
        *f = value;
        return;
    }
    floats_.emplace_back(id, value);
}

void MaterialPropertyBlock::SetFloat(std::string_view name, float value)
{
    SetFloat(Shader::PropertyToID(name), value);
}

float MaterialPropertyBlock::GetFloat(int id) const
{
    const float* f = Find(floats_, id);
    return f ? *f : 0.0f;
}

float MaterialPropertyBlock::GetFloat(std::string_view name) const
{
    return GetFloat(Shader::PropertyToID(name));
}

void MaterialPropertyBlock::SetColor(int id, Color value)
{
    if (Color* c = Find(colors_, id)) {
        *c = value;
        return;
    }
    colors_.emplace_back(id, value);
}

void MaterialPropertyBlock::SetColor(std::string_view name, Color value)
{
    SetColor(Shader::PropertyToID(name), value);
}

Color MaterialPropertyBlock::GetColor(int id) const
{
    const Color* c = Find(colors_, id);
    return c ? *c : Color(0, 0, 0, 0);
}

Color MaterialPropertyBlock::GetColor(std::string_view name) const
{
    return GetColor(Shader::PropertyToID(name));
}

// Tells a stored 0 from an unset value, which GetFloat cannot do.
bool MaterialPropertyBlock::HasFloat(int id) const
{
    return Find(floats_, id) != nullptr;
}
bool MaterialPropertyBlock::HasColor(int id) const
{
    return Find(colors_, id) != nullptr;
}

void MaterialPropertyBlock::Clear()
{
    floats_.clear();
    colors_.clear();
}

} // namespace Engine
