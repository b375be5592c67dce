#pragma once

#include "core/tween/TweenCase.h"
#include "engine/scene/Object.h"
#include "ui/framework/UIPage.h"
#include "ui/framework/UIScalableObject.h"

namespace Engine {
class GameObject;
class RectTransform;
class Text;
} // namespace Engine

namespace Lumora::Sudsfire {

/// The main menu, shown while a level waits to be started: the pulsing tap-to-play prompt over a
/// full-screen touch area (a `UITouchHandler`), the coin balance and the level caption. Play starts from
/// the touch area; the menu's hide deactivates it at once, so a second quick tap cannot start play twice.
class UIMainMenu : public UIPage
{
public:
    /// Seconds between starting the hide and switching the canvas off.
    static constexpr float HIDDEN_PAGE_DELAY = 0.55f;

    Engine::Ref<Engine::RectTransform> tapToPlayRect;       // the pulsing prompt
    Engine::Ref<Engine::GameObject> tapToPlayRaycastObject; // the area that takes the starting tap
    UIScalableObject moneyLabelScalable;                    // the coin balance widget
    Engine::Ref<Engine::Text> moneyAmountText;

    void Fields(Engine::FieldVisitor& v) override;

    void Initialise() override;
    void PlayShowAnimation() override;
    void PlayHideAnimation() override;

    /// The prompt's button: a click sound only (play starts from the touch area).
    void TapToPlayButton();
    /// Writes the Money balance; once per scene load, so the label shows the balance the scene loaded with.
    void UpdateCashLabel();
    /// Scales the prompt in (or sets it at once), then starts its pulse.
    void ShowTapToPlay(bool immediately);
    /// Stops the pulse and scales the prompt out (or to 0 at once).
    void HideTapToPlayText(bool immediately);

private:
    void StopPrompt();

    TweenCaseRef<> tapToPlayPingPong;  // the prompt's running pulse
    TweenCaseRef<> tapToPlayScaleCase; // the prompt's scale-in or scale-out
    TweenCaseRef<> hidePageDelayCase;  // the pending canvas-off of a hide
};

} // namespace Lumora::Sudsfire
