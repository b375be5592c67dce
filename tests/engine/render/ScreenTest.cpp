#include "engine/platform/Screen.h"

#include <gtest/gtest.h>

namespace Engine::Testing {
namespace {

TEST(ScreenTest, OverrideSetsSizeDpiSafeAreaAndOrientation)
{
    Screen::Override(1080, 2340, 420, Rect(0, 90, 1080, 2130));
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 2340);
    EXPECT_EQ(Screen::dpi(), 420);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 90, 1080, 2130));
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);

    // Without a safe area of its own the whole screen is safe; a window resize keeps the dpi.
    Screen::Override(960, 540);
    EXPECT_EQ(Screen::safeArea(), Rect(0, 0, 960, 540));
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    Screen::SetDpi(200);
    Screen::SetSize(0, -5);
    EXPECT_EQ(Screen::width(), 1) << "sizes stay positive";
    EXPECT_EQ(Screen::dpi(), 200);
    Screen::Override(Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT);
}

} // namespace
} // namespace Engine::Testing
