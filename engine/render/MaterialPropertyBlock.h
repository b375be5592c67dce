#pragma once

#include "engine/base/Color.h"

#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

/// Per-renderer overrides of material properties, so that one material serves many renderers that differ in a
/// few values (an enemy body greying out, a tinted foam part). A renderer copies a block in with
/// `SetPropertyBlock` and out with `GetPropertyBlock`; a value the block does not set comes from the
/// material.
class MaterialPropertyBlock
{
public:
    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value);
    /// The value set for id; 0 when the block does not set it.
    float GetFloat(int id) const;
    float GetFloat(std::string_view name) const;
    void SetColor(int id, Color value);
    void SetColor(std::string_view name, Color value);
    /// The colour set for id; clear black (0, 0, 0, 0) when the block does not set it.
    Color GetColor(int id) const;
    Color GetColor(std::string_view name) const;
    bool HasFloat(int id) const;
    bool HasColor(int id) const;
    /// Removes every value.
    void Clear();
    bool isEmpty() const { return floats_.empty() && colors_.empty(); }

    const std::vector<std::pair<int, float>>& floats() const { return floats_; }
    const std::vector<std::pair<int, Color>>& colors() const { return colors_; }

private:
    // Blocks hold a handful of values: a flat list beats a map.
    std::vector<std::pair<int, float>> floats_;
    std::vector<std::pair<int, Color>> colors_;
};

} // namespace Engine
