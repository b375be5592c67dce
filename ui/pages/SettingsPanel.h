#pragma once

#include "core/tween/TweenCase.h"
#include "engine/base/Color.h"
#include "engine/content/FieldVisitor.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <string>

namespace Engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
} // namespace Engine

namespace Lumora::Sudsfire {

/// The main menu's settings corner: a settings button that slides in with the menu and opens a list of the
/// sound and vibration toggles (on the persisted preference settings) and the privacy and terms links.
/// `ShowPanel` and `HidePanel` are called by the menu; the buttons are bound in content.
class SettingsPanel : public Engine::Behaviour
{
public:
    static constexpr float SLIDE_TIME = 0.3f;  // seconds of the corner's slide in or out
    static constexpr float OPEN_TIME = 0.25f;  // seconds of the list's scale in
    static constexpr float CLOSE_TIME = 0.15f; // seconds of the list's scale out

    Engine::Ref<Engine::RectTransform> panelRect; // the corner; slides on x
    float hiddenPosX = -300;                      // anchored x off-screen
    Engine::Ref<Engine::RectTransform> listRect;  // the toggles and links; scales from 0
    Engine::Ref<Engine::Image> soundImage;        // the sound toggle's background
    Engine::Ref<Engine::Text> soundStateText;     // "ON" / "OFF"
    Engine::Ref<Engine::Image> vibrationImage;
    Engine::Ref<Engine::Text> vibrationStateText;
    Engine::Color onColor = Engine::Color(0.18f, 0.78f, 0.39f);  // a toggle that is on
    Engine::Color offColor = Engine::Color(0.45f, 0.49f, 0.58f); // a toggle that is off
    std::string privacyLinkUrl;                                  // the privacy policy's address; content
    std::string termsLinkUrl;                                    // the terms of use' address; content

    void Fields(Engine::FieldVisitor& v) override;
    void Awake() override;

    /// Slides the corner in (or puts it there) with its list closed, showing the current settings.
    void ShowPanel(bool immediately);
    /// Closes the list and slides the corner out (or puts it there).
    void HidePanel(bool immediately);

    /// The settings button: opens or closes the list.
    void SettingsButton();
    /// Sound on (volume 1) or off (volume 0), persisted.
    void SoundButton();
    /// Vibration on or off, persisted; switching it on gives a short vibration.
    void VibrationButton();
    void PrivacyButton();
    void TermsButton();

    bool IsPanelShown() const { return isPanelShown; }
    bool IsListOpen() const { return isListOpen; }
    /// Writes the toggles' states from the settings.
    void RefreshToggles();

private:
    void OpenList(bool open, bool immediately);

    bool isPanelShown = false;
    bool isListOpen = false;
    float shownPosX = 0; // the authored anchored x
    TweenCaseRef<> slideCase;
    TweenCaseRef<> listCase;
};

} // namespace Lumora::Sudsfire
