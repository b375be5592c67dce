// The frame loop driven one frame per call, as the desktop's loop and the browser's main-loop callback do.
#include "app/FrameLoop.h"

#include "engine/input/Input.h"
#include "tests/support/HeadlessFixture.h"

#include <vector>

using namespace Engine;

namespace Lumora::Sudsfire {
namespace {

/// Records what each frame saw.
class FrameProbe : public Behaviour
{
public:
    std::vector<int> updates; // Time::frameCount of every Update
    std::vector<int> taps;    // frames with a pointer down
    std::vector<float> steps; // unscaledDeltaTime of every Update
    int quitAtFrame = -1;     // asks to quit during this frame
    int quits = 0;
    void Update() override
    {
        updates.push_back(Time::frameCount);
        steps.push_back(Time::unscaledDeltaTime);
        if (Input::GetPointerDown()) taps.push_back(Time::frameCount);
        if (Time::frameCount == quitAtFrame) Application::Quit();
    }
    void OnApplicationQuit() override { ++quits; }
};

using FrameLoopTest = Testing::HeadlessFixture;

TEST_F(FrameLoopTest, EachTickRunsOneFrameUntilTheBudgetIsSpentAndFinishQuitsOnce)
{
    auto* probe = GameObject::Create("Probe")->AddComponent<FrameProbe>();
    Options options;
    options.headless = true;
    options.frames = 5;
    options.taps = {{0, 10, 20}, {3, 30, 40}};
    Play play;
    FrameLoop loop(options, play, nullptr);
    EXPECT_EQ(loop.frameBudget(), 5);
    EXPECT_TRUE(loop.fixedStep());
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(loop.Tick()) << "tick " << i;
        EXPECT_EQ(Time::frameCount, i) << "one frame a call";
        EXPECT_EQ(loop.frame(), i);
    }
    EXPECT_FALSE(loop.Tick()) << "the budget is spent";
    EXPECT_FALSE(loop.Tick()) << "and stays spent";
    EXPECT_EQ(Time::frameCount, 5);
    // A tap given for 0-based frame F is there before that frame runs (frame counts are 1-based).
    EXPECT_EQ(probe->taps, (std::vector<int>{1, 4}));
    for (float step : probe->steps)
        EXPECT_FLOAT_EQ(step, FrameLoop::FIXED_FRAME);
    EXPECT_EQ(probe->quits, 0);
    EXPECT_EQ(loop.Finish(), 0);
    EXPECT_EQ(probe->quits, 1) << "a run that ran out of frames ends through the quit path";
    EXPECT_EQ(loop.Finish(), 0);
    EXPECT_EQ(probe->quits, 1);
    EXPECT_TRUE(log->ContainsFragment("Headless run: 5 frames of 1/60 s"));
    EXPECT_TRUE(log->ContainsFragment("Headless run done: 5 frames"));
}

TEST_F(FrameLoopTest, AQuitAskedForDuringAFrameEndsTheRunBeforeTheNext)
{
    struct Case
    {
        int frames;      // --frames, -1 for none
        int quitAtFrame; // -1: never
        int ran;         // frames run
    };
    const Case CASES[] = {
        {-1, 3, 3}, {10, 1, 1}, {10, -1, 10}, {0, -1, 0}, {-1, -1, Options::HEADLESS_FRAMES}};
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << "frames " << c.frames << " quit at " << c.quitAtFrame);
        Application::Reset();
        auto* probe = GameObject::Create("Probe")->AddComponent<FrameProbe>();
        probe->quitAtFrame = c.quitAtFrame;
        Options options;
        options.headless = true;
        options.frames = c.frames;
        Play play;
        FrameLoop loop(options, play, nullptr);
        int ticks = 0;
        while (loop.Tick())
            ++ticks;
        EXPECT_EQ(ticks, c.ran);
        EXPECT_EQ(Time::frameCount, c.ran);
        EXPECT_EQ(loop.Finish(), 0);
        EXPECT_EQ(probe->quits, 1);
    }
}

TEST_F(FrameLoopTest, ALoopLeftUnfinishedFinishesWhenItGoes)
{
    auto* probe = GameObject::Create("Probe")->AddComponent<FrameProbe>();
    Options options;
    options.headless = true;
    options.frames = 100;
    Play play;
    {
        FrameLoop loop(options, play, nullptr);
        loop.Tick();
        loop.Tick();
    }
    EXPECT_EQ(Time::frameCount, 2);
    EXPECT_EQ(probe->quits, 1);
}

} // namespace
} // namespace Lumora::Sudsfire
