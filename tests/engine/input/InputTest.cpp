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
    EXPECT_FALSE(Input::GetPointer());
    Input::InjectKeyDown(KeyCode::Escape);
    StepFrames(1);
    EXPECT_TRUE(Input::GetBackKeyDown());
    StepFrames(1);
    EXPECT_FALSE(Input::GetBackKeyDown());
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
    Application::SetFocus(false);
    StepFrames(1);
    Application::SetFocus(true);
    StepFrames(1);
    EXPECT_EQ(l->seen, (std::vector<bool>{false, true}));
}

} // namespace
