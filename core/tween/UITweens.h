/*
 * Animates the layout and drawing values of UI elements: anchored position, size, preferred
 * height, colour, alpha, fill and font size. Each DO operation hands its target to StartTweenCase,
 * which creates the case, and with it captures the start value, and then starts it. Plain values
 * go through a property struct and TweenCaseProperty; the fade, the arc and the shake need more
 * than a plain blend, so they bring their own Invoke and DefaultComplete. Operations on a
 * rectangle accept any component and find its rectangle with RectOf. A null target ends in a
 * logged error and an empty handle, with nothing animated.
 */
#pragma once

// Tween cases on UI elements (rectangles, graphics, canvas groups, images, texts, layout elements) and the
// operations that start them, in the form of TransformTweens.h: target, result, time, then delay, unscaled
// time and list.
//     DOAnchoredPosition(panel, {0, startY + 100}, 0.4f)->SetEasing(Ease::Type::SineInOut);
//     DOFade(previewCanvasGroup, 1.0f, 0.3f);
//     DOFillAmount(progressbarImage, 0.5f, 0.4f)->SetEasing(Ease::Type::CubicOut);

#include "core/tween/TweenCaseFunction.h"
#include "engine/base/AnimationCurve.h"
#include "engine/base/Random.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Lumora {

namespace UIProperty {
// Get runs once, when the case is created; Set runs in every step and again on completion. Set
// therefore has to cope with values beyond the result, which an overshooting easing produces.
// Value decides which TweenValue::Lerp overload does the blending.
struct AnchoredPosition
{
    using Target = Engine::RectTransform;
    using Value = Engine::Vector2;
    static Value Get(Target& t) { return t.anchoredPosition(); }
    static void Set(Target& t, Value v) { t.SetAnchoredPosition(v); }
};
struct AnchoredPosition3D
{
    using Target = Engine::RectTransform;
    using Value = Engine::Vector3;
    static Value Get(Target& t) { return t.anchoredPosition3D(); }
    static void Set(Target& t, Value v) { t.SetAnchoredPosition3D(v); }
};
// Serves both DOSize and DOSizeScale: a scale is turned into an absolute size before the case is
// created, so the case itself deals in sizes only.
struct SizeDelta
{
    using Target = Engine::RectTransform;
    using Value = Engine::Vector2;
    static Value Get(Target& t) { return t.sizeDelta(); }
    static void Set(Target& t, Value v) { t.SetSizeDelta(v); }
};
struct PreferredHeight
{
    using Target = Engine::LayoutElement;
    using Value = float;
    static Value Get(Target& t) { return t.preferredHeight; }
    static void Set(Target& t, Value v) { t.preferredHeight = v; }
};
// Blends all four channels, alpha included, from the colour captured at creation. Run beside a
// TweenCaseGraphicFade on the same graphic, it overwrites the faded alpha whenever it steps later.
struct GraphicColor
{
    using Target = Engine::Graphic;
    using Value = Engine::Color;
    static Value Get(Target& t) { return t.color; }
    static void Set(Target& t, Value v) { t.color = v; }
};
struct CanvasGroupAlpha
{
    using Target = Engine::CanvasGroup;
    using Value = float;
    static Value Get(Target& t) { return t.alpha; }
    static void Set(Target& t, Value v) { t.alpha = v; }
};
struct ImageFill
{
    using Target = Engine::Image;
    using Value = float;
    static Value Get(Target& t) { return t.fillAmount; }
    static void Set(Target& t, Value v) { t.fillAmount = v; }
};
// An int value, so the size moves in whole steps: from 10 to 13 at eased progress 0.5 the blend is
// 11.5, which rounds to 12.
struct TextFontSize
{
    using Target = Engine::Text;
    using Value = int;
    static Value Get(Target& t) { return t.fontSize; }
    static void Set(Target& t, Value v) { t.fontSize = v; }
};
} // namespace UIProperty

using TweenCaseRectTransformAnchoredPosition = TweenCaseProperty<UIProperty::AnchoredPosition>;
using TweenCaseRectTransformAnchoredPosition3D = TweenCaseProperty<UIProperty::AnchoredPosition3D>;
using TweenCaseRectTransformSizeScale = TweenCaseProperty<UIProperty::SizeDelta>;
using TweenCaseLayoutElementPrefferedHeight = TweenCaseProperty<UIProperty::PreferredHeight>;
using TweenCaseGraphicColor = TweenCaseProperty<UIProperty::GraphicColor>;
using TweenCaseCanvasGroupFade = TweenCaseProperty<UIProperty::CanvasGroupAlpha>;
using TweenCaseImageFill = TweenCaseProperty<UIProperty::ImageFill>;
using TweenCaseTextFontSize = TweenCaseProperty<UIProperty::TextFontSize>;

