#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace Lumora::Sudsfire {

/// Keeps its object at one place of its parent camera's view, whatever the screen's shape: the player's
/// hand sits in the lower right corner of a tall phone and of a landscape window alike, instead of drifting
/// towards the middle as the view widens. Placed when enabled and every frame (the window may be resized).
class ViewportAnchor : public Engine::Behaviour
{
public:
    /// Where in the view, 0..1 from the bottom left.
    Engine::Vector2 viewportPoint = Engine::Vector2(0.8f, 0.15f);
    /// Metres in front of the camera.
    float depth = 0.3f;
    /// How far from the middle the object may sit sideways, in half view heights: in a view wider than
    /// tall the corner is far from where the game's action is framed, and the menu's side buttons are
    /// there, so the object stays this close.
    float widestOffset = 10;

    /// Puts the object at its place now (nothing without a camera on the parent).
    void Place();

    void OnEnable() override { Place(); }
    void Update() override { Place(); }
    void Fields(Engine::FieldVisitor& v) override;
};

} // namespace Lumora::Sudsfire
