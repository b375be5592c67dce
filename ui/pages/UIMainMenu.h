#pragma once

#include "core/tween/TweenCase.h"
#include "engine/scene/Object.h"
#include "ui/framework/UIPage.h"
#include "ui/framework/UIScalableObject.h"
#include "ui/pages/UIMainMenuButton.h"

#include <functional>
#include <string>

namespace Engine {
class GameObject;
class RectTransform;
class Text;
} // namespace Engine

namespace Lumora::Sudsfire {

class SettingsPanel;

/// The main menu, shown while a level waits to be started: the pulsing tap-to-play prompt over a
/// full-screen touch area (a `UITouchHandler`), the coin balance and the level caption. Play starts from
/// the touch area; the menu's hide deactivates it at once, so a second quick tap cannot start play twice.
/// The store and more-games buttons slide in at the side and the settings corner with the menu.
class UIMainMenu : public UIPage
{
public:
    /// Seconds between starting the hide and switching the canvas off.
    static constexpr float HIDDEN_PAGE_DELAY = 0.55f;
    /// The anchored x at which the side buttons wait off-screen.
    static constexpr float STORE_AD_RIGHT_OFFSET_X = 300.0f;
    /// Seconds after the hide starts before the side buttons slide out.
    static constexpr float SIDE_BUTTONS_HIDE_DELAY = 0.1f;

    Engine::Ref<Engine::RectTransform> tapToPlayRect;       // the pulsing prompt
    Engine::Ref<Engine::GameObject> tapToPlayRaycastObject; // the area that takes the starting tap
    UIScalableObject moneyLabelScalable;                    // the coin balance widget
    Engine::Ref<Engine::Text> moneyAmountText;
    UIMainMenuButton storeButtonRect;         // the store button
    UIMainMenuButton appStoreButtonRect;      // the more-games button
    Engine::Ref<SettingsPanel> settingsPanel; // the settings corner, or none
    std::string moreGamesUrl;                 // the store page of the makers' other games; content

    void Fields(Engine::FieldVisitor& v) override;

    void Initialise() override;
    void PlayShowAnimation() override;
    void PlayHideAnimation() override;

    /// The prompt's button: a click sound only (play starts from the touch area).
    void TapToPlayButton();
    /// The store button: the menu hides, and the store opens once the hide is done.
    void StoreButton();
    /// The more-games button: opens moreGamesUrl in the browser or store app.
    void OpenURL();
    /// Writes the Money balance; at every show, so a purchase made in the store shows when the menu is back.
    void UpdateCashLabel();

    /// What opens the store page (the store installs it); without one the store button stays hidden.
    using StoreOpener = std::function<void()>;
    static void SetStoreOpener(StoreOpener opener);
    static bool HasStoreOpener();
    /// Scales the prompt in (or sets it at once), then starts its pulse.
    void ShowTapToPlay(bool immediately);
    /// Stops the pulse and scales the prompt out (or to 0 at once).
    void HideTapToPlayText(bool immediately);

private:
    void StopPrompt();

    TweenCaseRef<> tapToPlayPingPong;                   // the prompt's running pulse
    TweenCaseRef<> tapToPlayScaleCase;                  // the prompt's scale-in or scale-out
    TweenCaseRef<> hidePageDelayCase;                   // the pending canvas-off of a hide
    TweenCaseRef<> showHideStoreAdButtonDelayTweenCase; // the pending slide-out of the side buttons
    TweenCaseRef<> storeOpenDelayCase;                  // the pending opening of the store
};

} // namespace Lumora::Sudsfire
