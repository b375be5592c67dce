/*
 * Adds the tween engine to the start-up object, sizes its lists and then sets up the custom
 * easings, using default easing settings when no asset is assigned.
 */
#include "core/startup/TweenInitModule.h"

#include "core/startup/Initialiser.h"

namespace Lumora {

REGISTER_SUBTYPE(InitModule, TweenInitModule);

void TweenInitModule::CreateComponent(Initialiser& initialiser)
{
    CreateComponent(*initialiser.gameObject());
}

Tween* TweenInitModule::CreateComponent(Engine::GameObject& runnerObject)
{
    Tween* tween = runnerObject.AddComponent<Tween>();
    Tween::Init(tweensUpdateCount, tweensFixedUpdateCount, tweensLateUpdateCount, enableSystemLogs);
    Ease::Initialise(easingSettings ? *easingSettings : EasingSettings{});
    return tween;
}

} // namespace Lumora
