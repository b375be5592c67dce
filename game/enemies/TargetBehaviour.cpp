/*
 * Fades a marker in on a target, turns it towards the player on each fixed step and fades it out
 * again. SetTarget places it and Enable starts the fade; both ways of ending meet in Release,
 * which detaches and deactivates it. Both fades share one tween slot, emptied before each new use.
 */
#include "game/enemies/TargetBehaviour.h"

#include "core/tween/EngineTweens.h"
#include "engine/content/FieldVisitor.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/internal/MarkerFacing.h"
#include "game/player/PlayerController.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(TargetBehaviour);

void TargetBehaviour::Fields(FieldVisitor& v)
{
    v("targetImage", targetImage);
    v("lookAtTarget", lookAtTarget);
}

void TargetBehaviour::Awake()
{
    SetAlpha(0.0f);
}

void TargetBehaviour::SetTarget(Transform* target)
{
    transform()->SetParent(target, true);
    transform()->SetLocalPosition(Vector3::zero());
}

void TargetBehaviour::Enable()
{
    lookAtTarget = PlayerController::PlayerTransform();
    KillActive(fadeTweenCase);
    SetAlpha(0.0f);
    if (targetImage) fadeTweenCase = DOFade(targetImage.Get(), 1.0f, FADE_DURATION, {.unscaledTime = true});
}

void TargetBehaviour::Disable()
{
    KillActive(fadeTweenCase);
    // With no picture there is no fade whose end could release the marker, so it is released here.
    if (!targetImage) {
        Release();
        return;
    }
    // The callback holds a Ref and tests it, because the marker may be gone when the fade ends.
    Ref<TargetBehaviour> self(this);
    fadeTweenCase = DOFade(targetImage.Get(), 0.0f, FADE_DURATION, {.unscaledTime = true});
    fadeTweenCase->OnComplete([self] {
        if (self) self->Release();
    });
}

void TargetBehaviour::DisableImmediately()
{
    KillActive(fadeTweenCase);
    Release();
}

void TargetBehaviour::FixedUpdate()
{
    if (lookAtTarget) Internal::FaceAboutVertical(*transform(), *lookAtTarget);
}

void TargetBehaviour::Release()
{
    transform()->SetParent(nullptr, true);
    gameObject()->SetActive(false);
}

void TargetBehaviour::SetAlpha(float alpha)
{
    if (targetImage) targetImage->color = targetImage->color.WithAlpha(alpha);
}

} // namespace Lumora::Sudsfire
