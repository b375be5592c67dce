#include "engine/platform/Screen.h"
#include "engine/render/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace Engine::Testing {
namespace {

// What the screen settings do to a real display: the sleep timeout reaches SDL's screen saver, and the
// window reports the display's refresh rate.
TEST(ScreenWindowTest, SleepTimeoutAndRefreshRateMeetTheDisplay)
{
    // Before any window there is no screen saver to touch; asking is harmless.
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    Screen::SetRefreshRateRatio(std::nullopt);
    // SDL leaves the screen saver off by default; the game's own setting must decide.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");

    WindowSettings settings;
    settings.hidden = true;
    std::unique_ptr<Window> window = Window::Open(settings);
    if (!window) GTEST_SKIP() << "no display or GL 3.3 context";

    EXPECT_FALSE(SDL_IsScreenSaverEnabled()) << "NeverSleep, set before the window, applies when it opens";
    Screen::SetSleepTimeout(30);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    Screen::SetSleepTimeout(SleepTimeout::NeverSleep);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);

    SDL_DisplayMode mode{};
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(window->nativeHandle());
    bool known =
        SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(sdlWindow), &mode) == 0 && mode.refresh_rate > 0;
    if (known)
        EXPECT_EQ(Screen::refreshRateRatio(), (RefreshRate{mode.refresh_rate, 1}));
    else
        EXPECT_EQ(Screen::refreshRateRatio(), std::nullopt);

    window.reset();
    Screen::SetSleepTimeout(SleepTimeout::SystemSetting);
    Screen::SetRefreshRateRatio(std::nullopt);
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, nullptr);
}

TEST(ScreenWindowTest, TheTargetFrameRateIsNeverNegative)
{
    Screen::SetTargetFrameRate(90);
    EXPECT_EQ(Screen::targetFrameRate(), 90);
    Screen::SetTargetFrameRate(-30);
    EXPECT_EQ(Screen::targetFrameRate(), 0);
}

} // namespace
} // namespace Engine::Testing
