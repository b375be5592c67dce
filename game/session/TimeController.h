#pragma once

#include "core/tween/Ease.h"
#include "core/tween/TweenCase.h"
#include "engine/base/AnimationCurve.h"

namespace Lumora::Sudsfire {

/// Changes the game's time scale smoothly (slow motion and back). Whenever it writes the time scale it also
/// sets the physics step to timeScale x 0.02 s, so that physics keeps stepping every 0.02 s of real time.
/// At most one time-scale tween runs at a time; it runs in real (unscaled) time on the every-frame list.
/// Main thread only.
class TimeController
{
public:
    static constexpr float DEFAULT_TIME = 1.0f;        // the normal time scale
    static constexpr float DEFAULT_FIXED_STEP = 0.02f; // seconds of physics step at the normal time scale

    /// The running time-scale tween, or none.
    static inline TweenCaseRef<> timeTweenCase;

    /// Plays timeCurve over `time` real seconds: its horizontal axis is progress 0..1, its vertical axis the
    /// time scale. A running time-scale tween is cut off first (it does not reset the scale). Ends at
    /// exactly 1 whatever the curve's last value.
    static void LerpTime(const Engine::AnimationCurve& timeCurve, float time);
    /// Eases the time scale from its current value back to 1 over `time` real seconds. Does nothing (and
    /// leaves a running tween alone) when the scale is already exactly 1.
    static void ResetSmooth(float time, Ease::Type easing);
    /// Sets the time scale to 1 at once. A running time-scale tween is not killed and keeps writing.
    static void ResetTime();

private:
    // The one place the time scale is written.
    static void SetTime(float value);
};

} // namespace Lumora::Sudsfire
