/*
 * Plays the level-complete sequence as a chain of completion callbacks: the reward counts up,
 * coins fly to the balance, the reward label bumps, then the continue button appears. Taking the
 * video bonus runs the same count and flight again for the bonus and then reports the page closed
 * to GameController. The money is credited before its coins land, so coinsInFlight holds back the
 * part the balance text must not show yet. closePagePressed is shared by both buttons, so one
 * press per showing is acted on. Callbacks hold a Ref to the page and test it, because the page
 * can be destroyed while a tween or video runs.
 */
#include "ui/pages/UIComplete.h"

#include "core/audio/AudioController.h"
#include "core/currency/CurrenciesController.h"
#include "core/tween/TransformTweens.h"
#include "core/tween/Tween.h"
#include "core/ui/FloatingCloud.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/session/GameController.h"
#include "ui/pages/PagePulse.h"
#include "ui/pages/RewardedVideoOffer.h"

#include <memory>
#include <string>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(UIComplete);
REGISTER_ACTION(UIComplete, ContinueButton);
REGISTER_ACTION(UIComplete, GetX3Button);

namespace {
constexpr float WIDGET_OVERSHOOT = 1.1f;
constexpr float WIDGET_DURATION = 0.5f;   // seconds
constexpr float BACKDROP_FADE_IN = 0.3f;  // seconds
constexpr float REWARD_COUNT_TIME = 0.3f; // seconds
constexpr float BUMP_SCALE = 1.1f;
constexpr float BUMP_TIME = 0.2f;     // seconds each way
constexpr float HIDE_DURATION = 0.4f; // seconds
// Used as the peak of the reward label's scale-out. Being below 1, it makes a label at full size
// shrink to 0.4 and then to 0, with no swell first.
constexpr float REWARD_HIDE_PEAK = 0.4f;
const char* MONEY_CLOUD = "Money";

void PlayButtonSound()
{
    AudioController::PlaySound(AudioController::Sounds().buttonSound, 1.0f, 1.0f);
}
} // namespace

void UIComplete::Fields(FieldVisitor& v)
{
    v("continueButtonAppearDelay", continueButtonAppearDelay);
    v("activeButtonColor", activeButtonColor);
    v("activeButtonShadowColor", activeButtonShadowColor);
    v("activeAdSprite", activeAdSprite);
    v("backgroundFade", backgroundFade);
    v("levelCompleteLabel", levelCompleteLabel);
    v("moneyScalableObject", moneyScalableObject);
    v("moneyAmountText", moneyAmountText);
    v("rewardLabel", rewardLabel);
    v("rewardAmountText", rewardAmountText);
    v("getX3ScalableObject", getX3ScalableObject);
    v("getX3Button", getX3Button);
    v("getX3ButtonImage", getX3ButtonImage);
    v("adImage", adImage);
    v("continueButtonGroup", continueButtonGroup);
}

void UIComplete::Initialise()
{
    // The shadow is optional: without an image or a Shadow on its object this stays empty, and
    // RefreshX3Button skips the shadow colour.
    getX3ButtonShadow.Reset(getX3ButtonImage ? getX3ButtonImage->GetComponent<Shadow>() : nullptr);
    if (continueButtonGroup) continueButtonGroup->gameObject()->SetActive(false);
}

// Shows the credited balance minus the coins still flying. With 100 before the level and a reward
// of 50, the controller holds 150 and the text reads 100 until the flight lands, then 150.
void UIComplete::RefreshBalanceText()
{
    if (moneyAmountText)
        moneyAmountText->text =
            std::to_string(CurrenciesController::Get(Currency::Type::Money) - coinsInFlight);
}

