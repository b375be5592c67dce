#pragma once

#include "core/tween/TweenCase.h"
#include "engine/scene/Component.h"

namespace Lumora::Sudsfire {

/// The warning marker over an aiming enemy's head: it faces the player about the vertical axis. Taken from
/// the level controller's "Warning" pool, which also pops it in; free again once it is deactivated.
class WarningBehaviour : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::Transform> lookAtTarget; // the player

    /// Faces the player from now on.
    void Init();
    /// Makes `tweenCase` the one scale tween of the marker, killing the one before: the level controller
    /// hands its pop-in here, and a shrink handed here stops a pop-in still under way. The tween is killed
    /// when the marker is deactivated (back in its pool).
    void SetScaleTween(TweenCaseRef<> tweenCase);

    void Fields(Engine::FieldVisitor& v) override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    TweenCaseRef<> scaleTweenCase;
};

} // namespace Lumora::Sudsfire
