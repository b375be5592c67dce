#pragma once

#include "core/tween/TweenCase.h"
#include "engine/base/AnimationCurve.h"
#include "engine/content/FieldVisitor.h"
#include "engine/scene/Object.h"

namespace Engine {
class Button;
class RectTransform;
} // namespace Engine

namespace Lumora::Sudsfire {

/// One of the main menu's side buttons (store, more games): it slides in from an off-screen x to its authored
/// x and back, eased by its two curves. The menu owns one per button; the curves and duration are content.
struct UIMainMenuButton
{
    Engine::Ref<Engine::RectTransform> rect;
    Engine::AnimationCurve showStoreAdButtonsCurve; // easing of the slide in, 0..1 over 0..1
    Engine::AnimationCurve hideStoreAdButtonsCurve; // easing of the slide out
    float showHideDuration = 0.3f;                  // seconds of one slide

    /// Stores the off-screen anchored x, reads the authored x and finds the button on the rect.
    void Init(float rectXPosBehindOfTheScreen);
    /// Slides to the authored x (or puts it there at once); ignored while a slide runs.
    void Show(bool immediately);
    /// Slides to the off-screen x (or puts it there at once); ignored while a slide runs.
    void Hide(bool immediately);
    void SetInteractable(bool interactable);

    float SavedRectPosX() const { return savedRectPosX; }
    float RectXPosBehindOfTheScreen() const { return rectXPosBehindOfTheScreen; }
    Engine::Button* GetButton() const { return button.Get(); }
    /// The running slide, or none.
    const TweenCaseRef<>& ShowHideCase() const { return showHideCase; }

    void Fields(Engine::FieldVisitor& v)
    {
        v("rect", rect);
        v("showStoreAdButtonsCurve", showStoreAdButtonsCurve);
        v("hideStoreAdButtonsCurve", hideStoreAdButtonsCurve);
        v("showHideDuration", showHideDuration);
    }

private:
    void Slide(bool immediately, float fromX, float toX, const Engine::AnimationCurve& curve);

    float savedRectPosX = 0;             // the authored anchored x
    float rectXPosBehindOfTheScreen = 0; // where it waits off-screen
    TweenCaseRef<> showHideCase;
    Engine::Ref<Engine::Button> button;
};

} // namespace Lumora::Sudsfire
