/*
 * Slides a menu button along x between its authored place and an off-screen x, leaving y as it is.
 * Show and Hide are the same Slide with the ends swapped and a different curve. Init has to run
 * first, because it supplies both ends.
 */
#include "ui/pages/UIMainMenuButton.h"

#include "core/tween/UITweens.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace Lumora::Sudsfire {

using namespace Engine;

void UIMainMenuButton::Init(float rectXPosBehindOfTheScreenValue)
{
    rectXPosBehindOfTheScreen = rectXPosBehindOfTheScreenValue;
    if (!rect) return;
    // Read while the rect is still at its authored place; once it is parked, this would save the
    // off-screen x instead.
    savedRectPosX = rect->anchoredPosition().x;
    button.Reset(rect->gameObject()->GetComponent<Button>());
}

void UIMainMenuButton::Show(bool immediately)
{
    Slide(immediately, rectXPosBehindOfTheScreen, savedRectPosX, showStoreAdButtonsCurve);
}

void UIMainMenuButton::Hide(bool immediately)
{
    Slide(immediately, savedRectPosX, rectXPosBehindOfTheScreen, hideStoreAdButtonsCurve);
}

void UIMainMenuButton::Slide(bool immediately, float fromX, float toX, const AnimationCurve& curve)
{
    if (!rect) return;
    if (showHideCase && showHideCase->isActive) return;
    float y = rect->anchoredPosition().y;
    if (immediately) {
        rect->SetAnchoredPosition(Vector2(toX, y));
        return;
    }
    // An animated slide starts from its full end, whatever x the rect had before.
    rect->SetAnchoredPosition(Vector2(fromX, y));
    showHideCase = DOAnchoredPosition(rect.Get(), Vector2(toX, y), showHideDuration);
    // An unauthored curve slides linearly.
    if (showHideCase && !curve.keys.empty()) showHideCase->SetCurveEasing(curve);
}

void UIMainMenuButton::SetInteractable(bool interactable)
{
    if (button) button->SetInteractable(interactable);
}

} // namespace Lumora::Sudsfire
