#pragma once

namespace Engine {

/// Paces a frame loop that runs in real time (the desktop window): it holds a frame rate by waiting before
/// each frame where the display's vsync does not, and drops to a few frames a second while the application
/// has no focus, so a window in the background costs next to nothing.
class FramePacer
{
public:
    static constexpr int UNFOCUSED_FRAME_RATE = 10; // frames per second while the application has no focus
    static constexpr int FALLBACK_FRAME_RATE = 60;  // frames per second when neither game nor display says

    /// The frames per second the loop itself must hold, or 0 when the swap already waits for the display:
    /// UNFOCUSED_FRAME_RATE without focus; otherwise `Screen::targetFrameRate()`, else the display's refresh
    /// rate (0: unknown), else FALLBACK_FRAME_RATE; and 0 with vsync on when that rate is not below the
    /// display's.
    static int CapFrameRate(bool focused, bool vsync, int displayRefreshRate);

    /// Seconds to wait from `now` (seconds of a steady clock) before the next frame starts, so that frames
    /// start 1 / `framesPerSecond` apart (0: no cap, start at once). The frame counts as started when the
    /// wait ends. A loop that is a little late keeps its cadence; one that fell more than a frame behind
    /// starts at once and does not try to catch up.
    double NextFrame(double now, int framesPerSecond);

    /// Sleeps the calling thread for `seconds` (nothing for 0 or less).
    static void Wait(double seconds);

private:
    double lastStart_ = 0; // seconds, the same clock as `now`
    bool started_ = false;
};

} // namespace Engine
