/*
 * Drives the alpha of one canvas group with at most one fade at a time. Show and Hide differ only
 * in the end values they pass to Run.
 */
#include "ui/framework/UIFade.h"

#include "core/tween/UITweens.h"
#include "engine/base/Log.h"
#include "engine/ui/Graphic.h"

namespace Lumora {

using namespace Engine;

void UIFade::Show(float duration, bool immediately, SimpleCallback onCompleted)
{
    Run(0.0f, 1.0f, duration, immediately, std::move(onCompleted));
}

void UIFade::Hide(float duration, bool immediately, SimpleCallback onCompleted)
{
    Run(1.0f, 0.0f, duration, immediately, std::move(onCompleted));
}

void UIFade::Run(float from, float to, float duration, bool immediately, SimpleCallback onCompleted)
{
    // Stops the earlier fade first, or two tweens would write the same alpha.
    KillActive(fadeTweenCase);
    fadeTweenCase = nullptr;
    if (!fadeCanvasGroup) {
        Log::Error(
            "[UIFade]: No canvas group is set. Point \"fadeCanvasGroup\" at the backdrop's CanvasGroup.");
        // Still called, so a flow waiting for the fade goes on.
        if (onCompleted) onCompleted();
        return;
    }
    if (immediately) {
        fadeCanvasGroup->alpha = to;
        if (onCompleted) onCompleted();
        return;
    }
    // Starts from the fixed value, even if an interrupted fade left another alpha.
    fadeCanvasGroup->alpha = from;
    fadeTweenCase = DOFade(fadeCanvasGroup.Get(), to, duration, {.unscaledTime = true});
    if (onCompleted && fadeTweenCase) fadeTweenCase->OnComplete(std::move(onCompleted));
}

} // namespace Lumora
