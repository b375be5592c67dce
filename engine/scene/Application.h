#pragma once

#include "engine/scene/Event.h"

#include <functional>
#include <string>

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
///  1. platform events and input (pointer down/up this frame, back key, focus changes);
///  2. physics loop: while the scaled-time accumulator holds a step: Start of new behaviours, FixedUpdate
///     of every behaviour, one physics step of fixedDeltaTime, then trigger enter/exit calls;
///  3. Start for new behaviours, then Update;
///  4. routines resume;
///  5. animation (animators, then rigs);
///  6. LateUpdate;
///  7. rendering (skipped headless);
///  8. end of frame: deferred destroys, then a pending scene load.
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
    /// Adds a call made by Reset after scenes and time are reset (the input module clears its state).
    static void AddResetHook(void (*hook)());
    /// Headless runs skip rendering.
    static inline bool headless = true;

    /// Queues a focus change; behaviours get OnApplicationFocus at the start of the next frame.
    static void SetFocus(bool hasFocus);
    static bool isFocused();
    /// Asks the main loop to stop after this frame; behaviours get OnApplicationQuit.
    static void Quit();
    static bool quitRequested();
    /// Delivers OnApplicationQuit now unless it was delivered already: a run that ends without Quit (the
    /// last frame of a headless run) still reaches every quit handler once. Call it before Reset.
    static void DeliverQuit();
    /// Stops the game because it cannot go on (content it needs is missing or broken): logs the reason as
    /// an error and quits after this frame with a failure exit code.
    static void Fail(const std::string& reason);
    /// The reason given to Fail, empty while all is well.
    static const std::string& failure();
    static Event<bool> focusChanged;

    /// Destroys every scene and resets time, input and the frame loop (tests, shutdown).
    static void Reset();
};

} // namespace Engine
