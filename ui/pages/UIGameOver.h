#pragma once

#include "core/tween/TweenCase.h"
#include "engine/base/Color.h"
#include "engine/scene/Object.h"
#include "game/session/GameController.h"
#include "ui/framework/UIFade.h"
#include "ui/framework/UIPage.h"
#include "ui/framework/UIScalableObject.h"

#include <string>

namespace Engine {
class Button;
class Image;
class Shadow;
class Sprite;
class Text;
} // namespace Engine

namespace Lumora::Sudsfire {

/// The game-over page: it names what ended the level, shows replay as the default at once, and offers to
/// skip the failed level for a rewarded video as the second choice. Without a video on offer the skip
/// button is not shown. Either choice hands control back to the session controller (a scene reload).
class UIGameOver : public UIPage
{
public:
    /// Seconds after the show starts before the title and the skip button come in.
    static constexpr float SHOW_DELAY = 0.24f;

    Engine::Color activeButtonColor = Engine::Color::white();
    Engine::Color activeButtonShadowColor = Engine::Color(0, 0, 0, 0.5f);
    Engine::Sprite* activeAdSprite = nullptr; // the video badge of the offered skip
    UIScalableObject levelFailed;             // the title
    UIFade backgroundFade;
    UIScalableObject skipButtonRect; // the skip widget
    Engine::Ref<Engine::Button> skipButton;
    Engine::Ref<Engine::Image> skipButtonImage;
    Engine::Ref<Engine::Image> skipAdImage;
    Engine::Ref<Engine::Button> replayButton;
    Engine::Ref<Engine::Text> replayText;
    Engine::Ref<Engine::Text> causeText; // what ended the level, from the session's loss cause
    // The cause's wording, per cause.
    std::string shotCauseText = "Shot by an armed enemy";
    std::string runnerCauseText = "Caught by a runner";
    std::string enemyTouchCauseText = "An enemy reached you";
    std::string unknownCauseText;

    void Fields(Engine::FieldVisitor& v) override;

    void Initialise() override;
    void PlayShowAnimation() override;
    void PlayHideAnimation() override;

    /// The skip button: leaves once, through the rewarded-video skip.
    void SkipButton();
    /// The replay option: leaves once, replaying the level.
    void ReplayButton();
    /// Activates the replay option now, or after delayToShow seconds of game time.
    void ShowReplayButton(float delayToShow, bool immediately);
    void HideReplayButton();
    /// Offers the skip when a video is ready; otherwise removes the skip button.
    void UpdateSkipButton();
    /// Writes what ended the level (`GameController::LastLossCause`) into `causeText`.
    void UpdateCauseText();
    /// The wording of a cause.
    const std::string& CauseText(LossCause cause) const;

    bool ClosePagePressed() const { return closePagePressed; }
    /// The skip widget's running pulse, or none.
    const TweenCaseRef<>& SkipPingPongCase() const { return skipPingPongCase; }

private:
    void SetReplayActive(bool active);

    bool closePagePressed = false;
    TweenCaseRef<> skipPingPongCase;
    TweenCaseRef<> showDelayCase;
    TweenCaseRef<> replayDelayCase;
    Engine::Ref<Engine::Shadow> skipButtonShadow;
};

} // namespace Lumora::Sudsfire
