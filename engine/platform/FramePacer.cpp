#include "engine/platform/FramePacer.h"

#include "engine/platform/Screen.h"

#include <chrono>
#include <thread>

namespace Engine {

int FramePacer::CapFrameRate(bool focused, bool vsync, int displayRefreshRate)
{
    if (!focused) return UNFOCUSED_FRAME_RATE;
    const int display = displayRefreshRate > 0 ? displayRefreshRate : FALLBACK_FRAME_RATE;
    const int rate = Screen::targetFrameRate() > 0 ? Screen::targetFrameRate() : display;
    // The swap waits for the display: only a lower rate needs waiting of our own.
    if (vsync && rate >= display) return 0;
    return rate;
}

double FramePacer::NextFrame(double now, int framesPerSecond)
{
    if (framesPerSecond <= 0 || !started_) {
        started_ = true;
        lastStart_ = now;
        return 0.0;
    }
    const double period = 1.0 / framesPerSecond;
    const double due = lastStart_ + period;
    if (now < due) {
        lastStart_ = due;
        return due - now;
    }
    // Late by less than a frame: the next one comes a little sooner, so the rate holds on average.
    lastStart_ = now - due < period ? due : now;
    return 0.0;
}

void FramePacer::Wait(double seconds)
{
    if (!(seconds > 0.0)) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace Engine
