#pragma once

#include "engine/base/Math.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Fields.h"

#include <vector>

namespace Engine {

struct CameraView;

/// How a sprite renderer's quad is turned.
enum class BillboardMode
{
    None,    // lies in the object's x-y plane and shows its picture towards the object's forward (+z)
    Camera,  // always square to the viewing camera
    Vertical // stands upright (world up) and turns about the vertical axis to face the camera
};

/// A textured quad in the world: markers over enemies, signs, anything flat that must read from the camera.
/// Drawn by every camera whose culling mask has the object's layer, after the opaque and transparent passes
/// and the particles and before the canvas, alpha blended, back to front among sprites, without writing
/// depth. The quad is `size` metres times the object's lossy scale, placed by `sprite`'s pivot.
class SpriteRenderer : public Behaviour
{
public:
    /// None draws the plain colour.
    Sprite* sprite = nullptr;
    /// Multiplies the picture; alpha fades it (0: not drawn).
    Color color = Color::white();
    /// Width and height in metres before the object's scale.
    Vector2 size = Vector2(1, 1);
    BillboardMode billboard = BillboardMode::None;
    /// False: drawn over everything in the scene (a marker inside an enemy's body stays readable).
    bool depthTest = true;
    /// Sprites with a higher order draw over lower ones; equal orders go back to front.
    int sortingOrder = 0;

    /// The quad's corners in world space as `view` sees it: bottom left, bottom right, top right, top left of
    /// the picture as the viewer reads it.
    void GetWorldCorners(const CameraView& view, Vector3 out[4]) const;
    /// The sprite's part of its texture in 0..1 (the whole texture without a sprite).
    Rect uvRect() const;
    /// Drawn at all: active, enabled, with some alpha and some size.
    bool isDrawn() const;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    ~SpriteRenderer() override;

    /// Every enabled sprite renderer on an active object (a deterministic order, not a meaningful one).
    static const std::vector<SpriteRenderer*>& all();

private:
    int registryIndex_ = -1;
};

} // namespace Engine

REGISTER_ENUM_NAMES(Engine::BillboardMode, "None", "Camera", "Vertical")
