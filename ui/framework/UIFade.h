#pragma once

#include "core/tween/TweenCase.h"
#include "engine/content/FieldVisitor.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"
#include "engine/ui/Graphic.h"

namespace Engine {
class CanvasGroup;
}

namespace Lumora {

/// Fades a canvas group in or out in unscaled time, so a backdrop still fades while the game is paused.
struct UIFade
{
    Engine::Ref<Engine::CanvasGroup> fadeCanvasGroup;
    TweenCaseRef<> fadeTweenCase; // the running fade, or none

    /// From alpha 0 to 1 over duration seconds; immediately: alpha 1 and onCompleted at once.
    void Show(float duration, bool immediately = false, Engine::SimpleCallback onCompleted = {});
    /// From alpha 1 to 0 over duration seconds; immediately: alpha 0 and onCompleted at once.
    void Hide(float duration, bool immediately = false, Engine::SimpleCallback onCompleted = {});

    void Fields(Engine::FieldVisitor& v) { v("fadeCanvasGroup", fadeCanvasGroup); }

private:
    void Run(float from, float to, float duration, bool immediately, Engine::SimpleCallback onCompleted);
};

} // namespace Lumora
