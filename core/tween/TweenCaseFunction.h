#pragma once

// The family of cases that animate one property of a scene object.
//
// Adding a case for a new kind of target takes three short steps (here for an audio source's volume):
//
//  1. A property: the target type, the value type, and how to read and write it.
//         struct AudioSourceVolumeProperty
//         {
//             using Target = Engine::AudioSource;
//             using Value = float;
//             static Value Get(Target& t) { return t.volume; }
//             static void Set(Target& t, Value v) { t.volume = v; }
//         };
//  2. The case, named as the game knows it:
//         using TweenCaseAudioSourceVolume = TweenCaseProperty<AudioSourceVolumeProperty>;
//  3. The extension operation, which sets time and the options (delay, unscaled mode, list) and starts
//     the case:
//         inline TweenCaseRef<TweenCaseAudioSourceVolume> DOVolume(Engine::AudioSource* tweenObject,
//             float resultValue, float time, TweenOptions options = {})
//         {
//             return StartTweenCase<TweenCaseAudioSourceVolume>(time, options, tweenObject, resultValue);
//         }
//
// The case captures the start value and the target's scene object when it is created (not when its delay
// ends), stops silently once the target is destroyed, interpolates start + (result - start) x eased
// progress every step (unclamped, so overshooting easings overshoot), and sets the result exactly on
// completion. Value types with an interpolation below: float, int (rounded), Vector2, Vector3, Vector4,
// Color, Quaternion (unclamped normalised blend). A property that needs more (only the alpha of a colour,
// a property block read back every step) can override Invoke in a class derived from TweenCaseProperty,
// or derive from TweenCaseFunction directly.

#include "core/tween/Tween.h"
#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/scene/GameObject.h"

#include <cmath>
#include <type_traits>

namespace Lumora {

/// start + (result - start) x t for the value types tween cases animate (t is not clamped).
namespace TweenValue {
inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
inline int Lerp(int a, int b, float t)
{
    return static_cast<int>(std::lround(a + (b - a) * t));
}
inline Engine::Vector2 Lerp(Engine::Vector2 a, Engine::Vector2 b, float t)
{
    return Engine::Vector2::LerpUnclamped(a, b, t);
}
inline Engine::Vector3 Lerp(Engine::Vector3 a, Engine::Vector3 b, float t)
{
    return Engine::Vector3::LerpUnclamped(a, b, t);
}
inline Engine::Vector4 Lerp(Engine::Vector4 a, Engine::Vector4 b, float t)
{
    return Engine::Vector4::LerpUnclamped(a, b, t);
}
inline Engine::Color Lerp(Engine::Color a, Engine::Color b, float t)
{
    return Engine::Color::LerpUnclamped(a, b, t);
}
inline Engine::Quaternion Lerp(Engine::Quaternion a, Engine::Quaternion b, float t)
{
    return Engine::Quaternion::LerpUnclamped(a, b, t);
}
} // namespace TweenValue

namespace Internal {
inline Engine::GameObject* GameObjectOf(Engine::Component* c)
{
    return c ? c->gameObject() : nullptr;
}
inline Engine::GameObject* GameObjectOf(Engine::GameObject* go)
{
    return go;
}
} // namespace Internal

/// A case that animates a target object from a start value to a result value.
template <class TObject, class TValue> class TweenCaseFunction : public TweenCase
{
public:
    Engine::Ref<TObject> tweenObject; // the animated component
    TValue startValue{};
    TValue resultValue{};

    TweenCaseFunction(TObject* object, TValue result) : tweenObject(object), resultValue(result)
    {
        parentObject = Internal::GameObjectOf(object);
    }

    /// While the scene object and the animated component exist.
    [[gnu::always_inline]] bool Validate() override { return parentObject.alive() && tweenObject.alive(); }

protected:
    /// The target; only valid after Validate passed in this step.
    TObject& TargetObject() const { return *tweenObject.raw(); }
};

/// A case that drives one property (see the top of this file).
template <class Property>
class TweenCaseProperty : public TweenCaseFunction<typename Property::Target, typename Property::Value>
{
public:
    using Target = typename Property::Target;
    using Value = typename Property::Value;

    TweenCaseProperty(Target* object, Value result) : TweenCaseFunction<Target, Value>(object, result)
    {
        if (object) this->startValue = Property::Get(*object);
    }

    [[gnu::always_inline]] void Invoke(float) override
    {
        Property::Set(this->TargetObject(),
                      TweenValue::Lerp(this->startValue, this->resultValue, this->Interpolate(this->state)));
    }
    void DefaultComplete() override { Property::Set(this->TargetObject(), this->resultValue); }
};

/// Creates a case from args, applies time and the options (delay, unscaled mode, list), and starts it;
/// none (logged) when the target (the first of args) is null.
/// The target is a pointer to a scene object or a shared asset (a material).
template <class Case, class Target, class... Args>
TweenCaseRef<Case> StartTweenCase(float time, TweenOptions options, Target&& tweenObject, Args&&... args)
{
    if (!tweenObject) {
        Engine::Log::Error("[Tween]: A tween needs a target object; nothing is animated.");
        return nullptr;
    }
    TweenCaseRef<Case> c =
        TweenCase::Create<Case>(std::forward<Target>(tweenObject), std::forward<Args>(args)...);
    c->delay = options.delay;
    c->currentDelay = 0;
    c->duration = time;
    c->isUnscaled = options.unscaledTime;
    c->tweenType = options.tweenType;
    c->StartTween();
    return c;
}

} // namespace Lumora
