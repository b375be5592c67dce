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
    /// Keeps the pop-in (or any scale tween of the marker) so that a marker taken again does not run two.
    void SetScaleTween(TweenCaseRef<> tweenCase);

    void Fields(Engine::FieldVisitor& v) override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    TweenCaseRef<> scaleTweenCase;
};

} // namespace Lumora::Sudsfire
