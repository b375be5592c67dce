#pragma once

// The value cases behind the engine's static operations (Tween::DelayedCall, NextFrame, DoFloat, DoColor,
// DoWaitForCondition). Each is an ordinary TweenCase and can be created and started by hand:
//     TweenCaseRef<TweenCaseFloat> c = TweenCase::Create<TweenCaseFloat>(0.0f, 1.0f, onValue);
//     c->SetTime(0.5f);
//     c->StartTween();

#include "core/tween/TweenCase.h"
#include "engine/base/Color.h"

#include <functional>

namespace Lumora {

/// A case with no value: it only waits for its duration (DelayedCall).
class TweenCaseDefault final : public TweenCase
{
public:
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

/// Calls its callback with start + (result - start) x eased progress every step.
class TweenCaseFloat final : public TweenCase
{
public:
    float startValue;
    float resultValue;
    std::function<void(float)> callback;

    TweenCaseFloat(float startValue_, float resultValue_, std::function<void(float)> callback_)
        : startValue(startValue_), resultValue(resultValue_), callback(std::move(callback_))
    {}
    void Invoke(float) override
    {
        if (callback) callback(startValue + (resultValue - startValue) * Interpolate(state));
    }
    void DefaultComplete() override
    {
        if (callback) callback(resultValue);
    }
};

/// The same as TweenCaseFloat for a colour, channel by channel.
class TweenCaseColor final : public TweenCase
{
public:
    Engine::Color startValue;
    Engine::Color resultValue;
    std::function<void(Engine::Color)> callback;

    TweenCaseColor(Engine::Color startValue_, Engine::Color resultValue_,
                   std::function<void(Engine::Color)> callback_)
        : startValue(startValue_), resultValue(resultValue_), callback(std::move(callback_))
    {}
    void Invoke(float) override
    {
        if (callback) callback(Engine::Color::LerpUnclamped(startValue, resultValue, Interpolate(state)));
    }
    void DefaultComplete() override
    {
        if (callback) callback(resultValue);
    }
};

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
