/*
 * Checks pointer and key state as game code polls it, frame by frame. Each test queues events
 * through the Inject calls and then runs StepFrames, which applies them, so queries made before
 * the step still show the old state. Two small behaviours record what reaches them inside the
 * frame loop, which lets the tests compare whole sequences rather than single values.
 */
#include "tests/support/HeadlessFixture.h"

using namespace Engine;

namespace {

using InputTest = Testing::HeadlessFixture;

TEST_F(InputTest, DownHeldAndUpAreSeenInTheirFrames)
{
    Input::InjectPointerDown({100, 200});
    StepFrames(1);
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_EQ(Input::pointerPosition(), Vector2(100, 200));
    StepFrames(1);
    EXPECT_FALSE(Input::GetPointerDown()) << "holding does not press again";
    EXPECT_TRUE(Input::GetPointer());
    // Both events land in the same frame; the position afterwards is that of the later one, the
    // release.
    Input::InjectPointerMove({120, 210});
    Input::InjectPointerUp({130, 220});
    StepFrames(1);
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_EQ(Input::pointerPosition(), Vector2(130, 220));
}

TEST_F(InputTest, TapWithinOneFrameCountsAsPressAndRelease)
{
    Input::InjectTap({5, 6});
    StepFrames(1);
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointerUp());
    // Press and release are both reported for this frame, yet the pointer does not count as held
    // at its end.
    EXPECT_FALSE(Input::GetPointer());
    Input::InjectKeyDown(KeyCode::Escape);
    StepFrames(1);
    EXPECT_TRUE(Input::GetBackKeyDown());
    StepFrames(1);
    EXPECT_FALSE(Input::GetBackKeyDown());
    // No key-up was injected, so Escape is still held although its press was reported one frame
    // only.
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
}

class FocusListener : public Behaviour
{
public:
    std::vector<bool> seen;
    void OnApplicationFocus(bool f) override { seen.push_back(f); }
};

TEST_F(InputTest, FocusChangesReachBehavioursOnceEach)
{
    auto* l = GameObject::Create("L")->AddComponent<FocusListener>();
    Application::SetFocus(false);
    // Losing focus twice is one change, so the listener expects a single false.
    Application::SetFocus(false);
    StepFrames(1);
    Application::SetFocus(true);
    StepFrames(1);
    EXPECT_EQ(l->seen, (std::vector<bool>{false, true}));
}

class PressWatcher : public Behaviour
{
public:
    std::vector<bool> downInUpdate;
    void Update() override { downInUpdate.push_back(Input::GetPointerDown()); }
};

TEST_F(InputTest, EventsReachUpdateInTheFrameTheyAreApplied)
{
    auto* w = GameObject::Create("W")->AddComponent<PressWatcher>();
    StepFrames(1);
    Input::InjectPointerDown({1, 1});
    StepFrames(2);
    // One entry per frame: before the press, the press itself, then merely held.
    EXPECT_EQ(w->downInUpdate, (std::vector<bool>{false, true, false}));
}

TEST_F(InputTest, ResettingTheEngineDropsHeldStateAndQueuedEvents)
{
    Input::InjectPointerDown({10, 10});
    Input::InjectKeyDown(KeyCode::Space);
    StepFrames(1);
    ASSERT_TRUE(Input::GetPointer());
    Input::InjectPointerUp({10, 10});
    Application::Reset();
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    StepFrames(1);
    EXPECT_FALSE(Input::GetPointerUp()) << "the release queued before the reset belongs to the old run";
}

} // namespace
