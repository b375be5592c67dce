/*
 * These tests cover coroutines that run on a component. StartRoutine runs the body up to its first
 * wait, and later frames resume it once its wait is over. The tests step a known number of frames
 * and check what the routine recorded, covering scaled and real time, nested routines, predicates,
 * and the ways in which a host can stop its routines.
 */
#include "tests/support/HeadlessFixture.h"

#include <vector>

using namespace Engine;

namespace {

// Adds nothing of its own; it gives the routines an owner whose state can stop them.
class Host : public Behaviour
{
};

std::vector<int> marks;

Routine Steps()
{
    marks.push_back(Time::frameCount);
    co_await NextFrame{};
    marks.push_back(Time::frameCount);
    co_await WaitForSeconds{0.5f};
    marks.push_back(Time::frameCount);
}

// Counts its resumes and never ends by itself. The counter is held by reference, so it must
// outlive the routine.
Routine Forever(int& ticks)
{
    for (;;) {
        ++ticks;
        co_await NextFrame{};
    }
}

using RoutineTest = Testing::HeadlessFixture;

TEST_F(RoutineTest, RunsToFirstWaitThenOncePerFrame)
{
    marks.clear();
    Host* h = GameObject::Create("H")->AddComponent<Host>();
    StepFrames(1); // frame 1
    // The first mark is made inside this call, with no further frame, so it reads frame 1.
    RoutineHandle handle = h->StartRoutine(Steps());
    EXPECT_EQ(marks, (std::vector<int>{1}));
    EXPECT_TRUE(handle.IsRunning());
    StepFrames(1); // frame 2
    EXPECT_EQ(marks, (std::vector<int>{1, 2}));
    // 0.5 s of scaled time at 60 fps: resumes in frame 32.
    StepFrames(29);
    EXPECT_EQ(marks.size(), 2u);
    // The wait began in frame 2, and 0.5 s at 60 frames per second is 30 frames. Frame 31 is
    // therefore still too early, and this step reaches frame 32.
    StepFrames(1);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[2], 32);
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(RoutineTest, ScaledWaitFreezesAtTimeScaleZeroButRealtimeGoesOn)
{
    Host* h = GameObject::Create("H")->AddComponent<Host>();
    bool scaledDone = false, realDone = false;
    // The flag is passed as a parameter, not captured: the lambda object dies at the end of this
    // statement, while parameters are kept in the coroutine's own frame.
    h->StartRoutine([](bool& done) -> Routine {
        co_await WaitForSeconds{0.1f};
        done = true;
    }(scaledDone));
    h->StartRoutine([](bool& done) -> Routine {
        co_await WaitForSecondsRealtime{0.1f};
        done = true;
    }(realDone));
    Time::timeScale = 0.0f;
    StepFrames(20);
    EXPECT_FALSE(scaledDone);
    EXPECT_TRUE(realDone);
    Time::timeScale = 1.0f;
    // At 60 frames per second 0.1 s takes six frames, so seven leave one to spare for rounding.
    StepFrames(7);
    EXPECT_TRUE(scaledDone);
}

TEST_F(RoutineTest, StopsWhenHostIsDisabledDeactivatedOrDestroyed)
{
    struct Case
    {
        const char* what;
        std::function<void(Host*)> stop;
        int lastTicks; // a deferred destroy lets the routine run once more in that frame
    };
    // The routine ticks once when started and once in each of three frames, so it stands at 4 when
    // the stop is made. Only the deferred destroy lets it reach 5.
    const Case CASES[] = {
        {"disabled", [](Host* h) { h->SetEnabled(false); }, 4},
        {"deactivated", [](Host* h) { h->gameObject()->SetActive(false); }, 4},
        {"destroyed", [](Host* h) { Object::Destroy(h->gameObject()); }, 5},
        {"destroyed at once", [](Host* h) { Object::DestroyImmediate(h->gameObject()); }, 4},
        {"stopped", [](Host* h) { h->StopAllRoutines(); }, 4},
    };
    for (const Case& c : CASES) {
        Host* h = GameObject::Create("H")->AddComponent<Host>();
        int ticks = 0;
        RoutineHandle handle = h->StartRoutine(Forever(ticks));
        StepFrames(3);
        EXPECT_EQ(ticks, 4) << c.what;
        c.stop(h);
        StepFrames(3);
        EXPECT_EQ(ticks, c.lastTicks) << c.what;
        EXPECT_FALSE(handle.IsRunning()) << c.what;
        if (std::string(c.what) == "disabled") {
            h->SetEnabled(true);
            StepFrames(2);
            EXPECT_EQ(ticks, 4) << "a stopped routine does not come back";
        }
    }
}

TEST_F(RoutineTest, WaitsForNestedRoutineAndPredicate)
{
    Host* h = GameObject::Create("H")->AddComponent<Host>();
    bool flag = false;
    std::vector<std::string> order;
    h->StartRoutine([](bool& flag, std::vector<std::string>& order) -> Routine {
        co_await [](std::vector<std::string>& order) -> Routine {
            order.push_back("child start");
            co_await NextFrame{};
            order.push_back("child end");
        }(order);
        order.push_back("parent after child");
        // The predicate holds the flag by reference, so it sees the change the test makes later.
        co_await WaitUntil{[&flag] { return flag; }};
        order.push_back("parent after flag");
    }(flag, order));
    StepFrames(4);
    // The child starts within StartRoutine and ends a frame later; the parent then goes on to wait
    // for the flag, which is still false after four frames.
    EXPECT_EQ(order, (std::vector<std::string>{"child start", "child end", "parent after child"}));
    flag = true;
    StepFrames(1);
    EXPECT_EQ(order.back(), "parent after flag");
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnHostEndsCleanly)
{
    Host* h = GameObject::Create("H")->AddComponent<Host>();
    int after = 0;
    h->StartRoutine([](Host* h, int& after) -> Routine {
        co_await NextFrame{};
        h->gameObject()->SetActive(false);
        ++after; // the current step finishes; no further resume
        co_await NextFrame{};
        // Must not be reached: the count stays at 1 because the host was inactive when the next
        // wait began.
        ++after;
    }(h, after));
    StepFrames(4);
    EXPECT_EQ(after, 1);
}

} // namespace
