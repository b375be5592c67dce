#pragma once

#include "core/tween/TweenCase.h"
#include "engine/base/Color.h"
#include "engine/scene/Event.h"
#include "engine/scene/Object.h"
#include "ui/framework/UIFade.h"
#include "ui/framework/UIPage.h"
#include "ui/framework/UIScalableObject.h"

namespace Engine {
class Button;
class CanvasGroup;
class GameObject;
class Image;
class Shadow;
class Sprite;
class Text;
} // namespace Engine

namespace Lumora::Sudsfire {

/// The level-complete page: it counts the level's coin reward up, flies coins into the balance, offers three
/// times the reward on top for a rewarded video, and then the continue button. Either way out hands control
/// back to the session controller (a scene reload).
///
/// Coins are credited to Money as soon as they are earned (the base reward by the session with the level,
/// the bonus when the video reports its reward, page or no page): the count-up and the flying coins only
/// animate the display, so leaving the app or the scene mid-count keeps the coins.
class UIComplete : public UIPage
{
public:
    static constexpr int FLYING_COINS_COUNT = 15;
    static constexpr int BONUS_MULTIPLIER = 3; // the video's bonus, on top of the base reward

    float continueButtonAppearDelay = 0.5f; // seconds before continue shows when a video is on offer
    Engine::Color activeButtonColor = Engine::Color::white(); // the x3 button when offered
    Engine::Color activeButtonShadowColor = Engine::Color(0, 0, 0, 0.5f);
    Engine::Sprite* activeAdSprite = nullptr; // video badge of the offered x3
    UIFade backgroundFade;                    // the dimmed backdrop
    UIScalableObject levelCompleteLabel;      // the title
    UIScalableObject moneyScalableObject;     // the balance widget, target of the coins
    Engine::Ref<Engine::Text> moneyAmountText;
    UIScalableObject rewardLabel;               // the reward widget
    Engine::Ref<Engine::Text> rewardAmountText; // "+N"; where the coins start
    UIScalableObject getX3ScalableObject;       // the x3 widget
    Engine::Ref<Engine::Button> getX3Button;
    Engine::Ref<Engine::Image> getX3ButtonImage;
    Engine::Ref<Engine::Image> adImage;                   // the video badge
    Engine::Ref<Engine::CanvasGroup> continueButtonGroup; // its object starts inactive

    void Fields(Engine::FieldVisitor& v) override;

    void Initialise() override;
    void PlayShowAnimation() override;
    void PlayHideAnimation() override;

    /// The continue button: leaves the page once (later presses are ignored).
    void ContinueButton();
    /// The x3 button: a rewarded video; when it earns its reward, three times the reward more, counted up,
    /// then the page leaves. A video that fails or is cancelled leaves at once without the bonus.
    void GetX3Button();
    /// Scales the reward widget in and writes "+amount", counting up from "+0" over duration seconds unless
    /// immediately; onComplted runs when the text shows the full amount.
    void ShowRewardLabel(int rewardAmounts, bool immediately, float duration,
                         Engine::SimpleCallback onComplted);
    /// Activates the continue button now, or after delayToShow seconds of game time.
    void ShowContinueButton(float delayToShow, bool immediately);
    void HideContinueButton();

    /// A leaving action has been taken.
    bool ClosePagePressed() const { return closePagePressed; }
    /// The coins this level earned: the base reward, and the bonus once earned.
    int CreditedReward() const { return creditedReward; }
    /// The x3 widget's running pulse, or none.
    const TweenCaseRef<>& GetX3PingPongCase() const { return getX3PingPongCase; }

private:
    void OnRewardCounted();
    void RefreshX3Button();
    void OnBonusVideoEnded(bool finished, int bonus);
    /// Coins fly, the balance catches up by amount, the reward widget bumps, then `then` runs.
    void FlyCoinsAndBump(int amount, Engine::SimpleCallback then);
    /// Flies coins from the reward text to the balance widget; onArrived runs once the last one lands (at
    /// once when there is nothing to fly).
    void FlyCoins(Engine::SimpleCallback onArrived);
    void RefreshBalanceText();

    bool closePagePressed = false;
    int creditedReward = 0;
    int coinsInFlight = 0; // credited, but not yet landed on the balance shown
    TweenCaseRef<> rewardCountCase;
    TweenCaseRef<> continueDelayCase;
    TweenCaseRef<> getX3PingPongCase;
    Engine::Ref<Engine::Shadow> getX3ButtonShadow;
};

} // namespace Lumora::Sudsfire
