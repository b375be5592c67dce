/*
 * Shows and hides the quit dialog by switching its own GameObject on and off. No separate flag is
 * kept, so IsOpen reads the state from the hierarchy. Both buttons request their sound before they
 * act.
 */
#include "ui/pages/UIQuitConfirm.h"

#include "core/audio/AudioController.h"
#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(UIQuitConfirm);
REGISTER_ACTION(UIQuitConfirm, QuitButton);
REGISTER_ACTION(UIQuitConfirm, CancelButton);

void UIQuitConfirm::Open()
{
    gameObject()->SetActive(true);
}

void UIQuitConfirm::QuitButton()
{
    AudioController::PlaySound(AudioController::Sounds().buttonSound, 1.0f, 1.0f);
    Log::Info("[UIQuitConfirm]: the player quits");
    Application::Quit();
}

void UIQuitConfirm::CancelButton()
{
    AudioController::PlaySound(AudioController::Sounds().buttonSound, 1.0f, 1.0f);
    gameObject()->SetActive(false);
}

bool UIQuitConfirm::IsOpen() const
{
    // Also false while a parent is inactive, even if Open was called.
    return gameObject()->activeInHierarchy();
}

} // namespace Lumora::Sudsfire
