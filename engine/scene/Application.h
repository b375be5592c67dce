#pragma once

#include "engine/scene/Event.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// A service the frame loop drives (physics, animation, rendering ...). Systems are called in the order
/// given by `order`, lowest first.
class EngineSystem
{
public:
    virtual ~EngineSystem() = default;
    /// Step 2, once per physics step, after FixedUpdate of every behaviour.
    virtual void OnPhysicsStep(float /*fixedDeltaTime*/) {}
    /// Step 2, after each physics step: trigger enter/exit calls.
    virtual void OnAfterPhysicsStep() {}
    /// Step 5: animators, then rigs.
    virtual void OnAnimate() {}
    /// Step 7 (skipped headless).
    virtual void OnRender() {}
    /// Step 8, after deferred destroys.
    virtual void OnFrameEnd() {}
    /// A scene was destroyed (a load replaces it, or the engine is reset), before the next one is built.
    virtual void OnSceneUnloaded() {}
};

/// The frame loop. One frame of Step(frameSeconds):
///  1. platform events and input (pointer down/up this frame, back key, focus changes, a termination signal);
///  2. physics loop: while the scaled-time accumulator holds a step: Start of new behaviours, FixedUpdate
///     of every behaviour, one physics step of fixedDeltaTime, then trigger enter/exit calls;
///  3. Start for new behaviours, then Update;
///  4. routines resume;
///  5. animation (animators, then rigs);
///  6. LateUpdate;
///  7. rendering (skipped headless);
///  8. end of frame: deferred destroys, then a pending scene load, the quit path when a quit was asked for,
///     and last the main-thread tasks (MainThreadTasks: a platform's thread work done without threads).
class Application
{
public:
    static void Step(float frameSeconds);

    static void AddSystem(EngineSystem* system, int order = 0);
    static void RemoveSystem(EngineSystem* system);
    /// Calls OnSceneUnloaded of every system (the scene manager does, after destroying a scene).
    static void NotifySceneUnloaded();

    /// Pumps platform events (the window layer sets this); called at the start of every frame.
    static inline std::function<void()> pollEvents;
    /// Adds a call made at the start of every frame, after platform events and before focus changes (the
    /// input module applies its gathered events here). Hooks run in the order added; adding one twice
    /// keeps one. Hooks stay across Reset.
    static void AddFrameBeginHook(void (*hook)());
    /// Headless runs skip rendering.
    static inline bool headless = true;

    /// Queues a focus change; behaviours get OnApplicationFocus at the start of the next frame.
    static void SetFocus(bool hasFocus);
    static bool isFocused();
    /// Asks the main loop to stop after this frame; behaviours get OnApplicationQuit.
    static void Quit();
    static bool quitRequested();
    /// Ends a run whose frames ran out: asks to quit and, unless a frame has already done so, gives
    /// behaviours OnApplicationQuit now. Loops call it once after their last frame, so every run ends the
    /// same way.
    static void QuitNow();
    /// While on, SIGINT and SIGTERM ask to quit at the start of the next frame (a second signal ends the
    /// process as usual); off restores the default handling.
    static void QuitOnTerminationSignals(bool on);
    /// Stops the game because it cannot go on (content it needs is missing or broken): logs the reason as
    /// an error and quits after this frame with a failure exit code.
    static void Fail(const std::string& reason);
    /// The reason given to Fail, empty while all is well.
    static const std::string& failure();
    static Event<bool> focusChanged;

    /// Puts the process back as it started (tests between cases, shutdown), in this order:
    ///  1. every scene is destroyed (their components get OnDestroy), the build list is cleared, and the
    ///     systems hear OnSceneUnloaded;
    ///  2. the engine's own state: the object world, time, input, the frame loop's flags and focus
    ///     listeners;
    ///  3. the reset hooks, lowest order first, equal orders in the order they were added.
    /// Hooks run last so that nothing a destroyed component did on its way out survives the reset.
    static void Reset();

    /// Registers the reset of class-wide state outside the engine layer (a framework service's statics),
    /// run by Reset after the engine's own state. `name` says whose state it is ("SaveController"); adding
    /// a name again replaces the earlier hook and its order. Services register once, from a static
    /// initialiser in their .cpp.
    static void AddResetHook(std::string name, int order, std::function<void()> reset);
    /// Forgets the hook of that name; nothing when there is none.
    static void RemoveResetHook(std::string_view name);
    /// The names of the hooks in the order Reset runs them.
    static std::vector<std::string> ResetHookNames();
};

} // namespace Engine
