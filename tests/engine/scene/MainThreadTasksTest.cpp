// Work a platform without threads hands to the end of the frame.
#include "engine/scene/MainThreadTasks.h"

#include "tests/support/HeadlessFixture.h"

#include <string>
#include <vector>

using namespace Engine;

namespace {

/// Notes what happened in which order.
class OrderProbe : public Behaviour
{
public:
    // Not owned. It must be set before the first frame, because Update and LateUpdate dereference
    // it without a check.
    std::vector<std::string>* events = nullptr;
    void Update() override { events->push_back("update " + std::to_string(Time::frameCount)); }
    void LateUpdate() override { events->push_back("late " + std::to_string(Time::frameCount)); }
};

using MainThreadTasksTest = Testing::HeadlessFixture;

TEST_F(MainThreadTasksTest, TasksRunInOrderAtTheVeryEndOfTheFrameAndTheirOwnWaitForTheNext)
{
    std::vector<std::string> events;
    GameObject::Create("Probe")->AddComponent<OrderProbe>()->events = &events;
    // Each label carries the frame in which its task ran, so the expected list shows both the
    // order and the frame: "a 1" and "b 1" come after "late 1".
    MainThreadTasks::Post([&] { events.push_back("a " + std::to_string(Time::frameCount)); });
    MainThreadTasks::Post([&] {
        events.push_back("b " + std::to_string(Time::frameCount));
        // Posted while the tasks of frame 1 are being run, so it has to wait: it shows up as "c
        // 2", after "late 2".
        MainThreadTasks::Post([&] { events.push_back("c " + std::to_string(Time::frameCount)); });
    });
    MainThreadTasks::Post({});
    EXPECT_EQ(MainThreadTasks::Count(), 2) << "an empty task is ignored";
    StepFrames(2);
    EXPECT_EQ(events,
              (std::vector<std::string>{"update 1", "late 1", "a 1", "b 1", "update 2", "late 2", "c 2"}));
    EXPECT_EQ(MainThreadTasks::Count(), 0);
}

/// Hands work to the end of the frame on its way out, as the save does on a platform without threads.
class SaveOnQuit : public Behaviour
{
public:
    int* written = nullptr;
    void OnApplicationQuit() override
    {
        // Copies the pointer instead of capturing this, so the task does not need the component
        // when it runs later.
        MainThreadTasks::Post([w = written] { ++*w; });
    }
};

TEST_F(MainThreadTasksTest, WorkHandedOverOnTheWayOutRunsBeforeTheRunEnds)
{
    for (bool quitInAFrame : {true, false}) {
        SCOPED_TRACE(quitInAFrame ? "Quit, then a frame" : "QuitNow after the last frame");
        // Quit handlers run once per run, so each pass needs a fresh run.
        Application::Reset();
        int written = 0;
        GameObject::Create("Saver")->AddComponent<SaveOnQuit>()->written = &written;
        StepFrames(1);
        if (quitInAFrame) {
            // Only asks to quit. The handler and the task it posts both run within the next frame,
            // while QuitNow has finished both when it returns.
            Application::Quit();
            StepFrames(1);
        } else {
            Application::QuitNow();
        }
        EXPECT_EQ(written, 1);
        EXPECT_EQ(MainThreadTasks::Count(), 0);
    }
}

TEST_F(MainThreadTasksTest, RunPendingRunsWhatIsWaitingNow)
{
    int ran = 0;
    MainThreadTasks::Post([&] { ++ran; });
    MainThreadTasks::Post([&] { ++ran; });
    // Returns how many tasks it ran and needs no frame; the second call finds an empty queue and
    // returns 0.
    EXPECT_EQ(MainThreadTasks::RunPending(), 2);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(MainThreadTasks::RunPending(), 0);
}

} // namespace
