#pragma once

#include "engine/render/Mesh.h"
#include "engine/render/Sprite.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace Engine {

/// Store thumbnails drawn from a model: the meshes of a prefab, shaded and seen from the side, so an item
/// cell shows the very shape and colours the player gets.
namespace ModelIcon {
/// One mesh of the model placed in the model's space, tinted by its material colour.
struct Part
{
    Mesh mesh;
    Matrix4x4 transform = Matrix4x4::identity();
    Color tint = Color::white();
};

/// How the model is looked at: the +Z axis points to the right of the picture, +Y up; `yaw` turns the near
/// side towards the viewer and `pitch` looks down on the top, both in degrees.
struct View
{
    float yaw = 20.0f;
    float pitch = 15.0f;
    float margin = 0.05f;       // empty border, as a share of the picture
    float outline = 0.018f;     // dark edge round the shape, as a share of the picture
    Color outlineColor = Color(0.12f, 0.16f, 0.30f);
};

/// The parts of the mesh renderers of a prefab description (its root and children, nested transforms
/// applied, children that are instances of other prefabs included); mesh descriptions inline or named. Empty
/// with `error` set when there is none or one is bad.
std::vector<Part> PartsOfPrefab(const nlohmann::json& prefab, std::string& error);

/// A size x size picture of the parts fitted into it, transparent round the shape. Empty (0 x 0) when the
/// parts have no triangles.
SpriteImage Draw(const std::vector<Part>& parts, int size, const View& view = {});
} // namespace ModelIcon

} // namespace Engine
