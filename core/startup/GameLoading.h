#pragma once

#include "core/startup/LoadingTask.h"
#include "engine/scene/Event.h"
#include "engine/scene/Routine.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class AsyncOperation;
}

namespace Lumora {

/// Loads the game scene behind the loading screen. The routine runs on the tween engine's component (which
/// survives scene loads), one step per frame:
///  1. clears isReadyToHide and takes the real time as its stamp;
///  2. runs the loading tasks in order: a task not yet active is marked active and activated (once); a
///     finished one moves the loader on; one frame passes per look;
///  3. the game scene is the one after the active scene in the build list; when there is none it logs
///     "[Loading]: First scene is missing!" and stops there (the loading screen stays);
///  4. loads that scene in the background with activation held back until the load reaches 0.9, and keeps
///     the screen up until MINIMUM_LOADING_TIME of real time has passed since the stamp (tasks count);
///  5. waits until the game scene calls MarkAsReadyToHide;
///  6. raises OnLoading(1, "Done"), waits a frame, calls onSceneLoaded, raises OnLoadingFinished.
///
/// Real time is Engine::Time::realtimeSinceStartup: wall-clock seconds in a window, and the sum of the
/// frame steps in a headless run (which runs at its own pace, so a headless loading screen holds for 2.0 s
/// of its own frames, 120 frames of 1/60 s, however fast they are computed). Time scale never shortens it.
class GameLoading
{
public:
    /// Shortest time the loading screen stays up, seconds of real time.
    static constexpr float MINIMUM_LOADING_TIME = 2.0f;
    static constexpr const char* LOADING_MESSAGE = "Loading..";
    static constexpr const char* DONE_MESSAGE = "Done";

    /// Sets the message "Loading.." and starts the load routine (see above). A second call while a load
    /// runs is logged and ignored.
    static void LoadGameScene(Engine::SimpleCallback onSceneLoaded = {});
    /// Runs only the loading tasks, then calls onSceneLoaded and raises OnLoadingFinished; loads no scene.
    static void SimpleLoad(Engine::SimpleCallback onSceneLoaded = {});
    /// Appends a task; the loader owns it for the rest of the process. Returns the task (null for null). A
    /// task added after the running loader went through its list is logged: it waits for the next load.
    static LoadingTask* AddTask(std::unique_ptr<LoadingTask> task);
    /// Stores the message and raises OnLoading with the background load's progress (0 when none runs).
    static void SetLoadingMessage(const std::string& message);
    /// Tells the loader that the game scene is running and the loading screen may go.
    static void MarkAsReadyToHide();

    /// (state 0..1, message) while loading.
    static inline Engine::Event<float, std::string> OnLoading;
    /// The loading screen may hide.
    static inline Engine::Event<> OnLoadingFinished;

    static bool isReadyToHide() { return readyToHide; }
    static const std::string& loadingMessage() { return message; }
    /// The background load in progress, or null.
    static Engine::AsyncOperation* loadingOperation() { return operation.get(); }
    static const std::vector<std::unique_ptr<LoadingTask>>& loadingTasks() { return tasks; }
    /// True from the start of a load routine until it ends (finished or stopped).
    static bool isLoading() { return routine.IsRunning(); }
    /// How far loading has come, 0..1, never going back within a load: the tasks, the scene's load, the
    /// content made behind the loading screen and the game scene's readiness, held back to the share of
    /// MINIMUM_LOADING_TIME gone (the screen stays that long), so a bar moves evenly to its end.
    static float Progress();

    /// Stops a running routine and forgets tasks, messages and subscribers (tests).
    static void Reset();

private:
    static Engine::Routine LoadRoutine(Engine::SimpleCallback onSceneLoaded, bool loadScene);
    static bool Start(Engine::SimpleCallback onSceneLoaded, bool loadScene);

    static inline std::vector<std::unique_ptr<LoadingTask>> tasks;
    static inline std::shared_ptr<Engine::AsyncOperation> operation;
    static inline bool readyToHide = false;
    static inline bool tasksPassed = false; // the last routine went through the whole task list
    static inline std::string message;
    static inline Engine::RoutineHandle routine;
    static inline size_t tasksDone = 0;    // tasks of the running routine finished so far
    static inline double startedAt = -1;   // real time the running routine began; -1: none ran
    static inline bool finished = false;   // the last routine ran to its end
    static inline int lazyPeak = 0;        // most content makers waiting since the scene loaded
    static inline float shownProgress = 0; // the last Progress(), which never goes back
};

} // namespace Lumora
