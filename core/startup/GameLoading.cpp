/*
 * Runs a load as a coroutine over static state, one step a frame. LoadGameScene and SimpleLoad
 * both go through Start, which needs the tween engine to exist; LoadRoutine then works through the
 * tasks from AddTask and, for a full load, the next scene in the build list. Progress turns the
 * routine's counters into a bar value when asked. A static initialiser registers a reset hook that
 * clears this state for a new run.
 */
#include "core/startup/GameLoading.h"

#include <algorithm>

#include "core/ResetOrder.h"
#include "core/startup/Initialiser.h"
#include "core/tween/Tween.h"
#include "engine/base/Log.h"
#include "engine/content/LazyContent.h"
#include "engine/scene/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace Lumora {

using Engine::Log;
using Engine::NextFrame;
using Engine::SceneManager;
using Engine::Time;

void GameLoading::LoadGameScene(Engine::SimpleCallback onSceneLoaded)
{
    if (isLoading()) {
        Log::Warning("[Loading]: The game scene is loading already.");
        return;
    }
    SetLoadingMessage(LOADING_MESSAGE);
    Start(std::move(onSceneLoaded), true);
}

void GameLoading::SimpleLoad(Engine::SimpleCallback onSceneLoaded)
{
    if (isLoading()) {
        Log::Warning("[Loading]: The game scene is loading already.");
        return;
    }
    Start(std::move(onSceneLoaded), false);
}

bool GameLoading::Start(Engine::SimpleCallback onSceneLoaded, bool loadScene)
{
    // The routine lives on the tween engine's component, which survives the scene load it starts.
    if (!Tween::instance) {
        Log::Error(
            "[Loading]: The tween engine is not set up, so the game cannot load: put the Tween module in "
            "the start-up module list.");
        return false;
    }
    routine = Tween::InvokeRoutine(LoadRoutine(std::move(onSceneLoaded), loadScene));
    return static_cast<bool>(routine);
}

LoadingTask* GameLoading::AddTask(std::unique_ptr<LoadingTask> task)
{
    if (!task) return nullptr;
    if (tasksPassed) {
        Log::Warning(
            "[Loading]: A loading task was added after the loader went through its tasks; it starts only "
            "if the game loads again.");
    }
    // The returned pointer survives growth of the vector, because each task has its own
    // allocation; it ends with Reset.
    tasks.push_back(std::move(task));
    return tasks.back().get();
}

void GameLoading::SetLoadingMessage(const std::string& text)
{
    message = text;
    float progress = operation ? operation->progress : 0.0f;
    OnLoading.Invoke(progress, message);
}

void GameLoading::MarkAsReadyToHide()
{
    readyToHide = true;
}

