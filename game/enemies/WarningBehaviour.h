#pragma once

#include "core/tween/TweenCase.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Component.h"

#include <vector>

namespace Engine {
class Camera;
}

namespace Lumora::Sudsfire {

/// The warning marker over an aiming enemy's head: it faces the player about the vertical axis. Taken from
/// the level controller's "Warning" pool, which also pops it in; free again once it is deactivated.
///
/// The marker is the player's one notice of a shot to come, so it is always drawn where they can see it:
/// after every frame's animation it sits at its anchor unless that would put it off the screen, under a
/// page's widget or under the player's gun; then it moves, at the anchor's depth, to the nearest point in
/// the clear.
class WarningBehaviour : public Engine::Behaviour
{
public:
    /// Widgets covering more of the screen than this share are backdrops, not covers.
    static constexpr float BACKDROP_SCREEN_SHARE = 0.6f;
    /// Widgets fainter than this alpha hide nothing.
    static constexpr float VISIBLE_ALPHA = 0.05f;

    Engine::Ref<Engine::Transform> lookAtTarget; // the player

    /// Faces the player from now on.
    void Init();
    /// Makes `tweenCase` the one scale tween of the marker, killing the one before: the level controller
    /// hands its pop-in here, and a shrink handed here stops a pop-in still under way. The tween is killed
    /// when the marker is deactivated (back in its pool).
    void SetScaleTween(TweenCaseRef<> tweenCase);

    void Fields(Engine::FieldVisitor& v) override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDisable() override;

    /// Moves the marker into the clear part of what `camera` shows, or back onto its anchor.
    void PlaceInView(const Engine::Camera& camera);

    /// The point nearest `point` at which a disc of `radius` lies inside `screen` and outside every one of
    /// `covers` (all in screen pixels); `point` kept inside the screen when no such point is found.
    static Engine::Vector2 ClearPoint(Engine::Vector2 point, float radius, const Engine::Rect& screen,
                                      const std::vector<Engine::Rect>& covers);
    /// What is drawn over the stage through `camera`, in screen pixels: the pages' visible widgets (not
    /// their full-screen backdrops) and what hangs in front of the camera (the player's hand and gun).
    static std::vector<Engine::Rect> ScreenCovers(const Engine::Camera& camera);

private:
    TweenCaseRef<> scaleTweenCase;
};

} // namespace Lumora::Sudsfire
