#pragma once

// The value cases behind the engine's static operations (Tween::DelayedCall, NextFrame, DoFloat, DoColor,
// DoWaitForCondition). Each is an ordinary TweenCase and can be created and started by hand:
//     TweenCaseRef<TweenCaseFloat> c = TweenCase::Create<TweenCaseFloat>(0.0f, 1.0f, onValue);
//     c->SetTime(0.5f);
//     c->StartTween();

#include "core/tween/TweenCase.h"
#include "engine/base/Color.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace Lumora {

/// A case with no value: it only waits for its duration (DelayedCall).
class TweenCaseDefault final : public TweenCase
{
public:
    // User-provided, so that Create's `new T()` does not zero the whole object before constructing it.
    TweenCaseDefault() {}
    void Invoke(float) override {}
    void DefaultComplete() override {}
};

/// Completes once its list's frame counter reaches the frame recorded at start + framesOffset, then runs
/// its callback.
class TweenCaseNextFrame final : public TweenCase
{
public:
    TweenCallback callback;
    int framesOffset = 1;
    int resultFrame = 0; // the list's frame counter at which the case completes

    TweenCaseNextFrame(TweenCallback callback_, int framesOffset_);
    TweenCase* StartTween() override;
    void Invoke(float) override;
    void DefaultComplete() override;
};

namespace Internal {
// Whether a callback can be empty (a null function pointer, an empty std::function).
template <class Callback> bool IsEmptyCallback(const Callback& callback)
{
    if constexpr (std::is_pointer_v<Callback>) {
        return callback == nullptr;
    } else if constexpr (requires { callback.operator bool(); }) {
        return !callback.operator bool();
    } else {
        return false;
    }
}

inline float LerpValue(float a, float b, float t)
{
    return a + (b - a) * t;
}
inline Engine::Color LerpValue(Engine::Color a, Engine::Color b, float t)
{
    return Engine::Color::LerpUnclamped(a, b, t);
}
} // namespace Internal

/// Calls its callback with start + (result - start) x eased progress every step (channel by channel for a
/// colour), and with the result on completion. The callback is kept as its own type, so that the step
/// calls it straight; `TweenCaseFloat` and `TweenCaseColor` hold a std::function.
template <class Value, class Callback> class TweenCaseValue final : public TweenCase
{
public:
    Value startValue;
    Value resultValue;
    Callback callback;

    TweenCaseValue(Value startValue_, Value resultValue_, Callback callback_)
        : startValue(startValue_), resultValue(resultValue_), callback(std::move(callback_))
    {}
    [[gnu::always_inline]] void Invoke(float) override
    {
        if (Internal::IsEmptyCallback(callback)) return;
        callback(Internal::LerpValue(startValue, resultValue, Interpolate(state)));
    }
    void DefaultComplete() override
    {
        if (!Internal::IsEmptyCallback(callback)) callback(resultValue);
    }
};

using TweenCaseFloat = TweenCaseValue<float, std::function<void(float)>>;
using TweenCaseColor = TweenCaseValue<Engine::Color, std::function<void(Engine::Color)>>;

/// Calls its callback with itself every step; the callback completes the case when its condition holds.
class TweenCaseCondition final : public TweenCase
{
public:
    std::function<void(TweenCase&)> callback;

    explicit TweenCaseCondition(std::function<void(TweenCase&)> callback_) : callback(std::move(callback_)) {}
    void Invoke(float) override
    {
        if (callback) callback(*this);
    }
    void DefaultComplete() override {}
};

} // namespace Lumora
