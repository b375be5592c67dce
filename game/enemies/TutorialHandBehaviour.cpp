/*
 * Plays an endless tapping motion while the component is enabled. OnEnable raises the hand and
 * calls Press; the end of each press starts Lift, and the end of each lift starts Press, so the
 * two tween callbacks form the loop and OnDisable must break it. With the default durations one
 * tap takes 0.3 + 0.45 = 0.75 seconds. Position follows pointTarget in LateUpdate, while facing is
 * handled in FixedUpdate.
 */
#include "game/enemies/TutorialHandBehaviour.h"

#include "core/tween/EngineTweens.h"
#include "core/tween/TransformTweens.h"
#include "engine/content/FieldVisitor.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/internal/MarkerFacing.h"
#include "game/player/PlayerController.h"

#include <algorithm>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(TutorialHandBehaviour);

namespace {
constexpr float RING_START_SCALE = 0.3f;
// A tap never runs faster than this, so that bad content cannot spin the loop every frame.
constexpr float MINIMUM_TAP_STEP = 0.05f;
} // namespace

void TutorialHandBehaviour::Fields(FieldVisitor& v)
{
    v("lookAtTarget", lookAtTarget);
    v("hand", hand);
    v("ring", ring);
    v("pressedPosition", pressedPosition);
    v("raisedOffset", raisedOffset);
    v("pressDuration", pressDuration, FieldMeta::Range(0));
    v("releaseDuration", releaseDuration, FieldMeta::Range(0));
    v("ringScale", ringScale, FieldMeta::Range(0));
}

void TutorialHandBehaviour::Init()
{
    lookAtTarget = PlayerController::PlayerTransform();
}

void TutorialHandBehaviour::OnEnable()
{
    if (!hand) return;
    // The hand starts raised, so the first press has a distance to travel even if the last tap was
    // cut off midway.
    hand->SetLocalPosition(pressedPosition + raisedOffset);
    if (ring) ring->color = ring->color.WithAlpha(0.0f);
    Press();
}

void TutorialHandBehaviour::OnDisable()
{
    StopTapping();
}

void TutorialHandBehaviour::FixedUpdate()
{
    if (lookAtTarget) Internal::FaceAboutVertical(*transform(), *lookAtTarget);
}

void TutorialHandBehaviour::LateUpdate()
{
    // Done after the frame's updates, so the hand does not trail a target that moved in them.
    if (pointTarget) transform()->SetPosition(pointTarget->position());
}

void TutorialHandBehaviour::Press()
{
    if (!hand) return;
    Ref<TutorialHandBehaviour> self(this);
    handTweenCase = DOLocalMove(hand.Get(), pressedPosition, std::max(pressDuration, MINIMUM_TAP_STEP),
                                {.unscaledTime = true});
    handTweenCase->SetEasing(Ease::Type::SineInOut);
    handTweenCase->OnComplete([self] {
        // Without this test a press that ends on a destroyed or disabled hand would start the loop
        // again.
        if (self && self->isActiveAndEnabled()) self->Lift();
    });
}

void TutorialHandBehaviour::Lift()
{
    if (ring) {
        // Any pulse left from the tap before is stopped, so that it cannot fight the new one over
        // scale and alpha.
        KillActive(ringScaleTweenCase);
        KillActive(ringFadeTweenCase);
        ring->transform()->SetLocalScale(Vector3::one() * RING_START_SCALE);
        ring->color = ring->color.WithAlpha(1.0f);
        // Growth and fade share one duration, the hand's lifting time, so the ring vanishes as the
        // hand arrives back up.
        float pulse = std::max(releaseDuration, MINIMUM_TAP_STEP);
        ringScaleTweenCase = DOScale(ring.Get(), ringScale, pulse, {.unscaledTime = true});
        ringScaleTweenCase->SetEasing(Ease::Type::CircOut);
        ringFadeTweenCase = DOFade(ring.Get(), 0.0f, pulse, {.unscaledTime = true});
    }
    Ref<TutorialHandBehaviour> self(this);
    handTweenCase = DOLocalMove(hand.Get(), pressedPosition + raisedOffset,
                                std::max(releaseDuration, MINIMUM_TAP_STEP), {.unscaledTime = true});
    handTweenCase->SetEasing(Ease::Type::SineInOut);
    handTweenCase->OnComplete([self] {
        if (self && self->isActiveAndEnabled()) self->Press();
    });
}

void TutorialHandBehaviour::StopTapping()
{
    // Killing the hand's tween ends the loop, since only its completion starts the next half of a
    // tap. The ring is hidden by hand because its fade may have stopped halfway.
    KillActive(handTweenCase);
    KillActive(ringScaleTweenCase);
    KillActive(ringFadeTweenCase);
    if (ring) ring->color = ring->color.WithAlpha(0.0f);
}

} // namespace Lumora::Sudsfire
