/*
 * Sends vibration requests to the installed vibrator, or to a built-in desktop one that refuses
 * them when none is installed.
 */
#include "engine/platform/Vibrator.h"

namespace Engine {

namespace {

DesktopVibrator& Desktop()
{
    static DesktopVibrator desktop;
    return desktop;
}

std::unique_ptr<IVibrator>& Installed()
{
    static std::unique_ptr<IVibrator> installed;
    return installed;
}

} // namespace

VibrateResult DesktopVibrator::Vibrate(int)
{
    return {false, Vibrator::NOT_MOBILE_PLATFORM};
}

std::unique_ptr<IVibrator> Vibrator::Install(std::unique_ptr<IVibrator> vibrator)
{
    // Moved out first, because assigning over it would destroy the vibrator the caller is to get
    // back.
    std::unique_ptr<IVibrator> previous = std::move(Installed());
    Installed() = std::move(vibrator);
    return previous;
}

IVibrator& Vibrator::Current()
{
    if (Installed()) return *Installed();
    return Desktop();
}

VibrateResult Vibrator::Vibrate(int milliseconds)
{
    // Zero and negative durations stop here and do not reach the vibrator.
    if (milliseconds <= 0) return {false, "no duration"};
    return Current().Vibrate(milliseconds);
}

} // namespace Engine
