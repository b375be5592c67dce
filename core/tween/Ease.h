#pragma once

#include "engine/base/AnimationCurve.h"
#include "engine/content/FieldVisitor.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Lumora {

struct EasingSettings;

/// Easing functions: they shape a tween's progress p (0..1) into eased progress. Every standard type is
/// a closed-form curve in single precision; custom easings sample authored curves.
class Ease
{
public:
    /// The standard easing types. The values are stored in content: never reorder.
    enum class Type
    {
        Linear = 0,
        QuadIn = 1,
        QuadOut = 2,
        QuadOutIn = 3, // the quadratic in-out curve
        CubicIn = 4,
        CubicOut = 5,
        CubicInOut = 6,
        QuartIn = 7,
        QuartOut = 8,
        QuartInOut = 9,
        QuintIn = 10,
        QuintOut = 11,
        QuintInOut = 12,
        SineIn = 13,
        SineOut = 14,
        SineInOut = 15,
        CircIn = 16,
        CircOut = 17,
        CircInOut = 18,
        ExpoIn = 19,
        ExpoOut = 20,
        ExpoInOut = 21,
        ElasticIn = 22,
        ElasticOut = 23,
        ElastinInOut = 24, // the elastic in-out curve
        BackIn = 25,
        BackOut = 26,
        BackInOut = 27,
        BounceIn = 28,
        BounceOut = 29,
        BounceInOut = 30,
    };
    static constexpr int TYPES_COUNT = 31;

    static constexpr float PI = 3.1415927f;
    static constexpr float HALF_PI = 1.5707964f;

    /// An easing: maps progress p (0..1) to eased progress (which may leave 0..1 for back and elastic).
    class IEasingFunction
    {
    public:
        IEasingFunction() = default;
        virtual ~IEasingFunction() = default;
        virtual float Interpolate(float p) const = 0;

        /// True for the standard function objects (`GetFunction`): tween cases then evaluate the
        /// equation of `standardType()` in place, without calling `Interpolate`.
        bool isStandard() const { return standardType_ >= 0; }
        Type standardType() const { return static_cast<Type>(standardType_); }

    protected:
        explicit IEasingFunction(Type standard) : standardType_(static_cast<int>(standard)) {}

    private:
        int standardType_ = -1;
    };

    /// Eased progress of p by the standard function of type.
    static float Interpolate(float p, Type type);
    /// The standard function object of type (lives for the whole run); Linear for an unknown value.
    static const IEasingFunction* GetFunction(Type type);

    /// Registers the authored custom easings (their curves sorted); the first function with a given name
    /// wins. Called once at start-up; calling it again replaces the registered set (and invalidates the
    /// functions handed out before).
    static void Initialise(const EasingSettings& settings);
    /// The registered custom easing of that name, or null (logged) when none was registered.
    static const IEasingFunction* GetCustomEasingFunction(std::string_view name);
    /// The same by the name's hash (Engine::HashId of the name).
    static const IEasingFunction* GetCustomEasingFunction(int hash);
};

/// An easing by an authored curve: p maps to the curve's value at p x totalEasingTime, so the curve is
/// always traversed over its own time range.
class AnimationCurveEasingFunction : public Ease::IEasingFunction
{
public:
    Engine::AnimationCurve easingCurve;
    float totalEasingTime = 0; // time of the curve's last key

    AnimationCurveEasingFunction() = default;
    explicit AnimationCurveEasingFunction(Engine::AnimationCurve curve);
    float Interpolate(float p) const override { return easingCurve.Evaluate(p * totalEasingTime); }
};

/// An authored, named custom easing (a record of EasingSettings).
class CustomEasingFunction : public Ease::IEasingFunction
{
public:
    std::string name;
    Engine::AnimationCurve easingCurve;
    float totalEasingTime = 0; // time of the curve's last key; computed by Ease::Initialise

    float Interpolate(float p) const override { return easingCurve.Evaluate(p * totalEasingTime); }
    void Fields(Engine::FieldVisitor& v)
    {
        v("name", name);
        v("easingCurve", easingCurve);
    }
};

/// The custom easing curves authored for the game (data asset "databases/easing_settings").
struct EasingSettings
{
    std::vector<CustomEasingFunction> customEasingFunctions;

    void Fields(Engine::FieldVisitor& v) { v("customEasingFunctions", customEasingFunctions); }
};

} // namespace Lumora

REGISTER_ENUM_NAMES(Lumora::Ease::Type, "Linear", "QuadIn", "QuadOut", "QuadOutIn", "CubicIn", "CubicOut",
                    "CubicInOut", "QuartIn", "QuartOut", "QuartInOut", "QuintIn", "QuintOut", "QuintInOut",
                    "SineIn", "SineOut", "SineInOut", "CircIn", "CircOut", "CircInOut", "ExpoIn", "ExpoOut",
                    "ExpoInOut", "ElasticIn", "ElasticOut", "ElastinInOut", "BackIn", "BackOut", "BackInOut",
                    "BounceIn", "BounceOut", "BounceInOut")
