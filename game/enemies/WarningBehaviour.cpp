#include "game/enemies/WarningBehaviour.h"

#include "engine/content/FieldVisitor.h"
#include "engine/content/Registry.h"
#include "engine/scene/Transform.h"
#include "game/enemies/internal/MarkerFacing.h"
#include "game/player/PlayerController.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(WarningBehaviour);

void WarningBehaviour::Fields(FieldVisitor& v)
{
    v("lookAtTarget", lookAtTarget);
}

void WarningBehaviour::Init()
{
    lookAtTarget = PlayerController::PlayerTransform();
}

void WarningBehaviour::SetScaleTween(TweenCaseRef<> tweenCase)
{
    KillActive(scaleTweenCase);
    scaleTweenCase = std::move(tweenCase);
}

void WarningBehaviour::FixedUpdate()
{
    if (lookAtTarget) Internal::FaceAboutVertical(*transform(), *lookAtTarget);
}

void WarningBehaviour::OnDisable()
{
    // Back in the pool: a pop-in still under way must not grow the marker once it is taken again.
    KillActive(scaleTweenCase);
}

} // namespace Lumora::Sudsfire
