#pragma once

#include "engine/base/Geometry.h"

namespace Engine {

enum class ScreenOrientation
{
    Portrait,
    LandscapeLeft
};

/// The screen the game draws on: its size in pixels, its density and the part that is safe from notches.
/// The window keeps these up to date; headless runs and tests set them with Override.
class Screen
{
public:
    /// Drawable width and height in pixels (high-DPI aware: physical pixels, not window points).
    static int width();
    static int height();
    /// Dots per inch of the display; 160 when the platform does not say.
    static float dpi();
    /// The area in pixels (origin bottom left) that no notch or rounded corner covers.
    static Rect safeArea();
    /// Portrait when the screen is taller than wide.
    static ScreenOrientation orientation();

    /// Sets everything at once; used by tests and headless runs. A safe area of zero size means the whole
    /// screen.
    static void Override(int width, int height, float dpi = 160.0f, Rect safeArea = {});
    /// Called by the window when its drawable size changes; keeps an override's dpi and a full safe area.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    static void SetSafeArea(Rect safeArea);

    /// Frames per second the game asks for; 0 when it asks for none (the display's refresh rate, or 60).
    static int targetFrameRate();
    /// Sets the frames per second to hold; 0 (or less) returns to the display's rate.
    static void SetTargetFrameRate(int framesPerSecond);

    /// Portrait 540 x 960, the size of a new window and of a headless run.
    static constexpr int DEFAULT_WIDTH = 540;
    static constexpr int DEFAULT_HEIGHT = 960;
};

} // namespace Engine
