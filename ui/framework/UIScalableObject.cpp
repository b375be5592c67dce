#include "ui/framework/UIScalableObject.h"

#include "core/tween/TransformTweens.h"
#include "engine/base/Log.h"
#include "engine/ui/RectTransform.h"

namespace Lumora {

using namespace Engine;

namespace {
// Share of the duration spent on the overshooting part of a scale-in (and on the dip before a scale-out).
constexpr float LONG_PART = 0.64f;
constexpr float SHORT_PART = 0.36f;
} // namespace

RectTransform* UIScalableObject::GetRect() const
{
    return rect.Get();
}

void UIScalableObject::Show(bool immediately, float scaleMultiplier, float duration,
                            SimpleCallback onCompleted)
{
    Run(immediately, 0.0f, scaleMultiplier, 1.0f, LONG_PART * duration, SHORT_PART * duration,
        std::move(onCompleted));
}

void UIScalableObject::Hide(bool immediately, float scaleMultiplier, float duration,
                            SimpleCallback onCompleted)
{
    // A scale-out starts from wherever the widget is now.
    float current = rect ? rect->localScale().x : 1.0f;
    Run(immediately, current, scaleMultiplier, 0.0f, SHORT_PART * duration, LONG_PART * duration,
        std::move(onCompleted));
}

void UIScalableObject::Run(bool immediately, float startScale, float peakScale, float endScale, float upTime,
                           float downTime, SimpleCallback onCompleted)
{
    KillActive(scaleTweenCase);
    scaleTweenCase = nullptr;
    if (!rect) {
        // A flow waiting on this widget must still go on.
        Log::Error("[UIScalableObject]: No rect is set. Point the widget's \"rect\" at its RectTransform.");
        if (onCompleted) onCompleted();
        return;
    }
    if (immediately) {
        rect->SetLocalScale(Vector3::one() * endScale);
        if (onCompleted) onCompleted();
        return;
    }
    rect->SetLocalScale(Vector3::one() * startScale);
    scaleTweenCase = DOPushScale(rect.Get(), peakScale, endScale, upTime, downTime, Ease::Type::CubicOut,
                                 Ease::Type::CubicIn);
    if (onCompleted && scaleTweenCase) scaleTweenCase->OnComplete(std::move(onCompleted));
}

} // namespace Lumora
