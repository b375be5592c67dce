// The mouse wheel over a scroll view, and the scroll bar's thumb.
#include "tests/engine/ui/UITestSupport.h"

#include "engine/input/Input.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"

namespace Engine::Testing {
namespace {

class ScrollWheelTest : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        canvas = MakeCanvas();
        MakeEventSystem();
        // A 600 x 400 view in the middle of the screen, its content 1000 high anchored at the top.
        view = MakeRect("Scroll", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                        {600, 400});
        view->gameObject()->AddComponent<Image>();
        view->gameObject()->AddComponent<RectMask2D>();
        content = MakeRect("Content", view, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000});
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->scrollSensitivity = 100;
    }
    /// The wheel turned by `notches` with the pointer at `at`, and one frame for it to arrive.
    void Wheel(float notches, Vector2 at = {540, 960})
    {
        Input::InjectPointerMove(at);
        Input::InjectScroll({0, notches});
        StepFrames(1);
    }
    /// A bar along the view's right edge with a thumb that fills it between its anchors.
    Scrollbar* MakeBar()
    {
        RectTransform* track = MakeRect("Scrollbar", view, {1, 0}, {1, 1}, {0.5f, 0.5f}, {-6, 0}, {12, 0});
        track->gameObject()->AddComponent<Image>()->raycastTarget = false;
        thumb = MakeRect("Thumb", track, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        thumb->gameObject()->AddComponent<Image>()->raycastTarget = false;
        Scrollbar* bar = track->gameObject()->AddComponent<Scrollbar>();
        bar->handleRect = thumb;
        scroll->verticalScrollbar = bar;
        return bar;
    }
    Canvas* canvas = nullptr;
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    RectTransform* thumb = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(ScrollWheelTest, TheWheelMovesTheContentBySensitivityAndStopsAtTheEnds)
{
    // The content can move 600 (1000 - 400); a notch is 100.
    struct Step
    {
        float notches;
        float y; // content's anchored y afterwards
    };
    const Step STEPS[] = {
        {-1, 100},                // towards the bottom of the list
        {-2.5f, 350}, {-10, 600}, // stops at the bottom end
        {-1, 600},    {3, 300},   // back up
        {0.5f, 250},  {20, 0},    // stops at the top end
    };
    for (ScrollRect::MovementType type :
         {ScrollRect::MovementType::Elastic, ScrollRect::MovementType::Clamped}) {
        scroll->movementType = type;
        scroll->SetVerticalNormalizedPosition(1);
        for (const Step& s : STEPS) {
            Wheel(s.notches);
            EXPECT_NEAR(content->anchoredPosition().y, s.y, 0.01f)
                << "type " << static_cast<int>(type) << ", " << s.notches << " notches";
            // Nothing springs back or glides after a wheel turn.
            StepSeconds(0.5f);
            EXPECT_NEAR(content->anchoredPosition().y, s.y, 0.01f) << s.notches << " notches, later";
        }
    }
}

TEST_F(ScrollWheelTest, TheWheelScrollsOnlyTheViewUnderThePointer)
{
    struct Case
    {
        const char* name;
        Vector2 pointer;
        bool enabled;
        float y;
    };
    const Case CASES[] = {
        {"over the view", {540, 960}, true, 200},
        {"beside the view", {100, 960}, true, 0},
        {"over a disabled view", {540, 960}, false, 0},
    };
    for (const Case& c : CASES) {
        scroll->SetEnabled(c.enabled);
        scroll->SetVerticalNormalizedPosition(1);
        Wheel(-2, c.pointer);
        EXPECT_NEAR(content->anchoredPosition().y, c.y, 0.01f) << c.name;
    }
    // A turn lasts one frame.
    scroll->SetEnabled(true);
    Wheel(-1);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, -1));
    StepFrames(1);
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2::zero());
}

TEST_F(ScrollWheelTest, TheThumbIsTheShareInViewAndSitsWhereTheViewIs)
{
    Scrollbar* bar = MakeBar();
    StepFrames(1);
    const float track = bar->GetComponent<RectTransform>()->rect().height;
    ASSERT_NEAR(track, 400, 0.01f);
    struct Case
    {
        float contentHeight;
        float normalized;            // the view's position: 1 top, 0 bottom
        float thumbBottom, thumbTop; // share of the track
    };
    const Case CASES[] = {
        {1000, 1, 0.6f, 1.0f},    // 400 of 1000 in view, at the top
        {1000, 0, 0.0f, 0.4f},    // at the bottom
        {1000, 0.5f, 0.3f, 0.7f}, // half way
        {2000, 1, 0.8f, 1.0f},    // a longer list: a shorter thumb
        {300, 1, 0.0f, 1.0f},     // all in view: the thumb fills the track
        {10000, 1, 0.9f, 1.0f},   // never shorter than the minimum
    };
    for (const Case& c : CASES) {
        content->SetSizeDelta({0, c.contentHeight});
        scroll->SetVerticalNormalizedPosition(c.normalized);
        StepFrames(1);
        Rect t = thumb->worldRect(), v = view->worldRect();
        EXPECT_NEAR((t.y - v.y) / track, c.thumbBottom, 0.005f)
            << "content " << c.contentHeight << " at " << c.normalized;
        EXPECT_NEAR((t.yMax() - v.y) / track, c.thumbTop, 0.005f)
            << "content " << c.contentHeight << " at " << c.normalized;
    }
    // The wheel moves the thumb at once.
    content->SetSizeDelta({0, 1000});
    scroll->SetVerticalNormalizedPosition(1);
    Wheel(-3);
    EXPECT_NEAR(bar->value(), 0.5f, 0.001f);
    EXPECT_NEAR(bar->size(), 0.4f, 0.001f);
}

} // namespace
} // namespace Engine::Testing
