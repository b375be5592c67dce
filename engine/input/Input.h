#pragma once

#include "engine/base/Vector.h"

#include <functional>

namespace Engine {

enum class KeyCode { None, Escape, Space, Return, Backspace, F1, F2, F3 };

/// The primary pointer (first touch or left mouse button), the mouse wheel and a few keys. State changes are
/// gathered between frames and become visible at the start of the next frame. Screen pixels, origin bottom
/// left.
class Input
{
public:
    /// One gathered pointer or key event, as the event feed receives it.
    struct Event
    {
        enum Kind { Down, Move, Up, KeyDown, KeyUp } kind = Down;
        Vector2 position;
        KeyCode key = KeyCode::None;
    };

    /// The pointer went down in this frame.
    static bool GetPointerDown();
    /// The pointer is held.
    static bool GetPointer();
    /// The pointer went up in this frame.
    static bool GetPointerUp();
    static Vector2 pointerPosition();
    /// Presses begun since the start (or the last Reset): one a finger down, however it was delivered.
    static int pressCount();
    /// Same as the pointer calls for button 0 (the only button).
    static bool GetMouseButtonDown(int button) { return button == 0 && GetPointerDown(); }
    static bool GetMouseButton(int button) { return button == 0 && GetPointer(); }
    static bool GetMouseButtonUp(int button) { return button == 0 && GetPointerUp(); }
    static Vector2 mousePosition() { return pointerPosition(); }
    /// How far the mouse wheel turned in this frame, in notches: y > 0 turned away from the user (towards the
    /// top of a list), x > 0 tilted right. Zero on a touch screen.
    static Vector2 mouseScrollDelta();
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    /// The device's back key (Escape on desktop) went down in this frame.
    static bool GetBackKeyDown() { return GetKeyDown(KeyCode::Escape); }

    // Event feed, used by the platform layer and by tests.
    static void InjectPointerDown(Vector2 screenPosition);
    static void InjectPointerMove(Vector2 screenPosition);
    static void InjectPointerUp(Vector2 screenPosition);
    /// Down and up in the same frame: a tap.
    static void InjectTap(Vector2 screenPosition);
    static void InjectKeyDown(KeyCode key);
    static void InjectKeyUp(KeyCode key);
    /// The wheel turned by delta notches (added up until the next frame). Not an `Event`: recordings and
    /// their observer see pointer and key events only.
    static void InjectScroll(Vector2 delta);
    /// Feeds one event as the platform layer would (a replay feeds recorded ones).
    static void Inject(const Event& event);
    /// Called with every event the feed receives, from any source, before it is queued; empty to stop.
    /// Recording a run uses it.
    static void SetObserver(std::function<void(const Event&)> observer);

    /// Applies the events gathered since the last frame. The frame loop calls it at the start of every
    /// frame (Input hooks itself into Application with the first event).
    static void BeginFrame();
    /// Forgets all state and queued events (Application::Reset calls it).
    static void Reset();
};

} // namespace Engine
