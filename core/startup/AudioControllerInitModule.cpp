/*
 * Adds an AudioController to the initialiser's game object and initialises it, which requires
 * PrefsSettings to exist. CreateComponent makes the first attempt and sets deferred when the
 * settings are absent. StartInit then tries once more, and creates nothing if they are still
 * absent.
 */
#include "core/startup/AudioControllerInitModule.h"

#include "core/audio/AudioController.h"
#include "core/audio/PrefsSettings.h"
#include "core/startup/Initialiser.h"
#include "engine/base/Log.h"

namespace Lumora {

using Engine::Log;

REGISTER_SUBTYPE(InitModule, AudioControllerInitModule);

void AudioControllerInitModule::CreateComponent(Initialiser& initialiser)
{
    // Reset on each run, so a flag left from an earlier one cannot make StartInit add a second
    // controller.
    deferred = false;
    if (!PrefsSettings::Instance()) {
        Log::Error(
            "[Initialiser]: The Audio Controller module runs before the preference settings are set up: "
            "put the Prefs Settings module before it in the module list. The audio controller is created "
            "after the other modules.");
        deferred = true;
        return;
    }
    Create(initialiser);
}

void AudioControllerInitModule::StartInit(Initialiser& initialiser)
{
    if (!deferred) return;
    // Cleared before the check, so a repeated StartInit does nothing whether or not this attempt
    // succeeds.
    deferred = false;
    if (!PrefsSettings::Instance()) {
        Log::Error(
            "[Initialiser]: No preference settings were set up, so the game runs without sound: add the "
            "Prefs Settings module to the module list.");
        return;
    }
    Create(initialiser);
}

void AudioControllerInitModule::Create(Initialiser& initialiser)
{
    Engine::GameObject* runner = initialiser.gameObject();
    auto* controller = runner->AddComponent<AudioController>();
    controller->Init(audioSettings, runner);
    // Init refuses missing settings (and logs why); music needs a working controller.
    if (playRandomMusic && AudioController::instance() == controller) AudioController::PlayRandomMusic();
}

} // namespace Lumora
