#pragma once

#include "engine/base/Geometry.h"

#include <optional>

namespace Engine {

/// A display refresh rate as an exact ratio (59.94 Hz is 60000 / 1001).
struct RefreshRate
{
    int numerator = 0;
    int denominator = 1;
    bool operator==(const RefreshRate&) const = default;
};

/// Values of Screen::SetSleepTimeout besides a number of seconds.
struct SleepTimeout
{
    /// The screen never dims or sleeps while the game runs.
    static constexpr int NeverSleep = -1;
    /// The device's own setting.
    static constexpr int SystemSetting = -2;
};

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

    /// The frame rate the game asks the frame loop for; 0 when nothing asked (the loop runs as fast as the
    /// display lets it).
    static int targetFrameRate();
    /// Negative values count as 0 (not set).
    static void SetTargetFrameRate(int framesPerSecond);

    /// The display's refresh rate, or none when the platform does not say (headless runs). The window fills
    /// it from the display mode; tests set it.
    static std::optional<RefreshRate> refreshRateRatio();
    static void SetRefreshRateRatio(std::optional<RefreshRate> rate);

    /// How long the screen may stay idle before it dims: seconds, SleepTimeout::NeverSleep or
    /// SleepTimeout::SystemSetting. On desktop, NeverSleep keeps the screen saver off while a window exists
    /// (applied at once, and again when a window opens); any other value leaves it to the system.
    static void SetSleepTimeout(int timeout);
    static int sleepTimeout();
    /// Applies the sleep timeout to the platform; the window calls it when it opens.
    static void ApplySleepTimeout();

    /// Portrait 540 x 960, the size of a new window and of a headless run.
    static constexpr int DEFAULT_WIDTH = 540;
    static constexpr int DEFAULT_HEIGHT = 960;
};

} // namespace Engine
