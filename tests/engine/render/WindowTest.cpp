/*
 * These tests check when a window can be opened and how key presses switch it in and out of
 * fullscreen. The first points the environment at an unreachable display and expects no window
 * plus a log line. The key tests share one hidden window, opened once for the suite, and feed
 * made-up SDL events through the queue into SdlInput::Pump. When that window cannot be opened,
 * they are skipped.
 */
#include "engine/render/Window.h"
#include "engine/input/SdlInput.h"
#include "tests/support/HeadlessFixture.h"

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace Engine;

namespace {

// Sets an environment variable for the length of a scope (or removes it, for none).
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // The old value is copied before the change, because setenv may overwrite or free the text
        // that getenv points to.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    // Empty means the variable did not exist, so the destructor removes it instead of setting it
    // to an empty string.
    std::optional<std::string> old_;
};

using WindowTest = Testing::HeadlessFixture;

TEST_F(WindowTest, AShownWindowNeedsADisplaySDLCanShow)
{
    // A display that is named but cannot be opened: SDL would fall back to a driver that shows nothing.
    ScopedEnv display("DISPLAY", ":987");
    // With no Wayland display named and no driver forced, the unreachable DISPLAY above is what
    // decides the outcome.
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    std::unique_ptr<Window> window = Window::Open();
    EXPECT_EQ(window, nullptr);
    bool headless = false;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    for (const auto& e : log->entries())
        if (e.message.rfind("[Render]: running headless (no display", 0) == 0) headless = true;
    EXPECT_TRUE(headless) << "one line says why";
}

// A window of its own under the test display (Xvfb), for the keys that switch fullscreen.
class WindowKeysTest : public Testing::HeadlessFixture
{
protected:
    static void SetUpTestSuite()
    {
        WindowSettings settings;
        settings.hidden = true;
        window = Window::Open(settings);
    }
    static void TearDownTestSuite() { window.reset(); }
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        if (!window) GTEST_SKIP() << "no display";
        // Events left in the queue would otherwise be pumped together with the first key press.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        window->SetFullscreen(false);
    }
    static void PressKey(SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.repeat = repeat;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        e.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window->nativeHandle()));
        SDL_PushEvent(&e);
        SdlInput::Pump(static_cast<SDL_Window*>(window->nativeHandle()));
    }
    static inline std::unique_ptr<Window> window;
};

TEST_F(WindowKeysTest, F11AndAltEnterSwitchFullscreenOncePerPress)
{
    struct Case
    {
        const char* name;
        SDL_Keycode key;
        Uint16 mod;
        Uint8 repeat;
        bool fullscreenAfter;
    };
    // The rows share one window and build on each other, so their order matters: F11 turns
    // fullscreen on, its repeat leaves it on, and the second real press turns it off.
    const Case CASES[] = {
        {"F11", SDLK_F11, KMOD_NONE, 0, true},
        {"F11 held", SDLK_F11, KMOD_NONE, 1, true},
        {"F11 again", SDLK_F11, KMOD_NONE, 0, false},
        {"Alt+Enter", SDLK_RETURN, KMOD_LALT, 0, true},
        {"Enter alone", SDLK_RETURN, KMOD_NONE, 0, true},
        {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, 0, false},
        {"Escape", SDLK_ESCAPE, KMOD_NONE, 0, false},
    };
    for (const Case& c : CASES) {
        PressKey(c.key, c.mod, c.repeat);
        EXPECT_EQ(window->isFullscreen(), c.fullscreenAfter) << c.name;
    }
}

} // namespace
