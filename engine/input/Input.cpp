/*
 * Turns pointer, key and wheel events into state that stays fixed between two BeginFrame calls.
 * Pointer and key events are shown to the observer and then queued; BeginFrame replays the queue
 * in order into the flags that the queries read. Wheel notches bypass both the queue and the
 * observer and are only summed. Everything lives in one InputState with no lock, so injecting,
 * querying and BeginFrame belong on the same thread.
 */
#include "engine/input/Input.h"

#include "engine/scene/Application.h"

#include <vector>

namespace Engine {

namespace {
// Must match the number of KeyCode values, None included: the key arrays are indexed by the enum
// without a range check.
constexpr int KEY_COUNT = 8;

using InputEvent = Input::Event;

struct InputState
{
    std::vector<InputEvent> queue;
    std::function<void(const InputEvent&)> observer;
    bool held = false, down = false, up = false;
    int presses = 0;
    Vector2 position;
    Vector2 scroll, scrollQueued; // notches: this frame's, and those gathered for the next one
    bool keyHeld[KEY_COUNT] = {};
    bool keyDown[KEY_COUNT] = {};
};

// Built by the first caller, so it is usable even while other files' statics are still being
// initialised.
InputState& S()
{
    static InputState state;
    return state;
}

// Events only reach the game through the queue, so hooking into the frame loop with the first one is
// early enough: until then every query reads the empty state.
void Hook()
{
    static const bool hooked = [] {
        Application::AddFrameBeginHook(&Input::BeginFrame);
        Application::AddResetHook("Input", 0, &Input::Reset);
        return true;
    }();
    (void)hooked;
}

void Push(const InputEvent& e)
{
    Hook();
    if (S().observer) S().observer(e);
    S().queue.push_back(e);
}
} // namespace

bool Input::GetPointerDown() { return S().down; }
bool Input::GetPointer() { return S().held; }
bool Input::GetPointerUp() { return S().up; }
Vector2 Input::pointerPosition() { return S().position; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }
int Input::pressCount() { return S().presses; }
bool Input::GetKeyDown(KeyCode key) { return S().keyDown[static_cast<int>(key)]; }
bool Input::GetKey(KeyCode key) { return S().keyHeld[static_cast<int>(key)]; }

void Input::InjectPointerDown(Vector2 p) { Push({InputEvent::Down, p}); }
void Input::InjectPointerMove(Vector2 p) { Push({InputEvent::Move, p}); }
void Input::InjectPointerUp(Vector2 p) { Push({InputEvent::Up, p}); }
void Input::InjectTap(Vector2 p)
{
    InjectPointerDown(p);
    InjectPointerUp(p);
}
void Input::InjectKeyDown(KeyCode key) { Push({InputEvent::KeyDown, {}, key}); }
void Input::InjectKeyUp(KeyCode key) { Push({InputEvent::KeyUp, {}, key}); }
void Input::InjectScroll(Vector2 delta)
{
    // Scrolling does not pass through Push, so it has to hook the frame loop itself.
    Hook();
    S().scrollQueued += delta;
}
void Input::Inject(const Event& event) { Push(event); }
void Input::SetObserver(std::function<void(const Event&)> observer) { S().observer = std::move(observer); }

void Input::BeginFrame()
{
    InputState& s = S();
    // The down and up flags last one frame, while the held flags carry over.
    s.down = s.up = false;
    s.scroll = s.scrollQueued;
    s.scrollQueued = Vector2::zero();
    for (bool& k : s.keyDown) k = false;
    // A press and release within one frame still counts as a press in it (and a release).
    for (const InputEvent& e : s.queue) {
        switch (e.kind) {
        case InputEvent::Down:
            // A Down while already held moves the pointer but is no new press. Starting unheld,
            // Down, Up, Down in one frame adds two presses and leaves down, up and held all true.
            if (!s.held) {
                s.down = true;
                ++s.presses;
            }
            s.held = true;
            s.position = e.position;
            break;
        case InputEvent::Move: s.position = e.position; break;
        case InputEvent::Up:
            if (s.held) s.up = true;
            s.held = false;
            s.position = e.position;
            break;
        case InputEvent::KeyDown:
            // A repeated KeyDown for a held key does not raise keyDown again.
            if (!s.keyHeld[static_cast<int>(e.key)]) s.keyDown[static_cast<int>(e.key)] = true;
            s.keyHeld[static_cast<int>(e.key)] = true;
            break;
        case InputEvent::KeyUp: s.keyHeld[static_cast<int>(e.key)] = false; break;
        }
    }
    s.queue.clear();
}

// This drops the observer as well, so a recorder has to set it again.
void Input::Reset() { S() = InputState(); }

} // namespace Engine
