#pragma once

#include "core/tween/TweenCase.h"
#include "engine/content/FieldVisitor.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
class RectTransform;
}

namespace Lumora {

/// Scales one widget in or out with an overshoot, in scaled time (it stops while the game is paused).
/// A page holds one per animated widget; the rectangle is set in content.
struct UIScalableObject
{
    Engine::Ref<Engine::RectTransform> rect;
    TweenCaseRef<> scaleTweenCase; // the running scale tween, or none

    /// From 0 up to scaleMultiplier over 0.64 x duration (CubicOut), then down to 1 over 0.36 x duration
    /// (CubicIn). Immediately: scale 1 and onCompleted at once.
    void Show(bool immediately, float scaleMultiplier = 1.1f, float duration = 0.5f,
              Engine::SimpleCallback onCompleted = {});
    /// From the current scale up to scaleMultiplier over 0.36 x duration (CubicOut), then to 0 over
    /// 0.64 x duration (CubicIn). Immediately: scale 0 and onCompleted at once.
    void Hide(bool immediately, float scaleMultiplier = 1.1f, float duration = 0.5f,
              Engine::SimpleCallback onCompleted = {});

    Engine::RectTransform* GetRect() const;

    void Fields(Engine::FieldVisitor& v) { v("rect", rect); }

private:
    void Run(bool immediately, float startScale, float peakScale, float endScale, float upTime,
             float downTime, Engine::SimpleCallback onCompleted);
};

} // namespace Lumora
