#include "ui/pages/PagePulse.h"

#include "core/tween/TransformTweens.h"
#include "engine/ui/RectTransform.h"

namespace Lumora::Sudsfire {

using namespace Engine;

namespace {
constexpr float PULSE_MIN_SCALE = 1.0f;
constexpr float PULSE_MAX_SCALE = 1.05f;
constexpr float PULSE_TIME = 0.9f; // seconds for one beat up and down
} // namespace

void StartPulse(RectTransform* rect, TweenCaseRef<>& slot, Ref<Object> owner)
{
    if (!rect) return;
    slot = DOPingPongScale(rect, PULSE_MIN_SCALE, PULSE_MAX_SCALE, PULSE_TIME, Ease::Type::QuadIn,
                           Ease::Type::QuadOut, 0.0f, true);
    if (!slot) return;
    // One case is one beat: each completed beat starts the next (a killed one never completes).
    Ref<RectTransform> target(rect);
    TweenCaseRef<>* slotPtr = &slot;
    slot->OnComplete([target, slotPtr, owner] {
        if (!owner || !target) return;
        StartPulse(target.Get(), *slotPtr, owner);
    });
}

} // namespace Lumora::Sudsfire
