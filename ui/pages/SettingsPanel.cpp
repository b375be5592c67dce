/*
 * Slides a corner panel along x between its authored place and hiddenPosX, and scales its list of
 * buttons open and closed. Awake records the authored x and parks the panel, so it has to run
 * before ShowPanel, which slides to that x. slideCase and listCase hold the latest slide and list
 * animation, and a new movement kills the old one first. The sound and vibration buttons change
 * AudioController and then redraw from it, so the panel keeps no copy of those settings.
 */
#include "ui/pages/SettingsPanel.h"

#include "core/audio/AudioController.h"
#include "core/audio/Vibration.h"
#include "core/tween/TransformTweens.h"
#include "core/tween/UITweens.h"
#include "engine/content/Registry.h"
#include "engine/platform/OpenURL.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(SettingsPanel);
REGISTER_ACTION(SettingsPanel, SettingsButton);
REGISTER_ACTION(SettingsPanel, SoundButton);
REGISTER_ACTION(SettingsPanel, VibrationButton);
REGISTER_ACTION(SettingsPanel, PrivacyButton);
REGISTER_ACTION(SettingsPanel, TermsButton);

namespace {
void PlayButtonSound()
{
    AudioController::PlaySound(AudioController::Sounds().buttonSound, 1.0f, 1.0f);
}
} // namespace

void SettingsPanel::Fields(FieldVisitor& v)
{
    v("panelRect", panelRect);
    v("hiddenPosX", hiddenPosX);
    v("listRect", listRect);
    v("soundImage", soundImage);
    v("soundStateText", soundStateText);
    v("vibrationImage", vibrationImage);
    v("vibrationStateText", vibrationStateText);
    v("onColor", onColor);
    v("offColor", offColor);
    v("privacyLinkUrl", privacyLinkUrl);
    v("termsLinkUrl", termsLinkUrl);
}

void SettingsPanel::Awake()
{
    if (panelRect) {
        // Read before the panel is parked; afterwards the position would give hiddenPosX and the
        // panel would have no way back to its authored place.
        shownPosX = panelRect->anchoredPosition().x;
        panelRect->SetAnchoredPosition(Vector2(hiddenPosX, panelRect->anchoredPosition().y));
    }
    OpenList(false, true);
    RefreshToggles();
}

void SettingsPanel::ShowPanel(bool immediately)
{
    isPanelShown = true;
    RefreshToggles();
    // Closed at once, not animated, so a list left open earlier does not ride in with the panel.
    OpenList(false, true);
    if (!panelRect) return;
    KillActive(slideCase);
    float y = panelRect->anchoredPosition().y;
    if (immediately) {
        panelRect->SetAnchoredPosition(Vector2(shownPosX, y));
        return;
    }
    // An animated show starts from the hidden x even when it cuts off a hide halfway, while
    // HidePanel starts from wherever the panel is.
    panelRect->SetAnchoredPosition(Vector2(hiddenPosX, y));
    slideCase = DOAnchoredPosition(panelRect.Get(), Vector2(shownPosX, y), SLIDE_TIME);
    if (slideCase) slideCase->SetEasing(Ease::Type::CubicOut);
}

void SettingsPanel::HidePanel(bool immediately)
{
    isPanelShown = false;
    OpenList(false, immediately);
    if (!panelRect) return;
    KillActive(slideCase);
    float y = panelRect->anchoredPosition().y;
    if (immediately) {
        panelRect->SetAnchoredPosition(Vector2(hiddenPosX, y));
        return;
    }
    slideCase = DOAnchoredPosition(panelRect.Get(), Vector2(hiddenPosX, y), SLIDE_TIME);
    if (slideCase) slideCase->SetEasing(Ease::Type::CubicIn);
}

void SettingsPanel::OpenList(bool open, bool immediately)
{
    isListOpen = open;
    if (!listRect) return;
    KillActive(listCase);
    GameObject* list = listRect->gameObject();
    if (immediately) {
        listRect->SetLocalScale(open ? Vector3::one() : Vector3::zero());
        list->SetActive(open);
        return;
    }
    list->SetActive(true);
    if (open) {
        // An immediate close leaves the scale at zero on every axis. Width is put back to 1 here,
        // so the list unfolds by its height alone.
        listRect->SetLocalScale(Vector3(1.0f, 0.0f, 1.0f));
        listCase = DOScale(listRect.Get(), 1.0f, OPEN_TIME);
        if (listCase) listCase->SetEasing(Ease::Type::BackOut);
        return;
    }
    Ref<GameObject> listRef(list);
    listCase = DOScale(listRect.Get(), Vector3(1.0f, 0.0f, 1.0f), CLOSE_TIME);
    if (!listCase) return;
    listCase->SetEasing(Ease::Type::CubicIn);
    // The object goes inactive only once the list is flat. If the list is reopened before that,
    // the kill above drops this callback with its case, so the open list is not switched off.
    listCase->OnComplete([listRef] {
        if (listRef) listRef->SetActive(false);
    });
}

void SettingsPanel::SettingsButton()
{
    PlayButtonSound();
    OpenList(!isListOpen, false);
}

void SettingsPanel::SoundButton()
{
    // Any volume above 0 counts as on: a press at 0.4 goes to 0, and the next press goes to 1, not
    // back to 0.4.
    bool on = AudioController::GetVolume() > 0.0f;
    AudioController::SetVolume(on ? 0.0f : 1.0f);
    RefreshToggles();
    // Heard only when the sound has just come on.
    PlayButtonSound();
}

void SettingsPanel::VibrationButton()
{
    bool on = !AudioController::IsVibrationEnabled();
    AudioController::SetVibrationState(on);
    RefreshToggles();
    PlayButtonSound();
    if (on) Vibration::Vibrate(AudioController::Vibrations().shortVibration);
}

void SettingsPanel::PrivacyButton()
{
    PlayButtonSound();
    OpenURL(privacyLinkUrl);
}

void SettingsPanel::TermsButton()
{
    PlayButtonSound();
    OpenURL(termsLinkUrl);
}

void SettingsPanel::RefreshToggles()
{
    bool soundOn = AudioController::GetVolume() > 0.0f;
    bool vibrationOn = AudioController::IsVibrationEnabled();
    if (soundImage) soundImage->color = soundOn ? onColor : offColor;
    if (soundStateText) soundStateText->text = soundOn ? "ON" : "OFF";
    if (vibrationImage) vibrationImage->color = vibrationOn ? onColor : offColor;
    if (vibrationStateText) vibrationStateText->text = vibrationOn ? "ON" : "OFF";
}

} // namespace Lumora::Sudsfire
