/*
 * Runs the page shown after a lost level. A show first puts the widgets into their starting state
 * in one go, with replay usable from the first frame; a delayed call then brings in the title and
 * the skip widget, and the skip's pulse starts from the callback of that scale-in. Both buttons
 * share one flag, so the first press decides and hands over to GameController, and the page does
 * not start its own hide. Delayed callbacks hold a ref to the page and test it before use.
 */
#include "ui/pages/UIGameOver.h"

#include "core/audio/AudioController.h"
#include "core/tween/Tween.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/session/GameController.h"
#include "ui/pages/PagePulse.h"
#include "ui/pages/RewardedVideoOffer.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(UIGameOver);
REGISTER_ACTION(UIGameOver, SkipButton);
REGISTER_ACTION(UIGameOver, ReplayButton);

namespace {
constexpr float TITLE_OVERSHOOT = 1.1f;
constexpr float SKIP_OVERSHOOT = 1.05f;
constexpr float WIDGET_DURATION = 0.5f; // seconds
constexpr float BACKDROP_FADE = 0.3f;   // seconds, in and out

void PlayButtonSound()
{
    AudioController::PlaySound(AudioController::Sounds().buttonSound, 1.0f, 1.0f);
}
} // namespace

void UIGameOver::Fields(FieldVisitor& v)
{
    v("activeButtonColor", activeButtonColor);
    v("activeButtonShadowColor", activeButtonShadowColor);
    v("activeAdSprite", activeAdSprite);
    v("levelFailed", levelFailed);
    v("backgroundFade", backgroundFade);
    v("skipButtonRect", skipButtonRect);
    v("skipButton", skipButton);
    v("skipButtonImage", skipButtonImage);
    v("skipAdImage", skipAdImage);
    v("replayButton", replayButton);
    v("replayText", replayText);
    v("causeText", causeText);
    v("shotCauseText", shotCauseText);
    v("runnerCauseText", runnerCauseText);
    v("enemyTouchCauseText", enemyTouchCauseText);
    v("unknownCauseText", unknownCauseText);
}

void UIGameOver::Initialise()
{
    // Looked up once here and reused at each skip update; it stays null when there is no skip
    // image.
    skipButtonShadow.Reset(skipButtonImage ? skipButtonImage->GetComponent<Shadow>() : nullptr);
}

void UIGameOver::PlayShowAnimation()
{
    if (isPageDisplayed) return;
    isPageDisplayed = true;
    SetCanvasEnabled(true);
    // Cleared at each show, or a press from the previous showing would leave both buttons dead.
    closePagePressed = false;

    // Hidden at once, without animation, so the delayed scale-in below starts from the hidden
    // state.
    levelFailed.Hide(true, TITLE_OVERSHOOT, WIDGET_DURATION);
    skipButtonRect.Hide(true, TITLE_OVERSHOOT, WIDGET_DURATION);
    // Replay is the page's default: there from the first frame, whether or not a video is on offer.
    ShowReplayButton(0, true);
    UpdateSkipButton();
    UpdateCauseText();
    backgroundFade.Show(BACKDROP_FADE, false);

    Ref<UIGameOver> self(this);
    KillActive(showDelayCase);
    // Title and skip come in after 0.24 s and take 0.5 s, so the pulse can start about 0.74 s into
    // the show. The offer is asked for again at that point, because it may have changed since
    // UpdateSkipButton ran.
    showDelayCase = Tween::DelayedCall(SHOW_DELAY, [self] {
        if (!self) return;
        self->levelFailed.Show(false, TITLE_OVERSHOOT, WIDGET_DURATION);
        self->skipButtonRect.Show(false, SKIP_OVERSHOOT, WIDGET_DURATION, [self] {
            if (self && RewardedVideoOffer::IsAdAndRewardedVideoEnabled())
                StartPulse(self->skipButtonRect.GetRect(), self->skipPingPongCase, self);
        });
    });
}

void UIGameOver::SetReplayActive(bool active)
{
    if (replayButton) replayButton->gameObject()->SetActive(active);
    if (replayText) replayText->gameObject()->SetActive(active);
}

void UIGameOver::ShowReplayButton(float delayToShow, bool immediately)
{
    // Drops an earlier delayed activation in both cases, so at most one is pending. With
    // immediately set, delayToShow is ignored.
    KillActive(replayDelayCase);
    if (immediately) {
        SetReplayActive(true);
        return;
    }
    Ref<UIGameOver> self(this);
    replayDelayCase = Tween::DelayedCall(delayToShow, [self] {
        if (self) self->SetReplayActive(true);
    });
}

void UIGameOver::HideReplayButton()
{
    // Without this, a pending delayed activation would bring the replay option back after it was
    // hidden.
    KillActive(replayDelayCase);
    SetReplayActive(false);
}

void UIGameOver::UpdateSkipButton()
{
    if (!skipButton) return;
    // Without an offer the button's object is switched off and its colours and badge are left as
    // they are; the next update with an offer sets them again.
    if (!RewardedVideoOffer::IsAdAndRewardedVideoEnabled()) {
        skipButton->gameObject()->SetActive(false);
        return;
    }
    skipButton->gameObject()->SetActive(true);
    skipButton->SetInteractable(true);
    if (skipButtonImage) skipButtonImage->color = activeButtonColor;
    if (skipButtonShadow) skipButtonShadow->effectColor = activeButtonShadowColor;
    // With no sprite assigned, the badge keeps the one it already has.
    if (skipAdImage && activeAdSprite) skipAdImage->sprite = activeAdSprite;
}

const std::string& UIGameOver::CauseText(LossCause cause) const
{
    switch (cause) {
    case LossCause::Shot:
        return shotCauseText;
    case LossCause::Runner:
        return runnerCauseText;
    case LossCause::EnemyTouch:
        return enemyTouchCauseText;
    case LossCause::Unknown:
        break;
    }
    // Reached for Unknown and for a value outside the listed cases. The result refers to a member
    // string, so it must not be kept longer than the page.
    return unknownCauseText;
}

void UIGameOver::UpdateCauseText()
{
    if (causeText) causeText->text = CauseText(GameController::LastLossCause());
}

void UIGameOver::SkipButton()
{
    if (closePagePressed) return;
    // Set before the controller is called, so a second press, on this button or on replay, returns
    // early without a sound or another request.
    closePagePressed = true;
    PlayButtonSound();
    GameController::OnSkipLevelPressed();
}

void UIGameOver::ReplayButton()
{
    if (closePagePressed) return;
    closePagePressed = true;
    PlayButtonSound();
    GameController::OnGameOverPageClosed();
}

// The page counts as displayed until the 0.3 s fade is over, unlike a page that clears the flag at
// the start of its hide. A show requested during the fade is therefore ignored.
void UIGameOver::PlayHideAnimation()
{
    if (!isPageDisplayed) return;
    backgroundFade.Hide(BACKDROP_FADE, false);
    Ref<UIGameOver> self(this);
    // Waits exactly as long as the fade, so the canvas is not cut off while the backdrop is still
    // fading. The skip's pulse runs on until then and is stopped with the canvas.
    Tween::DelayedCall(BACKDROP_FADE, [self] {
        if (!self) return;
        self->SetCanvasEnabled(false);
        self->isPageDisplayed = false;
        KillActive(self->skipPingPongCase);
    });
}

} // namespace Lumora::Sudsfire
