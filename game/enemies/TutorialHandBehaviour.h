#pragma once

#include "core/tween/TweenCase.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"

namespace Lumora::Sudsfire {

/// The tutorial hand that shows the player where to tap: it stands at an enemy's target anchor, faces the
/// player about the vertical axis and taps, over and over, while it is active. There is one per game scene,
/// made and moved by the level controller.
///
/// The tap: the hand (a child) moves from its raised place to the pressed place, a ring pulses out from the
/// point, and the hand lifts again; in unscaled time, so slow motion does not slow the lesson.
class TutorialHandBehaviour : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::Transform> lookAtTarget; // the player
    /// What the hand points at; it keeps to that point after every frame (none: it stays where it was put).
    Engine::Ref<Engine::Transform> pointTarget;

    // The look of the tap (authored).
    Engine::Ref<Engine::Transform> hand;          // the hand picture, a child
    Engine::Ref<Engine::SpriteRenderer> ring;     // pulses where the finger presses; may be none
    Engine::Vector3 pressedPosition;              // local position of the hand while pressing
    Engine::Vector3 raisedOffset = {0, -0.1f, 0}; // local offset of the raised hand from the pressed place
    float pressDuration = 0.3f;                   // seconds of unscaled time
    float releaseDuration = 0.45f;                // seconds of unscaled time
    float ringScale = 1.4f;                       // the ring grows from 0.3 to this, fading out

    /// Faces the player from now on.
    void Init();

    void Fields(Engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    void Press();
    void Lift();
    void StopTapping();
    TweenCaseRef<> handTweenCase;
    TweenCaseRef<> ringScaleTweenCase;
    TweenCaseRef<> ringFadeTweenCase;
};

} // namespace Lumora::Sudsfire
