/*
 * Runs the main loop: Step advances the clock, takes in events, catches up physics in fixed steps,
 * then updates, animates, renders and cleans up, calling the registered systems along the way.
 * Systems, hooks, queued focus changes and the quit state share one LoopState, reached through
 * L(). Quit, Fail and SetFocus only leave a request that Step acts on, whereas QuitNow delivers
 * the quit itself. Reset restores the starting state but keeps systems and hooks registered.
 */
#include "engine/scene/Application.h"
#include "engine/scene/MainThreadTasks.h"

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/internal/World.h"

#include <algorithm>
#include <csignal>
#include <vector>

namespace Engine {

namespace {
struct SystemEntry
{
    EngineSystem* system;
    int order;
};

struct ResetHook
{
    std::string name;
    int order;
    std::function<void()> reset;
};

struct LoopState
{
    std::vector<SystemEntry> systems;
    std::vector<void (*)()> frameBeginHooks;
    std::vector<ResetHook> resetHooks; // sorted by order, stable
    // Scaled seconds not yet used up by fixed steps, carried over to the next frame.
    double accumulator = 0.0;
    std::vector<bool> focusQueue;
    bool focused = true;
    bool quit = false;
    // Keeps OnApplicationQuit to a single broadcast until Reset.
    bool quitDelivered = false;
    // The first reason passed to Fail; later ones are logged but do not replace it.
    std::string failure;
};

// Created on first use, so static initialisers in other source files can register systems and
// hooks before main.
LoopState& L()
{
    static LoopState state;
    return state;
}

// Null or already listed hooks are ignored, so registering twice is harmless.
void AddOnce(std::vector<void (*)()>& hooks, void (*hook)())
{
    if (hook && std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

void RunHooks(const std::vector<void (*)()>& hooks)
{
    // A copy: a hook may add another.
    std::vector<void (*)()> copy = hooks;
    for (void (*hook)() : copy) hook();
}

// Set by the signal handler, read at the start of a frame: a handler may do nothing more.
volatile std::sig_atomic_t terminationSignal = 0;

extern "C" void OnTerminationSignal(int number)
{
    terminationSignal = 1;
    // A second one while the quit path runs ends the process.
    std::signal(number, SIG_DFL);
}

void DeliverQuit()
{
    auto& loop = L();
    if (!loop.quit || loop.quitDelivered) return;
    // Set before the broadcast, so a component that calls QuitNow from OnApplicationQuit does not
    // start another.
    loop.quitDelivered = true;
    Internal::World::Get().Broadcast([](Component& c, bool) { c.OnApplicationQuit(); }, true);
}

template <class F>
void ForEachSystem(F&& f)
{
    // A copy: systems may add or remove others while running.
    std::vector<SystemEntry> systems = L().systems;
    // A system removed during the pass is still called from the copy, so its object must live
    // until the pass ends.
    for (const SystemEntry& e : systems) f(*e.system);
}
} // namespace

Event<bool> Application::focusChanged;

void Application::AddSystem(EngineSystem* system, int order)
{
    auto& list = L().systems;
    // Adding a known system again moves it to the new order instead of having it called twice.
    RemoveSystem(system);
    // Finds the place after equal orders: with 0, 10, 10 listed, another 10 goes last and a 5 goes
    // second.
    auto it = std::upper_bound(list.begin(), list.end(), order,
                               [](int o, const SystemEntry& e) { return o < e.order; });
    list.insert(it, {system, order});
}

void Application::RemoveSystem(EngineSystem* system)
{
    std::erase_if(L().systems, [system](const SystemEntry& e) { return e.system == system; });
}

void Application::AddFrameBeginHook(void (*hook)()) { AddOnce(L().frameBeginHooks, hook); }

void Application::AddResetHook(std::string name, int order, std::function<void()> reset)
{
    // The name identifies the hook: a second one replaces the first, and an empty function just
    // removes it.
    RemoveResetHook(name);
    if (!reset) return;
    auto& hooks = L().resetHooks;
    auto it = std::upper_bound(hooks.begin(), hooks.end(), order,
                               [](int o, const ResetHook& h) { return o < h.order; });
    hooks.insert(it, {std::move(name), order, std::move(reset)});
}

void Application::RemoveResetHook(std::string_view name)
{
    std::erase_if(L().resetHooks, [name](const ResetHook& h) { return h.name == name; });
}

std::vector<std::string> Application::ResetHookNames()
{
    std::vector<std::string> names;
    for (const ResetHook& h : L().resetHooks)
        names.push_back(h.name);
    return names;
}

void Application::NotifySceneUnloaded()
{
    ForEachSystem([](EngineSystem& s) { s.OnSceneUnloaded(); });
}

void Application::SetFocus(bool hasFocus) { L().focusQueue.push_back(hasFocus); }
bool Application::isFocused() { return L().focused; }
void Application::Quit() { L().quit = true; }
bool Application::quitRequested() { return L().quit; }

void Application::QuitNow()
{
    Quit();
    DeliverQuit();
    // No frame follows: what the quit path handed to the frame's end runs now.
    MainThreadTasks::RunPending();
}

void Application::QuitOnTerminationSignals(bool on)
{
    // Drops a signal caught earlier, so it cannot quit the next frame.
    terminationSignal = 0;
    std::signal(SIGINT, on ? OnTerminationSignal : SIG_DFL);
    std::signal(SIGTERM, on ? OnTerminationSignal : SIG_DFL);
}

void Application::Fail(const std::string& reason)
{
    Log::Error(reason);
    if (L().failure.empty()) L().failure = reason;
    L().quit = true;
}

const std::string& Application::failure() { return L().failure; }

void Application::Step(float frameSeconds)
{
    auto& world = Internal::World::Get();
    auto& loop = L();
    // Keeps the clocks from running backwards.
    if (frameSeconds < 0.0f) frameSeconds = 0.0f;

    // Clock.
    Time::frameCount += 1;
    Time::unscaledDeltaTime = frameSeconds;
    Time::realtimeSinceStartup += frameSeconds;
    Time::unscaledTime += frameSeconds;
    // Limits game time after a stall, and with it the number of physics steps to catch up. With a
    // maximum of 0.1 and a time scale of 0.5, a 2 s frame adds 2 to unscaledTime but only 0.05 to
    // time.
    float gameSeconds = std::min(frameSeconds, Time::maximumDeltaTime);
    float scaled = gameSeconds * std::max(Time::timeScale, 0.0f);
    Time::deltaTime = scaled;
    Time::time += scaled;

    // 1. Platform events and input.
    if (terminationSignal) {
        terminationSignal = 0;
        Log::Info("Quitting on a termination signal");
        Quit();
    }
    // Runs before the queue is taken, so focus changes it reports through SetFocus are handled
    // this frame.
    if (pollEvents) pollEvents();
    RunHooks(loop.frameBeginHooks);
    std::vector<bool> focus;
    // Emptied by swapping, so SetFocus calls made from the callbacks wait for the next frame.
    focus.swap(loop.focusQueue);
    for (bool f : focus) {
        if (f == loop.focused) continue;
        loop.focused = f;
        world.Broadcast([](Component& c, bool v) { c.OnApplicationFocus(v); }, f);
        focusChanged.Invoke(f);
    }

    // 2. Physics loop in scaled time.
    loop.accumulator += scaled;
    // A step of zero would never use up the accumulator and the loop would not end.
    if (Time::fixedDeltaTime > 0.0f) {
        const double step = Time::fixedDeltaTime;
        // The tolerance lets a sum that rounding left just short of a step still count. With a
        // step of 0.02, 0.05 s runs two steps and leaves 0.01.
        while (loop.accumulator + 1e-7 >= step) {
            loop.accumulator -= step;
            Time::inFixedTimeStep = true;
            // Code run inside the step sees the step's length as deltaTime; the frame's value is
            // put back afterwards.
            Time::deltaTime = Time::fixedDeltaTime;
            Time::fixedTime += step;
            world.RunPendingStarts();
            world.RunFixedUpdate();
            ForEachSystem([&](EngineSystem& s) { s.OnPhysicsStep(Time::fixedDeltaTime); });
            ForEachSystem([](EngineSystem& s) { s.OnAfterPhysicsStep(); });
            Time::inFixedTimeStep = false;
            Time::deltaTime = scaled;
        }
        // The tolerance can leave a tiny negative rest.
        if (loop.accumulator < 0.0) loop.accumulator = 0.0;
    }

    // 3. Start, then Update.
    world.RunPendingStarts();
    world.RunUpdate();
    // 4. Routines.
    world.ResumeRoutines();
    // 5. Animation.
    ForEachSystem([](EngineSystem& s) { s.OnAnimate(); });
    // 6. LateUpdate.
    world.RunLateUpdate();
    // 7. Rendering.
    if (!headless) ForEachSystem([](EngineSystem& s) { s.OnRender(); });
    // 8. End of frame.
    world.ProcessDestroyQueue();
    SceneManager::ProcessPendingLoad();
    // Runs again for whatever the scene change queued, before Compact.
    world.ProcessDestroyQueue();
    world.Compact();
    ForEachSystem([](EngineSystem& s) { s.OnFrameEnd(); });

    // Placed after the frame's work, so a Quit made during any of it is delivered in the same
    // frame.
    DeliverQuit();
    // Last, so that a save the frame or its quit path asked for is on the disk when the frame ends.
    MainThreadTasks::RunPending();
}

void Application::Reset()
{
    SceneManager::Shutdown();
    NotifySceneUnloaded();
    Internal::World::Get().Reset();
    Time::Reset();
    auto& loop = L();
    loop.accumulator = 0.0;
    loop.focusQueue.clear();
    loop.focused = true;
    loop.quit = false;
    loop.quitDelivered = false;
    terminationSignal = 0;
    loop.failure.clear();
    // Subscribers are dropped and must subscribe again after a reset.
    focusChanged.Clear();

    // A copy: a hook may add or remove hooks.
    std::vector<ResetHook> hooks = loop.resetHooks;
    // Runs last and in ascending order, so hooks find the world, clock and loop state already
    // reset.
    for (const ResetHook& h : hooks)
        h.reset();
}

} // namespace Engine
