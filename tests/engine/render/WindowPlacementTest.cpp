// Where a shown window opens: a phone-shaped window that fits the display's usable area, whole.
#include "engine/render/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Engine;

namespace {

std::string Text(const DesktopRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

TEST(WindowPlacement, APortraitWindowFitsTheUsableAreaWholeAndCentred)
{
    struct Case
    {
        const char* display;
        DesktopRect usable;
        WindowBorders borders;
        DesktopRect wanted;
    };
    const Case CASES[] = {
        // 720 high: the old 960-point window stood 100 points past the top and the bottom.
        {"1280x720", {0, 0, 1280, 720}, {}, {457, 36, 365, 648}},
        {"1280x720 with a 30-point title bar", {0, 0, 1280, 720}, {30, 1, 1, 1}, {457, 50, 365, 648}},
        {"1366x768 with a panel at the bottom", {0, 0, 1366, 728}, {}, {499, 36, 368, 655}},
        {"1920x1080 with a 40-point panel at the top", {0, 40, 1920, 1040}, {}, {696, 92, 527, 936}},
        {"a second display to the right, 2560x1440", {1920, 0, 2560, 1440}, {}, {2835, 72, 729, 1296}},
        {"a phone-shaped 540x960 display", {0, 0, 540, 960}, {}, {27, 48, 486, 864}},
        {"a 1080x1920 portrait display", {0, 0, 1080, 1920}, {}, {54, 96, 972, 1728}},
        // Narrower than 9:16 of its height: the width decides.
        {"a tall narrow 300x1000 area", {0, 0, 300, 1000}, {}, {0, 233, 300, 533}},
        {"a frame as wide as the area", {0, 0, 400, 1000}, {20, 50, 0, 50}, {50, 243, 300, 533}},
    };
    for (const Case& c : CASES) {
        const DesktopRect r = Window::PlaceOnDisplay(c.usable, 540, 960, c.borders);
        EXPECT_EQ(r, c.wanted) << c.display << ": got " << Text(r) << ", wanted " << Text(c.wanted);
        // The frame stays on the usable area and the window keeps 9:16 within a point.
        EXPECT_GE(r.x - c.borders.left, c.usable.x) << c.display;
        EXPECT_GE(r.y - c.borders.top, c.usable.y) << c.display;
        EXPECT_LE(r.x + r.width + c.borders.right, c.usable.x + c.usable.width) << c.display;
        EXPECT_LE(r.y + r.height + c.borders.bottom, c.usable.y + c.usable.height) << c.display;
        EXPECT_LE(std::abs(r.width * 16.0 - r.height * 9.0), 16.0) << c.display << ": " << Text(r);
    }
}

TEST(WindowPlacement, AnAreaWithNoRoomKeepsTheAskedSize)
{
    EXPECT_EQ(Window::PlaceOnDisplay({10, 20, 0, 0}, 540, 960), (DesktopRect{10, 20, 540, 960}));
    EXPECT_EQ(Window::PlaceOnDisplay({0, 0, 100, 100}, 540, 960, {60, 0, 60, 0}),
              (DesktopRect{0, 0, 540, 960}));
    EXPECT_EQ(Window::PlaceOnDisplay({0, 0, 1280, 720}, 0, 960), (DesktopRect{0, 0, 1, 960}));
}

} // namespace