/// A graphic's alpha; red, green and blue are read afresh every step, so colour changes made meanwhile stay.
class TweenCaseGraphicFade final : public TweenCaseFunction<Engine::Graphic, float>
{
public:
    TweenCaseGraphicFade(Engine::Graphic* object, float result) : TweenCaseFunction(object, result)
    {
        // The base constructor stores the target and the result but not the start, so it is read
        // here. A null object leaves the start at 0 instead of being dereferenced.
        if (object) startValue = object->color.a;
    }
    void Invoke(float) override
    {
        Engine::Graphic& g = TargetObject();
        // Only the alpha comes from the captured start: from 1 to 0 at eased progress 0.25 it
        // becomes 0.75, whatever alpha the graphic holds at that moment.
        g.color = g.color.WithAlpha(TweenValue::Lerp(startValue, resultValue, Interpolate(state)));
    }
    // Reads the colour once more, so a red, green or blue change made since the last step survives
    // completion.
    void DefaultComplete() override { TargetObject().color = TargetObject().color.WithAlpha(resultValue); }
};

/// The anchored position towards a result, raised by an authored curve of the eased progress (an arc).
class TweenCaseRectTransformAnchoredPositionWithVerticalOffset final
    : public TweenCaseFunction<Engine::RectTransform, Engine::Vector2>
{
public:
    Engine::AnimationCurve verticalOffset; // offset in reference pixels over progress 0..1

    TweenCaseRectTransformAnchoredPositionWithVerticalOffset(Engine::RectTransform* object,
                                                             Engine::Vector2 result,
                                                             Engine::AnimationCurve curve)
        : TweenCaseFunction(object, result), verticalOffset(std::move(curve))
    {
        if (object) startValue = object->anchoredPosition();
    }
    void Invoke(float) override
    {
        // One eased progress drives both the blend and the curve, so the arc stays tied to the
        // distance covered rather than to time. An overshooting easing also evaluates the curve
        // outside 0..1.
        float p = Interpolate(state);
        Engine::Vector2 v = TweenValue::Lerp(startValue, resultValue, p);
        // From (0, 0) to (100, 0) with a curve value of 40 at 0.5, eased progress 0.5 gives (50,
        // 40).
        TargetObject().SetAnchoredPosition({v.x, v.y + verticalOffset.Evaluate(p)});
    }
    // The curve is left out here, so it should be 0 at progress 1; any other end value makes y
    // jump by that amount on completion.
    void DefaultComplete() override { TargetObject().SetAnchoredPosition(resultValue); }
};

/// The anchored position jittered around its start by a random point in the unit circle times the
/// magnitude times the eased progress; back at the start when it ends.
class TweenCaseRectTransformShake final : public TweenCaseFunction<Engine::RectTransform, float>
{
public:
    // The fixed centre of the jitter. Each step offsets from it and not from the current position,
    // so the random offsets never add up to a drift.
    Engine::Vector2 startPosition;

    TweenCaseRectTransformShake(Engine::RectTransform* object, float magnitude)
        : TweenCaseFunction(object, magnitude)
    {
        if (object) startPosition = object->anchoredPosition();
    }
    void Invoke(float) override
    {
        // resultValue holds the magnitude, not a position. With magnitude 10 and eased progress
        // 0.5 the point lies within 5 of the start, so a rising easing makes the shake strongest
        // just before it ends.
        TargetObject().SetAnchoredPosition(startPosition + Engine::Random::insideUnitCircle() *
                                                               (resultValue * Interpolate(state)));
    }
    void DefaultComplete() override { TargetObject().SetAnchoredPosition(startPosition); }
};

namespace Internal {
// Lets callers pass a graphic or any other component instead of its rectangle. The cast gives null
// when the object's transform is not a RectTransform, and StartTweenCase then treats it like a
// missing target.
inline Engine::RectTransform* RectOf(Engine::Component* c)
{
    return c ? dynamic_cast<Engine::RectTransform*>(c->transform()) : nullptr;
}
} // namespace Internal

