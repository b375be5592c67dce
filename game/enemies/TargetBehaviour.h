#pragma once

#include "core/tween/TweenCase.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"

namespace Lumora::Sudsfire {

/// The target marker: a picture on an enemy's target anchor that fades in, keeps facing the player about the
/// vertical axis and fades out again. Taken from the level controller's "Target" pool; it is free again once
/// it is deactivated.
class TargetBehaviour : public Engine::Behaviour
{
public:
    static constexpr float FADE_DURATION = 0.4f; // seconds of unscaled time, in and out

    Engine::Ref<Engine::SpriteRenderer> targetImage; // the marker's picture (authored)
    Engine::Ref<Engine::Transform> lookAtTarget;     // what the marker turns to face: the player

    /// Parents the marker to `target` (keeping its world rotation and scale) at local position zero.
    void SetTarget(Engine::Transform* target);
    /// Faces the player and fades the picture in from nothing.
    void Enable();
    /// Fades the picture out, then detaches the marker and deactivates it.
    void Disable();
    /// Detaches the marker and deactivates it at once.
    void DisableImmediately();

    void Fields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void FixedUpdate() override;

private:
    void Release();
    void SetAlpha(float alpha);
    // The fade under way; a new fade or a release cuts it off so two never fight over the alpha.
    TweenCaseRef<> fadeTweenCase;
};

} // namespace Lumora::Sudsfire
