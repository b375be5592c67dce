/*
 * Toggles the pause on the back key by switching the overlay, the global time scale and gamePaused
 * together. Resuming by key relies on Update still being called at time scale 0.
 */
#include "ui/pages/UIPauseMenu.h"

#include "engine/content/Registry.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "game/session/GameController.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(UIPauseMenu);
REGISTER_ACTION(UIPauseMenu, PauseGame);
REGISTER_ACTION(UIPauseMenu, ResumeGame);
REGISTER_ACTION(UIPauseMenu, RestartGame);

void UIPauseMenu::Update()
{
    if (!Input::GetBackKeyDown()) return;
    if (gamePaused)
        ResumeGame();
    else
        PauseGame();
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
    // Resuming first puts the time scale back to 1, so the reload is not requested with time
    // stopped.
    ResumeGame();
    GameController::ReloadGame();
}

} // namespace Lumora::Sudsfire
