/*
 * Shows and hides the main menu through overlapping tweens and delayed calls. Initialise records
 * the side buttons' places and parks them off-screen; a show then brings in the prompt, balance,
 * caption, buttons and settings together, while a hide sends them out and switches the canvas off
 * last. Pending calls are kept in fields so that a show can cancel what a hide left behind. The
 * store is reached through an installed callback, which runs once the menu has had time to hide.
 */
#include "ui/pages/UIMainMenu.h"

#include "core/audio/AudioController.h"
#include "core/currency/CurrenciesController.h"
#include "core/tween/TransformTweens.h"
#include "core/tween/Tween.h"
#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/platform/OpenURL.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/framework/UIController.h"
#include "ui/pages/PagePulse.h"
#include "ui/pages/SettingsPanel.h"
#include "ui/pages/UILevelNumberText.h"

#include <string>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(UIMainMenu);
REGISTER_ACTION(UIMainMenu, TapToPlayButton);
REGISTER_ACTION(UIMainMenu, StoreButton);
REGISTER_ACTION(UIMainMenu, OpenURL);

namespace {
constexpr float WIDGET_OVERSHOOT = 1.1f;
constexpr float WIDGET_DURATION = 0.5f; // seconds
constexpr float PROMPT_PEAK = 1.2f;
constexpr float PROMPT_GROW_TIME = 0.35f;   // seconds up to the peak when showing
constexpr float PROMPT_SETTLE_TIME = 0.2f;  // seconds from the peak to rest when showing
constexpr float PROMPT_PUSH_TIME = 0.2f;    // seconds up to the peak when hiding
constexpr float PROMPT_SHRINK_TIME = 0.35f; // seconds from the peak to nothing when hiding

// A function-local static is constructed at first use, so it is ready whatever order the static
// initialisers of other files run in.
UIMainMenu::StoreOpener& Opener()
{
    static UIMainMenu::StoreOpener opener;
    return opener;
}

// The comma expression registers the hook during static initialisation and yields true. The hook
// empties the opener, after which HasStoreOpener is false until a new one is set.
const bool RESET_REGISTERED =
    (Engine::Application::AddResetHook("UIMainMenu", 0, [] { Opener() = nullptr; }), true);

void PlayButtonSound()
{
    AudioController::PlaySound(AudioController::Sounds().buttonSound, 1.0f, 1.0f);
}
} // namespace

void UIMainMenu::SetStoreOpener(StoreOpener opener)
{
    Opener() = std::move(opener);
}
bool UIMainMenu::HasStoreOpener()
{
    return static_cast<bool>(Opener());
}

void UIMainMenu::Fields(FieldVisitor& v)
{
    v("tapToPlayRect", tapToPlayRect);
    v("tapToPlayRaycastObject", tapToPlayRaycastObject);
    v("moneyLabelScalable", moneyLabelScalable);
    v("moneyAmountText", moneyAmountText);
    v("storeButtonRect", storeButtonRect);
    v("appStoreButtonRect", appStoreButtonRect);
    v("settingsPanel", settingsPanel);
    v("moreGamesUrl", moreGamesUrl);
}

void UIMainMenu::Initialise()
{
    UpdateCashLabel();
    // Init must come before the Hide calls below: it reads the authored x, which an immediate Hide
    // overwrites with 300.
    storeButtonRect.Init(STORE_AD_RIGHT_OFFSET_X);
    appStoreButtonRect.Init(STORE_AD_RIGHT_OFFSET_X);
    // A store button that opens nothing would hide the menu for good.
    if (!HasStoreOpener() && storeButtonRect.rect) storeButtonRect.rect->gameObject()->SetActive(false);
    storeButtonRect.Hide(true);
    appStoreButtonRect.Hide(true);
    if (settingsPanel) settingsPanel->HidePanel(true);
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
    KillActive(showHideStoreAdButtonDelayTweenCase);
    isPageDisplayed = true;
    SetCanvasEnabled(true);
    if (tapToPlayRaycastObject) tapToPlayRaycastObject->SetActive(true);
    ShowTapToPlay(false);
    // Read at every show: the balance may have changed in the store since the scene loaded.
    UpdateCashLabel();
    moneyLabelScalable.Show(false, WIDGET_OVERSHOOT, WIDGET_DURATION);
    UILevelNumberText::Show(false);
    storeButtonRect.Show(false);
    appStoreButtonRect.Show(false);
    if (settingsPanel) settingsPanel->ShowPanel(false);
}

void UIMainMenu::PlayHideAnimation()
{
    if (!isPageDisplayed) return;
    KillActive(hidePageDelayCase);
    // Off before anything else: a second tap during the hide must not reach the touch area.
    if (tapToPlayRaycastObject) tapToPlayRaycastObject->SetActive(false);
    // Cleared when the hide starts, not when the canvas goes off, so a show during the hide passes
    // its guard and can cancel the pending calls.
    isPageDisplayed = false;
    HideTapToPlayText(false);
    moneyLabelScalable.Hide(false, WIDGET_OVERSHOOT, WIDGET_DURATION);
    UILevelNumberText::Hide(false);
    Ref<UIMainMenu> self(this);
    // With the default 0.3 s slide the side buttons are out at 0.1 + 0.3 = 0.4 s, before the
    // canvas goes off at 0.55 s.
    showHideStoreAdButtonDelayTweenCase = Tween::DelayedCall(SIDE_BUTTONS_HIDE_DELAY, [self] {
        if (!self) return;
        self->storeButtonRect.Hide(false);
        self->appStoreButtonRect.Hide(false);
    });
    if (settingsPanel) settingsPanel->HidePanel(false);
    // The prompt's hide takes 0.2 + 0.35 = 0.55 s and exactly fills this delay; a shorter one
    // would cut it off.
    hidePageDelayCase = Tween::DelayedCall(HIDDEN_PAGE_DELAY, [self] {
        if (self) self->SetCanvasEnabled(false);
    });
}

void UIMainMenu::TapToPlayButton()
{
    PlayButtonSound();
}

void UIMainMenu::StoreButton()
{
    if (!HasStoreOpener()) {
        Log::Warning("[UIMainMenu]: No store to open.");
        return;
    }
    // Blocks further presses while the menu leaves; the delayed call below lifts the block, so the
    // button works when the menu returns.
    storeButtonRect.SetInteractable(false);
    UIController::HidePage<UIMainMenu>();
    UILevelNumberText::Hide(false);
    Ref<UIMainMenu> self(this);
    KillActive(storeOpenDelayCase);
    // The opener does not belong to the instance, so it runs even if the menu is gone by then.
    storeOpenDelayCase = Tween::DelayedCall(HIDDEN_PAGE_DELAY, [self] {
        if (self) self->storeButtonRect.SetInteractable(true);
        if (Opener()) Opener()();
    });
    PlayButtonSound();
}

void UIMainMenu::OpenURL()
{
    Engine::OpenURL(moreGamesUrl);
    PlayButtonSound();
}

// Both cases act on tapToPlayRect, so showing or hiding the prompt stops them first; an old pulse
// would otherwise run on beside the new scaling.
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
    // Grows from 0 to 1.2 in 0.35 s and settles at 1.0 in another 0.2 s, so the pulse starts after
    // 0.55 s.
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
