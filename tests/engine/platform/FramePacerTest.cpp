#include "engine/platform/FramePacer.h"
#include "engine/platform/Screen.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

class FramePacerTest : public ::testing::Test
{
protected:
    void TearDown() override { Screen::SetTargetFrameRate(0); }
};

TEST_F(FramePacerTest, CapFollowsFocusTargetDisplayAndVsync)
{
    struct Case
    {
        bool focused;
        bool vsync;
        int refresh; // display, frames per second; 0 unknown
        int target;  // Screen::SetTargetFrameRate
        int cap;
    };
    const Case CASES[] = {
        {false, true, 60, 0, FramePacer::UNFOCUSED_FRAME_RATE},
        {false, false, 144, 120, FramePacer::UNFOCUSED_FRAME_RATE},
        {true, false, 0, 0, FramePacer::FALLBACK_FRAME_RATE},
        {true, false, 144, 0, 144},
        {true, false, 60, 30, 30},
        {true, false, 60, 120, 120},
        {true, false, 60, -5, 60}, // a negative target is none
        {true, true, 60, 0, 0},    // the swap waits for the display
        {true, true, 60, 30, 30},  // below the display: the loop waits
        {true, true, 60, 120, 0},  // above it: vsync holds the display's rate
        {true, true, 0, 0, 0},
        {true, true, 0, 30, 30},
    };
    for (const Case& c : CASES) {
        Screen::SetTargetFrameRate(c.target);
        EXPECT_EQ(FramePacer::CapFrameRate(c.focused, c.vsync, c.refresh), c.cap)
            << "focused " << c.focused << " vsync " << c.vsync << " refresh " << c.refresh << " target "
            << c.target;
    }
}

// Runs frames that each take `work` seconds on a pretend clock; returns when the last one started.
double RunFrames(FramePacer& pacer, double& now, int frames, int rate, double work)
{
    double start = now;
    for (int i = 0; i < frames; ++i) {
        now += pacer.NextFrame(now, rate);
        start = now;
        now += work;
    }
    return start;
}

TEST_F(FramePacerTest, FramesStartOnePeriodApartWhateverTheirWork)
{
    for (double work : {0.0, 0.001, 0.015, 0.0199}) {
        FramePacer pacer;
        double now = 10.0;
        double last = RunFrames(pacer, now, 51, 50, work);
        EXPECT_NEAR(last, 11.0, 1e-9) << "work " << work << ": 50 periods of 20 ms after the first frame";
    }
}

TEST_F(FramePacerTest, ALateFrameKeepsTheCadenceAndAStallDoesNotBurst)
{
    FramePacer pacer;
    double now = 0.0;
    RunFrames(pacer, now, 1, 50, 0.025); // started at 0, ends at 0.025: 5 ms late for the next
    EXPECT_EQ(pacer.NextFrame(now, 50), 0.0);
    now += 0.001;
    EXPECT_NEAR(pacer.NextFrame(now, 50), 0.040 - 0.026, 1e-12) << "the one after comes on the old cadence";
    now = 0.040 + 0.5; // a half-second stall
    EXPECT_EQ(pacer.NextFrame(now, 50), 0.0);
    EXPECT_NEAR(pacer.NextFrame(now, 50), 0.020, 1e-12) << "no catching up: a full period after the stall";
}

TEST_F(FramePacerTest, NoCapNeverWaits)
{
    FramePacer pacer;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pacer.NextFrame(1.0 + i * 1e-4, 0), 0.0);
    // A cap after running free counts from the last frame.
    EXPECT_NEAR(pacer.NextFrame(1.0005, 10), 0.1 - 0.0001, 1e-12);
}

} // namespace
