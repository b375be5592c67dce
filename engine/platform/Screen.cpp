/*
 * Keeps the screen's measurements and display wishes in one process-wide record, which the static
 * getters and setters read and write. Size and density setters replace unusable values on the way
 * in, so the getters can hand the fields out unchecked. Only the sleep timeout also reaches the
 * platform, through SDL; it is stored first, so that it can be applied again once video is
 * running.
 */
#include "engine/platform/Screen.h"

#include <SDL.h>

namespace Engine {

namespace {
struct ScreenState
{
    int width = Screen::DEFAULT_WIDTH;
    int height = Screen::DEFAULT_HEIGHT;
    float dpi = 160.0f;
    Rect safeArea; // zero size: the whole screen
    int targetFrameRate = 0;
    std::optional<RefreshRate> refreshRate;
    int sleepTimeout = SleepTimeout::SystemSetting;
};

ScreenState& State()
{
    static ScreenState state;
    return state;
}
} // namespace

int Screen::width()
{
    return State().width;
}
int Screen::height()
{
    return State().height;
}
float Screen::dpi()
{
    return State().dpi;
}

Rect Screen::safeArea()
{
    const ScreenState& s = State();
    // An unset area is worked out afresh on each call, so it follows later size changes: after
    // SetSize(800, 600) the result is {0, 0, 800, 600}.
    if (s.safeArea.width <= 0 || s.safeArea.height <= 0) {
        return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
    }
    return s.safeArea;
}

ScreenOrientation Screen::orientation()
{
    // A square screen counts as portrait.
    return State().height >= State().width ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
}

void Screen::Override(int width, int height, float dpi, Rect safeArea)
{
    ScreenState& s = State();
    // At least one pixel each way, so that width divided by height cannot divide by zero.
    s.width = width > 0 ? width : 1;
    s.height = height > 0 ? height : 1;
    s.dpi = dpi > 0 ? dpi : 160.0f;
    s.safeArea = safeArea;
}

void Screen::SetSize(int width, int height)
{
    ScreenState& s = State();
    s.width = width > 0 ? width : 1;
    s.height = height > 0 ? height : 1;
}

void Screen::SetDpi(float dpi)
{
    State().dpi = dpi > 0 ? dpi : 160.0f;
}
void Screen::SetSafeArea(Rect safeArea)
{
    State().safeArea = safeArea;
}

int Screen::targetFrameRate()
{
    return State().targetFrameRate;
}

void Screen::SetTargetFrameRate(int framesPerSecond)
{
    State().targetFrameRate = framesPerSecond > 0 ? framesPerSecond : 0;
}

std::optional<RefreshRate> Screen::refreshRateRatio()
{
    return State().refreshRate;
}

void Screen::SetRefreshRateRatio(std::optional<RefreshRate> rate)
{
    State().refreshRate = rate;
}

void Screen::SetSleepTimeout(int timeout)
{
    State().sleepTimeout = timeout;
    ApplySleepTimeout();
}

int Screen::sleepTimeout()
{
    return State().sleepTimeout;
}

void Screen::ApplySleepTimeout()
{
    // Without a video subsystem (headless) there is no screen to keep awake.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    // A number of seconds is stored but has the same effect here as SystemSetting: the screen
    // saver stays allowed.
    if (State().sleepTimeout == SleepTimeout::NeverSleep)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

} // namespace Engine
