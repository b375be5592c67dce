/*
 * Keeps the pause state and turns a back key press into at most one action. Update polls the key
 * and hands over to Back, which tests the possible states in a fixed order and returns at the
 * first that applies. PauseGame and ResumeGame change the overlay, the global time scale and
 * gamePaused together; Back and OnApplicationFocus read that flag to choose what to do. The quit
 * dialog is instantiated on first need and then reused.
 */
#include "ui/pages/UIPauseMenu.h"

#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "game/session/GameController.h"
#include "store/UIStorePage.h"
#include "ui/framework/UIController.h"
#include "ui/pages/SettingsPanel.h"
#include "ui/pages/UIMainMenu.h"
#include "ui/pages/UIQuitConfirm.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(UIPauseMenu);
REGISTER_ACTION(UIPauseMenu, PauseGame);
REGISTER_ACTION(UIPauseMenu, ResumeGame);
REGISTER_ACTION(UIPauseMenu, RestartGame);

namespace {

/// The shown page of a class, looked up without the registry's complaint when the scene has none.
template <class T> T* ShownPage()
{
    UIController* ui = UIController::Instance();
    if (!ui) return nullptr;
    // An empty page slot is skipped, since dynamic_cast of a null pointer gives null.
    for (const Ref<UIPage>& page : ui->pages)
        if (T* found = dynamic_cast<T*>(page.Get()); found && found->IsPageDisplayed()) return found;
    return nullptr;
}

} // namespace

void UIPauseMenu::Fields(FieldVisitor& v)
{
    v("pauseMenu", pauseMenu);
    v("quitConfirmTemplate", quitConfirmTemplate);
}

void UIPauseMenu::Update()
{
    if (Input::GetBackKeyDown()) Back();
}

UIPauseMenu::BackAction UIPauseMenu::Back()
{
    // Tested first: opening the dialog leaves the menu page as it was, so a second press would
    // otherwise fall through to OpenQuitConfirm.
    if (quitConfirm && quitConfirm->IsOpen()) {
        quitConfirm->CancelButton();
        return BackAction::ClosedQuitConfirm;
    }
    // Must precede the IsGameActive test: PauseGame does not tell GameController, so a second
    // press could pause again instead of resuming.
    if (gamePaused) {
        ResumeGame();
        return BackAction::Resumed;
    }
    if (auto* store = ShownPage<Store::UIStorePage>()) {
        store->CloseButton();
        return BackAction::ClosedStore;
    }
    UIMainMenu* menu = ShownPage<UIMainMenu>();
    if (SettingsPanel* settings = menu ? menu->settingsPanel.Get() : nullptr;
        settings && settings->IsListOpen()) {
        settings->SettingsButton();
        return BackAction::ClosedSettings;
    }
    if (GameController::IsGameActive()) {
        PauseGame();
        return BackAction::Paused;
    }
    if (menu && Platform::CanQuit() && OpenQuitConfirm()) return BackAction::AskedToQuit;
    return BackAction::None;
}

void UIPauseMenu::OnApplicationFocus(bool hasFocus)
{
    // A game left running without the player's eyes on it would be lost at 10 frames a second.
    if (hasFocus || gamePaused || !GameController::IsGameActive()) return;
    Log::Info("[UIPauseMenu]: focus lost during play: paused");
    PauseGame();
}

bool UIPauseMenu::OpenQuitConfirm()
{
    if (!quitConfirm) {
        if (!quitConfirmTemplate) {
            Log::Warning("[UIPauseMenu]: no quitConfirmTemplate: the back key cannot ask to quit");
            return false;
        }
        GameObject* dialog = Object::Instantiate(quitConfirmTemplate, transform());
        quitConfirm = dialog ? dialog->GetComponent<UIQuitConfirm>() : nullptr;
        if (!quitConfirm) {
            Log::Warning("[UIPauseMenu]: the quit dialog's prefab has no UIQuitConfirm");
            // quitConfirm is still null here, so the next press instantiates again; without the
            // destroy, failed copies would pile up under this transform.
            if (dialog) Object::Destroy(dialog);
            return false;
        }
    }
    Log::Info("[UIPauseMenu]: back on the menu: asking whether to quit");
    quitConfirm->Open();
    return true;
}

void UIPauseMenu::PauseGame()
{
    if (pauseMenu) pauseMenu->SetActive(true);
    Time::timeScale = 0.0f;
    gamePaused = true;
}

void UIPauseMenu::ResumeGame()
{
    Time::timeScale = 1.0f;
    gamePaused = false;
    if (pauseMenu) pauseMenu->SetActive(false);
}

void UIPauseMenu::RestartGame()
{
    // The time scale is static, not part of this component, so it is put back to 1 before the
    // reload.
    ResumeGame();
    GameController::ReloadGame();
}

} // namespace Lumora::Sudsfire