void UIComplete::PlayShowAnimation()
{
    // UIController::ShowPage enables the canvas only after this call, so the page sets its own
    // flag and canvas here and also works when called directly.
    if (isPageDisplayed) return;
    isPageDisplayed = true;
    SetCanvasEnabled(true);
    closePagePressed = false;

    rewardLabel.Hide(true, WIDGET_OVERSHOOT, WIDGET_DURATION);
    getX3ScalableObject.Hide(true, WIDGET_OVERSHOOT, WIDGET_DURATION);
    moneyScalableObject.Hide(true, WIDGET_OVERSHOOT, WIDGET_DURATION);
    // The session credited the reward with the level; the balance shows what the player had before it
    // until the coins land.
    creditedReward = GameController::CreditedLevelReward();
    // Set before RefreshBalanceText, or the balance would briefly show the reward as already
    // received.
    coinsInFlight = creditedReward;
    RefreshBalanceText();

    backgroundFade.Show(BACKDROP_FADE_IN, false);
    levelCompleteLabel.Show(false, WIDGET_OVERSHOOT, WIDGET_DURATION);
    moneyScalableObject.Show(false, WIDGET_OVERSHOOT, WIDGET_DURATION);

    Ref<UIComplete> self(this);
    RefreshX3Button();
    getX3ScalableObject.Show(false, WIDGET_OVERSHOOT, WIDGET_DURATION, [self] {
        // Readiness is asked again when the scale-in ends, as it may have changed since
        // RefreshX3Button. The pulse starts only now because it drives the same scale as the
        // scale-in.
        if (self && RewardedVideoOffer::IsAdAndRewardedVideoEnabled())
            StartPulse(self->getX3ScalableObject.GetRect(), self->getX3PingPongCase, self);
    });
    ShowRewardLabel(creditedReward, false, REWARD_COUNT_TIME, [self] {
        if (self) self->OnRewardCounted();
    });
}

// Makes the button match the video's availability at this moment: hidden when none is ready,
// otherwise fully restored. SetInteractable(true) is needed because GetX3Button switches it off on
// a press.
void UIComplete::RefreshX3Button()
{
    if (!getX3Button) return;
    if (!RewardedVideoOffer::IsAdAndRewardedVideoEnabled()) {
        getX3Button->gameObject()->SetActive(false);
        return;
    }
    getX3Button->gameObject()->SetActive(true);
    getX3Button->SetInteractable(true);
    if (getX3ButtonImage) getX3ButtonImage->color = activeButtonColor;
    if (getX3ButtonShadow) getX3ButtonShadow->effectColor = activeButtonShadowColor;
    if (adImage && activeAdSprite) adImage->sprite = activeAdSprite;
}

void UIComplete::OnRewardCounted()
{
    Ref<UIComplete> self(this);
    // The continue button waits for the delay only while a video is on offer; with none ready
    // there is no other choice to make, so it appears at once.
    FlyCoinsAndBump(creditedReward, [self] {
        if (self)
            self->ShowContinueButton(self->continueButtonAppearDelay,
                                     !RewardedVideoOffer::IsAdAndRewardedVideoEnabled());
    });
}

void UIComplete::FlyCoinsAndBump(int amount, SimpleCallback then)
{
    Ref<UIComplete> self(this);
    // The amount travels with its own flight, because creditedReward may have grown by the bonus
    // before these coins land. If the page is gone on arrival, the follow-up step is dropped with
    // it.
    FlyCoins([self, amount, then = std::move(then)] {
        if (!self) return;
        // Subtracts instead of resetting to 0, since a bonus flight may already be counted. With
        // 50 and 100 in flight, the first landing leaves 100 held back.
        self->coinsInFlight -= amount;
        self->RefreshBalanceText();
        RectTransform* rewardRect = self->rewardLabel.GetRect();
        auto bump = rewardRect ? DOPushScale(rewardRect, BUMP_SCALE, 1.0f, BUMP_TIME, BUMP_TIME) : nullptr;
        // The next step hangs on the bump's end; with no label to bump it is called directly, so
        // the sequence still reaches the continue button or the closing.
        if (bump)
            bump->OnComplete(then);
        else if (then)
            then();
    });
}

void UIComplete::GetX3Button()
{
    if (closePagePressed) return;
    // Set before the video is requested, so neither button can act while it plays. It stays set
    // whatever the outcome, as both outcomes lead to the page's closing.
    closePagePressed = true;
    if (getX3Button) getX3Button->SetInteractable(false);
    PlayButtonSound();
    Ref<UIComplete> self(this);
    // Computed at the press and captured by value, so the credit does not depend on the page still
    // existing when the video ends.
    const int bonus = BONUS_MULTIPLIER * creditedReward;
    RewardedVideoOffer::ShowRewardedVideo(
        [self, bonus](bool finished) {
            // Earned when the video says so, even if the page is gone by then (a restart from the pause
            // menu while the video played): the count-up only shows it.
            if (finished) CurrenciesController::Add(Currency::Type::Money, bonus);
            // Runs after the credit, because OnBonusVideoEnded refreshes the balance on the
            // assumption that the bonus is already in it.
            if (self) self->OnBonusVideoEnded(finished, bonus);
        },
        true);
}

