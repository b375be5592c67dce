#include "ui/pages/UIMainMenu.h"

#include "core/audio/AudioController.h"
#include "core/currency/CurrenciesController.h"
#include "core/tween/TransformTweens.h"
#include "core/tween/Tween.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/pages/PagePulse.h"
#include "ui/pages/UILevelNumberText.h"

#include <string>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(UIMainMenu);
REGISTER_ACTION(UIMainMenu, TapToPlayButton);

namespace {
constexpr float WIDGET_OVERSHOOT = 1.1f;
constexpr float WIDGET_DURATION = 0.5f; // seconds
constexpr float PROMPT_PEAK = 1.2f;
constexpr float PROMPT_GROW_TIME = 0.35f;   // seconds up to the peak when showing
constexpr float PROMPT_SETTLE_TIME = 0.2f;  // seconds from the peak to rest when showing
constexpr float PROMPT_PUSH_TIME = 0.2f;    // seconds up to the peak when hiding
constexpr float PROMPT_SHRINK_TIME = 0.35f; // seconds from the peak to nothing when hiding
} // namespace

void UIMainMenu::Fields(FieldVisitor& v)
{
    v("tapToPlayRect", tapToPlayRect);
    v("tapToPlayRaycastObject", tapToPlayRaycastObject);
    v("moneyLabelScalable", moneyLabelScalable);
    v("moneyAmountText", moneyAmountText);
}

void UIMainMenu::Initialise()
{
    UpdateCashLabel();
}

void UIMainMenu::UpdateCashLabel()
{
    if (moneyAmountText)
        moneyAmountText->text = std::to_string(CurrenciesController::Get(Currency::Type::Money));
}

void UIMainMenu::PlayShowAnimation()
{
    if (isPageDisplayed) return;
    // A hide still waiting to switch the canvas off must not switch off the menu shown again.
    KillActive(hidePageDelayCase);
    isPageDisplayed = true;
    SetCanvasEnabled(true);
    if (tapToPlayRaycastObject) tapToPlayRaycastObject->SetActive(true);
    ShowTapToPlay(false);
    moneyLabelScalable.Show(false, WIDGET_OVERSHOOT, WIDGET_DURATION);
    UILevelNumberText::Show(false);
}

void UIMainMenu::PlayHideAnimation()
{
    if (!isPageDisplayed) return;
    KillActive(hidePageDelayCase);
    // Off before anything else: a second tap during the hide must not reach the touch area.
    if (tapToPlayRaycastObject) tapToPlayRaycastObject->SetActive(false);
    isPageDisplayed = false;
    HideTapToPlayText(false);
    moneyLabelScalable.Hide(false, WIDGET_OVERSHOOT, WIDGET_DURATION);
    UILevelNumberText::Hide(false);
    Ref<UIMainMenu> self(this);
    hidePageDelayCase = Tween::DelayedCall(HIDDEN_PAGE_DELAY, [self] {
        if (self) self->SetCanvasEnabled(false);
    });
}

void UIMainMenu::TapToPlayButton()
{
    AudioController::PlaySound(AudioController::Sounds().buttonSound, 1.0f, 1.0f);
}

void UIMainMenu::StopPrompt()
{
    KillActive(tapToPlayPingPong);
    KillActive(tapToPlayScaleCase);
}

void UIMainMenu::ShowTapToPlay(bool immediately)
{
    StopPrompt();
    if (!tapToPlayRect) return;
    Ref<UIMainMenu> self(this);
    if (immediately) {
        tapToPlayRect->SetLocalScale(Vector3::one());
        StartPulse(tapToPlayRect.Get(), tapToPlayPingPong, self);
        return;
    }
    tapToPlayRect->SetLocalScale(Vector3::zero());
    tapToPlayScaleCase = DOPushScale(tapToPlayRect.Get(), PROMPT_PEAK, 1.0f, PROMPT_GROW_TIME,
                                     PROMPT_SETTLE_TIME, Ease::Type::CubicOut, Ease::Type::CubicIn);
    if (tapToPlayScaleCase)
        tapToPlayScaleCase->OnComplete([self] {
            if (self) StartPulse(self->tapToPlayRect.Get(), self->tapToPlayPingPong, self);
        });
}

void UIMainMenu::HideTapToPlayText(bool immediately)
{
    StopPrompt();
    if (!tapToPlayRect) return;
    if (immediately) {
        tapToPlayRect->SetLocalScale(Vector3::zero());
        return;
    }
    tapToPlayScaleCase = DOPushScale(tapToPlayRect.Get(), PROMPT_PEAK, 0.0f, PROMPT_PUSH_TIME,
                                     PROMPT_SHRINK_TIME, Ease::Type::CubicOut, Ease::Type::CubicIn);
}

} // namespace Lumora::Sudsfire
