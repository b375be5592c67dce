#pragma once

#include "core/startup/ProjectInitSettings.h"
#include "core/startup/ScreenSettings.h"
#include "engine/scene/Component.h"
#include "engine/ui/Canvas.h"

namespace Lumora {

/// The start-up runner, on the root object of the loading scene. It sets up the screen, runs the module
/// list (which creates the long-lived services on its object), keeps its object alive across scene loads
/// and hands over to GameLoading.
///
/// When created (Awake): applies screenSettings; a runner that finds start-up done already stops there
/// (returning to the loading scene must not create the services twice); otherwise it publishes itself and
/// its canvas, survives scene loads and calls CreateComponent of every module in list order.
/// Before its first frame (Start): Initialise(true).
///
/// Save points: losing application focus and quitting save a pending change; at quit the write is on the
/// disk before the call returns.
class Initialiser : public Engine::Behaviour
{
public:
    /// The start-up module list (data asset).
    const ProjectInitSettings* initSettings = nullptr;
    /// The canvas for system overlays (the loading screen, floating messages), published as SystemCanvas.
    Engine::Ref<Engine::Canvas> systemCanvas;
    ScreenSettings screenSettings;

    /// The first half of start-up ran (cleared when the runner that ran it is destroyed).
    static bool IsInititalized() { return isInitialised; }
    /// The second half of start-up ran (for the rest of the process).
    static bool IsStartInitialized() { return isStartInitialised; }
    /// The canvas of the runner that started the game; null before start-up.
    static Engine::Canvas* SystemCanvas() { return canvas.Get(); }
    /// The runner's object: services and their objects live on it or below it. Null before start-up.
    static Engine::GameObject* InitialiserGameObject() { return runnerObject.Get(); }

    /// The second half of start-up: StartInit of every module, the audio listener, then the game scene's
    /// load behind the loading screen (loadGameScene) or only the loading tasks. Runs once per process.
    void Initialise(bool loadGameScene);

    /// Sets the sleep timeout and the target frame rate from settings: the display's refresh rate (whole
    /// frames per second) when asked for and known, else the default rate.
    static void ApplyScreenSettings(const ScreenSettings& settings);

    /// Forgets both start-up flags and the published objects (tests: a new process).
    static void ResetState();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;
    void Fields(Engine::FieldVisitor& v) override;

private:
    static inline bool isInitialised = false;
    static inline bool isStartInitialised = false;
    static inline Engine::Ref<Engine::Canvas> canvas;
    static inline Engine::Ref<Engine::GameObject> runnerObject;
    // Instance id of the runner that ran the first half (0: none); only its end undoes it. An id, because
    // a handle no longer resolves while its object is being destroyed.
    static inline int ownerId = 0;
};

} // namespace Lumora