Engine::Routine GameLoading::LoadRoutine(Engine::SimpleCallback onSceneLoaded, bool loadScene)
{
    // Only the loader's state is cleared, not the flags on the tasks: a task still marked active
    // and finished from an earlier load is passed in one frame without a second Activate.
    readyToHide = false;
    tasksPassed = false;
    finished = false;
    tasksDone = 0;
    lazyPeak = 0;
    shownProgress = 0;
    double stamp = Time::realtimeSinceStartup;
    startedAt = stamp;

    size_t taskIndex = 0;
    while (taskIndex < tasks.size()) {
        LoadingTask* task = tasks[taskIndex].get();
        // Marked before the call, so a task that takes several frames is started only once.
        if (!task->isActive) {
            task->isActive = true;
            task->Activate();
        }
        // Even a task that finishes inside Activate costs one frame, so three such tasks take
        // three frames.
        if (task->isFinished) ++taskIndex;
        tasksDone = taskIndex;
        co_await NextFrame{};
    }
    tasksPassed = true;

    if (loadScene) {
        int targetScene = SceneManager::GetActiveScene().buildIndex() + 1;
        // With active scene 0, a list of two scenes gives target 1; a list of one leaves nothing
        // to load.
        if (targetScene < 1 || targetScene >= SceneManager::sceneCountInBuildSettings()) {
            // Nothing to load: the loading screen stays, as it does for a game scene that never gets ready.
            Log::Error("[Loading]: First scene is missing!");
            co_return;
        }
        double minimumFinishTime = stamp + MINIMUM_LOADING_TIME;
        operation = SceneManager::LoadSceneAsync(targetScene);
        if (!operation) co_return; // the scene manager said why
        operation->allowSceneActivation = false;

        // With a start at 10.0 s and a load done at 11.2 s, the loop runs on to the first frame at
        // or after 12.0 s. Activation is released at 0.9 without regard to that time, so the game
        // scene can come up behind the screen.
        while (!(operation->isDone && stamp >= minimumFinishTime)) {
            co_await NextFrame{};
            stamp = Time::realtimeSinceStartup;
            OnLoading.Invoke(1.0f, message);
            if (operation->progress >= 0.9f) operation->allowSceneActivation = true;
        }
        operation.reset();

        // The flag was cleared at the start of the routine, not here, so a call to
        // MarkAsReadyToHide during the scene load counts and this wait is skipped.
        while (!readyToHide)
            co_await NextFrame{};

        OnLoading.Invoke(1.0f, DONE_MESSAGE);
        co_await NextFrame{};
    }

    finished = true;
    if (onSceneLoaded) onSceneLoaded();
    OnLoadingFinished.Invoke();
}

float GameLoading::Progress()
{
    if (startedAt < 0) return 0;
    // Shares of the bar: the tasks, then the scene's load, then the content made behind the screen until the
    // game scene says it is ready.
    constexpr float TASKS = 0.15f, SCENE = 0.45f, CONTENT = 0.3f;
    // For example, 2 of 4 tasks done give 0.075, the scene half loaded gives 0.375, and 4 makers
    // left from a peak of 10 give 0.78.
    float work = 1;
    if (!finished) {
        if (!tasksPassed) {
            work = tasks.empty() ? TASKS : TASKS * static_cast<float>(tasksDone) / tasks.size();
        } else if (operation && !operation->isDone) {
            work = TASKS + SCENE * operation->progress;
        } else {
            const int waiting = Engine::LazyContent::waiting();
            lazyPeak = std::max(lazyPeak, waiting);
            float made = lazyPeak > 0 ? 1.0f - static_cast<float>(waiting) / lazyPeak : 1.0f;
            work = TASKS + SCENE + CONTENT * made;
            if (readyToHide) work = 0.95f;
        }
    }
    // The smaller of work and time wins: 1 s in, the bar shows at most 0.5 even if the work is
    // further along.
    float time = static_cast<float>((Time::realtimeSinceStartup - startedAt) / MINIMUM_LOADING_TIME);
    shownProgress = std::max(shownProgress, std::clamp(std::min(work, time), 0.0f, 1.0f));
    return shownProgress;
}

namespace {
// A new run loads from its first scene again, with no tasks or listeners of the last one.
const bool RESET_REGISTERED = (Engine::Application::AddResetHook("GameLoading", RESET_ORDER_STARTUP,
                                                                 [] {
                                                                     GameLoading::Reset();
                                                                     Initialiser::ResetState();
                                                                 }),
                               true);
} // namespace

void GameLoading::Reset()
{
    // Stopped before the rest is cleared: the routine's scene loop uses operation after each
    // frame, and that pointer is dropped below.
    if (routine.IsRunning()) Tween::StopCustomRoutine(routine);
    routine = {};
    tasks.clear();
    operation.reset();
    readyToHide = false;
    tasksPassed = false;
    tasksDone = 0;
    startedAt = -1;
    finished = false;
    lazyPeak = 0;
    shownProgress = 0;
    message.clear();
    OnLoading.Clear();
    OnLoadingFinished.Clear();
}

} // namespace Lumora
