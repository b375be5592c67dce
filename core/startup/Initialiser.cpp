/*
 * Drives start-up in two halves and saves on focus loss and on quitting. Awake has the modules
 * create their services and Start lets them finish their set-up, so a module's StartInit can rely
 * on what the whole list created. Static flags keep a second runner from repeating either half,
 * and ownerId tells which runner may clear the first flag.
 */
#include "core/startup/Initialiser.h"

#include "core/audio/AudioController.h"
#include "core/save/SaveController.h"
#include "core/startup/GameLoading.h"
#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/platform/Screen.h"

namespace Lumora {

using Engine::Log;
using Engine::Screen;

REGISTER_COMPONENT(Initialiser);

void Initialiser::Fields(Engine::FieldVisitor& v)
{
    v("initSettings", initSettings);
    v("systemCanvas", systemCanvas);
    v("screenSettings", screenSettings);
}

void Initialiser::ApplyScreenSettings(const ScreenSettings& settings)
{
    Screen::SetSleepTimeout(settings.sleepTimeout);
    std::optional<Engine::RefreshRate> rate = Screen::refreshRateRatio();
    if (settings.setFrameRateAutomatically && rate && rate->numerator > 0 && rate->denominator > 0) {
        // The division drops the fraction: a display at 60000/1001 gets a target of 59.
        Screen::SetTargetFrameRate(rate->numerator / rate->denominator);
    } else {
        Screen::SetTargetFrameRate(static_cast<int>(settings.defaultFrameRate));
    }
}

void Initialiser::Awake()
{
    // Applied before the check, so a later runner still sets the screen from its own settings.
    ApplyScreenSettings(screenSettings);
    if (isInitialised) return;

    // The flag, canvas and object are published before the module loop, so modules can already use
    // the static getters in CreateComponent.
    isInitialised = true;
    ownerId = GetInstanceID();
    canvas = systemCanvas;
    runnerObject.Reset(gameObject());
    Object::DontDestroyOnLoad(gameObject());

    if (!initSettings) {
        Log::Error("[Initialiser]: No start-up settings: set initSettings to the module list "
                   "(databases/project_init_settings).");
        return;
    }
    for (const auto& module : initSettings->initModules) {
        if (module) module->CreateComponent(*this);
    }
}

void Initialiser::Start()
{
    Initialise(true);
}

void Initialiser::Initialise(bool loadGameScene)
{
    if (isStartInitialised) return;
    if (initSettings) {
        for (const auto& module : initSettings->initModules) {
            if (module) module->StartInit(*this);
        }
    }
    // Comes after the module loop because the audio module may create its controller as late as
    // StartInit.
    AudioController::CreateAudioListener();
    isStartInitialised = true;
    if (loadGameScene)
        GameLoading::LoadGameScene();
    else
        GameLoading::SimpleLoad();
}

void Initialiser::OnDestroy()
{
    // A second runner did nothing, so its end undoes nothing.
    if (ownerId != GetInstanceID()) return;
    // isStartInitialised stays set, so a later runner creates the services again but does not
    // repeat the second half.
    isInitialised = false;
    ownerId = 0;
}

void Initialiser::OnApplicationFocus(bool hasFocus)
{
    if (!hasFocus) SaveController::Save();
}

void Initialiser::OnApplicationQuit()
{
    SaveController::Save();
    // The write runs on a worker; the process must not end before the file is whole.
    SaveController::WaitForPendingWrites();
}

void Initialiser::ResetState()
{
    isInitialised = false;
    isStartInitialised = false;
    canvas.Reset();
    runnerObject.Reset();
    ownerId = 0;
}

} // namespace Lumora
