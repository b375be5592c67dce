/*
 * Pushes made-up SDL events into the queue and checks what Input and Application report one frame
 * later. The fixture installs SdlInput::Pump as the frame loop's event poll, so StepFrames is what
 * carries a pushed event into the engine. State must therefore be read after a step, not straight
 * after a push.
 */
#include "engine/input/SdlInput.h"
#include "tests/support/HeadlessFixture.h"

#include <SDL.h>

using namespace Engine;

namespace {

// SDL's event queue alone, no window: what the desktop's keys and window events become.
class SdlInputTest : public Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Drops events that are already queued, so a frame sees only what the test pushed.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Application::pollEvents = [] { SdlInput::Pump(nullptr); };
    }
    void TearDown() override
    {
        // The hook goes first, so that no later frame can pump events after the subsystem is shut
        // down.
        Application::pollEvents = nullptr;
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        HeadlessFixture::TearDown();
    }

    // Fills in the key code and modifiers but leaves the scancode at zero, so these tests cover
    // translation by key code. SDL copies the event into its queue, so a local variable is enough.
    static void PushKey(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static void PushWindowEvent(Uint8 event)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    }
};

// Each row presses a key, checks the frame that sees it, then releases it so that nothing stays
// held for the next row.
TEST_F(SdlInputTest, KeysReachInputAsTheGameSeesThem)
{
    struct Case
    {
        const char* name;
        SDL_Keycode key;
        Uint16 mod;
        Uint8 repeat;
        bool back;  // Input::GetBackKeyDown in the next frame
        bool enter; // Input::GetKeyDown(Return)
    };
    // Return counts as a key only without Alt. An Escape marked as a repeat must not count as a
    // new press, even with no earlier press in the row.
    const Case CASES[] = {
        {"Escape", SDLK_ESCAPE, KMOD_NONE, 0, true, false},
        {"Android's back key", SDLK_AC_BACK, KMOD_NONE, 0, true, false},
        {"a held Escape repeating", SDLK_ESCAPE, KMOD_NONE, 1, false, false},
        {"Return", SDLK_RETURN, KMOD_NONE, 0, false, true},
        {"Alt+Enter switches fullscreen, not a key", SDLK_RETURN, KMOD_LALT, 0, false, false},
        {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, 0, false, false},
        {"F11 switches fullscreen, not a key", SDLK_F11, KMOD_NONE, 0, false, false},
    };
    for (const Case& c : CASES) {
        PushKey(SDL_KEYDOWN, c.key, c.mod, c.repeat);
        StepFrames(1);
        EXPECT_EQ(Input::GetBackKeyDown(), c.back) << c.name;
        EXPECT_EQ(Input::GetKeyDown(KeyCode::Return), c.enter) << c.name;
        PushKey(SDL_KEYUP, c.key, c.mod);
        StepFrames(1);
        EXPECT_FALSE(Input::GetKey(KeyCode::Escape)) << c.name << ": released";
    }
}

TEST_F(SdlInputTest, FocusAndQuitEventsReachTheFrameLoop)
{
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    StepFrames(1);
    EXPECT_FALSE(Application::isFocused());
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    StepFrames(1);
    EXPECT_TRUE(Application::isFocused());
    // Minimised without a focus event first (some window managers): the focus is lost all the same.
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    StepFrames(1);
    EXPECT_FALSE(Application::isFocused()) << "minimised";
    // Both events arrive in the same frame, and focus must be back once the two have been handled.
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    StepFrames(1);
    EXPECT_TRUE(Application::isFocused());
    // Checked before the quit event is pushed, so the true below can only come from that event.
    EXPECT_FALSE(Application::quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    StepFrames(1);
    EXPECT_TRUE(Application::quitRequested());
}

} // namespace
