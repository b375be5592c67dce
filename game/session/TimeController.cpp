/*
 * Sets the speed of the game and keeps the physics step in proportion to it. LerpTime and
 * ResetSmooth both work through SetTime and share one tween, so starting a new change kills one
 * that is still running.
 */
#include "game/session/TimeController.h"

#include "core/tween/Tween.h"
#include "engine/scene/Time.h"

#include <algorithm>

namespace Lumora::Sudsfire {

void TimeController::SetTime(float value)
{
    // The engine refuses to run time backwards.
    Engine::Time::timeScale = std::max(value, 0.0f);
    // At scale 0.5 a physics step covers half the game time, so the number of steps per real
    // second stays the same.
    Engine::Time::fixedDeltaTime = Engine::Time::timeScale * DEFAULT_FIXED_STEP;
}

void TimeController::LerpTime(const Engine::AnimationCurve& timeCurve, float time)
{
    if (timeTweenCase && !timeTweenCase->isCompleted) timeTweenCase->Kill();
    // The curve is captured by copy, since the tween outlives this call and the caller's curve may
    // not.
    timeTweenCase = Tween::DoFloat(
        0.0f, 1.0f, time, [curve = timeCurve](float progress) { SetTime(curve.Evaluate(progress)); }, 0.0f,
        true, TweenType::Update);
    // Whatever value the curve ends on, the speed then jumps to the default.
    timeTweenCase->OnComplete([] { SetTime(DEFAULT_TIME); });
}

void TimeController::ResetSmooth(float time, Ease::Type easing)
{
    if (Engine::Time::timeScale == DEFAULT_TIME) return;
    if (timeTweenCase && !timeTweenCase->isCompleted) timeTweenCase->Kill();
    timeTweenCase = Tween::DoFloat(
        Engine::Time::timeScale, DEFAULT_TIME, time, [](float value) { SetTime(value); }, 0.0f, true,
        TweenType::Update);
    timeTweenCase->SetEasing(easing);
}

void TimeController::ResetTime()
{
    SetTime(DEFAULT_TIME);
}

} // namespace Lumora::Sudsfire