// An unfinished video closes the page without a bonus; a finished one first plays the bonus count
// and flight, and the page closes when the last bump ends.
void UIComplete::OnBonusVideoEnded(bool finished, int bonus)
{
    if (!finished) {
        GameController::OnCompletePageClosed();
        return;
    }
    creditedReward += bonus;
    // Offsets the credit just made, so the visible balance does not jump. With 150 shown and a
    // bonus of 100, the controller holds 250, 100 is in flight and the text still reads 150.
    coinsInFlight += bonus;
    RefreshBalanceText();
    Ref<UIComplete> self(this);
    // Counts the bonus alone from +0, not the new total in creditedReward.
    ShowRewardLabel(bonus, false, REWARD_COUNT_TIME, [self, bonus] {
        if (self) self->FlyCoinsAndBump(bonus, [] { GameController::OnCompletePageClosed(); });
    });
}

void UIComplete::ShowRewardLabel(int rewardAmounts, bool immediately, float duration,
                                 SimpleCallback onComplted)
{
    rewardLabel.Show(immediately, WIDGET_OVERSHOOT, WIDGET_DURATION);
    // Stops a count still running, so two tweens never write the same text in turn.
    KillActive(rewardCountCase);
    if (immediately) {
        if (rewardAmountText) rewardAmountText->text = "+" + std::to_string(rewardAmounts);
        if (onComplted) onComplted();
        return;
    }
    if (rewardAmountText) rewardAmountText->text = "+0";
    Ref<Text> text = rewardAmountText;
    // The tween runs on floats and the cast drops the fraction, so 49.9 reads +49. This affects
    // the label only; no amount is read back from it.
    rewardCountCase = Tween::DoFloat(0.0f, static_cast<float>(rewardAmounts), duration, [text](float value) {
        if (text) text->text = "+" + std::to_string(static_cast<int>(value));
    });
    if (onComplted && rewardCountCase) rewardCountCase->OnComplete(std::move(onComplted));
}

void UIComplete::FlyCoins(SimpleCallback onArrived)
{
    // The coins start at the reward text and head for the balance widget. Their number is fixed
    // and does not follow the amount.
    RectTransform* from = rewardAmountText ? rewardAmountText->rectTransform() : nullptr;
    FloatingCloud::SpawnCurrency(MONEY_CLOUD, from, moneyScalableObject.GetRect(), FLYING_COINS_COUNT, "",
                                 std::move(onArrived));
}

void UIComplete::ShowContinueButton(float delayToShow, bool immediately)
{
    if (!continueButtonGroup) return;
    // Cancels an earlier delayed appearance, so at most one is pending.
    KillActive(continueDelayCase);
    if (immediately) {
        continueButtonGroup->gameObject()->SetActive(true);
        return;
    }
    Ref<CanvasGroup> group = continueButtonGroup;
    continueDelayCase = Tween::DelayedCall(delayToShow, [group] {
        if (group) group->gameObject()->SetActive(true);
    });
}

void UIComplete::HideContinueButton()
{
    // The pending delay goes first; left running, it would switch the button back on after it was
    // hidden.
    KillActive(continueDelayCase);
    if (continueButtonGroup) continueButtonGroup->gameObject()->SetActive(false);
}

void UIComplete::ContinueButton()
{
    if (closePagePressed) return;
    closePagePressed = true;
    PlayButtonSound();
    GameController::OnCompletePageClosed();
}

void UIComplete::PlayHideAnimation()
{
    if (!isPageDisplayed) return;
    levelCompleteLabel.Hide(true, WIDGET_OVERSHOOT, HIDE_DURATION);
    backgroundFade.Hide(HIDE_DURATION, false);
    getX3ScalableObject.Hide(false, WIDGET_OVERSHOOT, HIDE_DURATION);
    rewardLabel.Hide(false, REWARD_HIDE_PEAK, WIDGET_DURATION);
    moneyScalableObject.Hide(false, WIDGET_OVERSHOOT, HIDE_DURATION);
    Ref<UIComplete> self(this);
    // The page counts as displayed until this fires, so a ShowPage during the 0.4 s is ignored.
    // The canvas must stay on that long for the scale-outs and the fade to be seen. The page
    // switches its canvas and flag itself and does not call UIController::OnPageClosed, so its
    // hiding raises no closed event.
    Tween::DelayedCall(HIDE_DURATION, [self] {
        if (!self) return;
        self->SetCanvasEnabled(false);
        self->isPageDisplayed = false;
    });
}

} // namespace Lumora::Sudsfire