/// Anchored 2D position of a rectangle (or of a graphic's rectangle).
inline TweenCaseRef<TweenCaseRectTransformAnchoredPosition> DOAnchoredPosition(Engine::Component* tweenObject,
                                                                               Engine::Vector2 resultValue,
                                                                               float time,
                                                                               TweenOptions options = {})
{
    // The value type selects the overload: a Vector2 result comes here, a Vector3 result goes to
    // the case that also animates z.
    return StartTweenCase<TweenCaseRectTransformAnchoredPosition>(time, options,
                                                                  Internal::RectOf(tweenObject), resultValue);
}
/// Anchored position with its z.
inline TweenCaseRef<TweenCaseRectTransformAnchoredPosition3D>
DOAnchoredPosition(Engine::Component* tweenObject, Engine::Vector3 resultValue, float time,
                   TweenOptions options = {})
{
    return StartTweenCase<TweenCaseRectTransformAnchoredPosition3D>(
        time, options, Internal::RectOf(tweenObject), resultValue);
}
/// Anchored position along an arc: the curve's value at the eased progress is added to y.
inline TweenCaseRef<TweenCaseRectTransformAnchoredPositionWithVerticalOffset>
DOAnchoredPositionWithVerticalOffset(Engine::Component* tweenObject, Engine::Vector2 resultValue,
                                     Engine::AnimationCurve verticalOffset, float time,
                                     TweenOptions options = {})
{
    // The curve arrives by value and is moved on into the case, which keeps its own for as long as
    // it runs.
    return StartTweenCase<TweenCaseRectTransformAnchoredPositionWithVerticalOffset>(
        time, options, Internal::RectOf(tweenObject), resultValue, std::move(verticalOffset));
}
/// Shakes the anchored position by up to magnitude reference pixels.
inline TweenCaseRef<TweenCaseRectTransformShake> DOAnchoredPositionShake(Engine::Component* tweenObject,
                                                                         float magnitude, float time,
                                                                         TweenOptions options = {})
{
    // The magnitude travels as the case's result value, so the easing set on the returned case
    // shapes how the shake builds up.
    return StartTweenCase<TweenCaseRectTransformShake>(time, options, Internal::RectOf(tweenObject),
                                                       magnitude);
}
/// The rectangle's size (sizeDelta) to resultValue.
inline TweenCaseRef<TweenCaseRectTransformSizeScale>
DOSize(Engine::Component* tweenObject, Engine::Vector2 resultValue, float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseRectTransformSizeScale>(time, options, Internal::RectOf(tweenObject),
                                                           resultValue);
}
/// The rectangle's size to its current size times scale.
inline TweenCaseRef<TweenCaseRectTransformSizeScale> DOSizeScale(Engine::Component* tweenObject, float scale,
                                                                 float time, TweenOptions options = {})
{
    Engine::RectTransform* rt = Internal::RectOf(tweenObject);
    // Needs the rectangle before the case exists, hence the null check; the placeholder size is
    // never used, because StartTweenCase refuses a null target. A size of (200, 100) with scale
    // 1.5 gives (300, 150). Called again in mid-animation, it scales the size reached so far.
    Engine::Vector2 result = rt ? rt->sizeDelta() * scale : Engine::Vector2();
    return StartTweenCase<TweenCaseRectTransformSizeScale>(time, options, rt, result);
}
inline TweenCaseRef<TweenCaseLayoutElementPrefferedHeight>
DOPreferredHeight(Engine::LayoutElement* tweenObject, float resultValue, float time,
                  TweenOptions options = {})
{
    // Takes the layout element itself; unlike the rectangle operations, it does no lookup from
    // other components.
    return StartTweenCase<TweenCaseLayoutElementPrefferedHeight>(time, options, tweenObject, resultValue);
}
inline TweenCaseRef<TweenCaseGraphicColor> DOColor(Engine::Graphic* tweenObject, Engine::Color resultValue,
                                                   float time, TweenOptions options = {})
{
    // Animates alpha along with the colour, so resultValue needs the alpha wanted at the end; use
    // DOFade to change alpha alone.
    return StartTweenCase<TweenCaseGraphicColor>(time, options, tweenObject, resultValue);
}
/// A graphic's alpha only.
inline TweenCaseRef<TweenCaseGraphicFade> DOFade(Engine::Graphic* tweenObject, float resultValue, float time,
                                                 TweenOptions options = {})
{
    return StartTweenCase<TweenCaseGraphicFade>(time, options, tweenObject, resultValue);
}
inline TweenCaseRef<TweenCaseCanvasGroupFade> DOFade(Engine::CanvasGroup* tweenObject, float resultValue,
                                                     float time, TweenOptions options = {})
{
    // The pointer's type chooses between the two DOFade overloads, so a bare nullptr would be
    // ambiguous. This one writes the group's own alpha and leaves the graphics' colours alone.
    return StartTweenCase<TweenCaseCanvasGroupFade>(time, options, tweenObject, resultValue);
}
inline TweenCaseRef<TweenCaseImageFill> DOFillAmount(Engine::Image* tweenObject, float resultValue,
                                                     float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseImageFill>(time, options, tweenObject, resultValue);
}
inline TweenCaseRef<TweenCaseTextFontSize> DOFontSize(Engine::Text* tweenObject, int resultValue, float time,
                                                      TweenOptions options = {})
{
    // Takes an int result, so a fractional size is cut to a whole number at the call, before the
    // per-step rounding applies.
    return StartTweenCase<TweenCaseTextFontSize>(time, options, tweenObject, resultValue);
}

} // namespace Lumora
