#pragma once

#include "core/tween/TweenCase.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"
#include "ui/framework/UIFade.h"
#include "ui/framework/UIPage.h"
#include "ui/framework/UIScalableObject.h"

namespace Engine {
class CanvasGroup;
class GameObject;
class Text;
} // namespace Engine

namespace Lumora::Sudsfire {

/// The level-complete page: it counts the level's coin reward up, flies coins into the balance and offers
/// the continue button, which hands control back to the session controller (a scene reload).
///
/// The reward is credited to Money as soon as the page shows, and the save is marked as required: the
/// count-up and the flying coins only animate the display, so leaving the app mid-count keeps the coins.
class UIComplete : public UIPage
{
public:
    static constexpr int FLYING_COINS_COUNT = 15;

    float continueButtonAppearDelay = 0.5f; // seconds before continue shows when a video is on offer
    UIFade backgroundFade;                  // the dimmed backdrop
    UIScalableObject levelCompleteLabel;    // the title
    UIScalableObject moneyScalableObject;   // the balance widget, target of the coins
    Engine::Ref<Engine::Text> moneyAmountText;
    UIScalableObject rewardLabel;                         // the reward widget
    Engine::Ref<Engine::Text> rewardAmountText;           // "+N"; where the coins start
    Engine::Ref<Engine::CanvasGroup> continueButtonGroup; // its object starts inactive

    void Fields(Engine::FieldVisitor& v) override;

    void Initialise() override;
    void PlayShowAnimation() override;
    void PlayHideAnimation() override;

    /// The continue button: leaves the page once (later presses are ignored).
    void ContinueButton();
    /// Scales the reward widget in and writes "+amount", counting up from "+0" over duration seconds unless
    /// immediately; onComplted runs when the text shows the full amount.
    void ShowRewardLabel(int rewardAmounts, bool immediately, float duration,
                         Engine::SimpleCallback onComplted);
    /// Activates the continue button now, or after delayToShow seconds of game time.
    void ShowContinueButton(float delayToShow, bool immediately);
    void HideContinueButton();

    /// A leaving action has been taken.
    bool ClosePagePressed() const { return closePagePressed; }
    /// The coins credited by the last show.
    int CreditedReward() const { return creditedReward; }

private:
    void OnRewardCounted();
    /// Flies coins from the reward text to the balance widget; onArrived runs once the last one lands (at
    /// once when there is nothing to fly).
    void FlyCoins(Engine::SimpleCallback onArrived);
    void RefreshBalanceText();

    bool closePagePressed = false;
    int creditedReward = 0;
    TweenCaseRef<> rewardCountCase;
    TweenCaseRef<> continueDelayCase;
};

} // namespace Lumora::Sudsfire
