/*
 * Drives the scroll view and the grid and vertical layout groups through injected pointer input
 * and stepped frames, then checks the resulting offsets and world rectangles. The scroll tests
 * share one setup, a centred view with taller content, so the hidden length of 600 underlies their
 * numbers. Input is only seen when a frame is stepped, which is why each injection is followed by
 * a step. World coordinates have y pointing up and the screen is 1080 x 1920, so a rectangle's y
 * is its bottom edge.
 */
#include "tests/engine/ui/UITestSupport.h"

#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"

namespace Engine::Testing {
namespace {

class ScrollAndLayoutTest : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        canvas = MakeCanvas();
        MakeEventSystem();
    }
    /// A 600 x 400 view with a content 1000 high anchored at the top.
    ScrollRect* MakeScroll()
    {
        // Centred on the 1080 x 1920 screen, the view covers x 240 to 840 and y 760 to 1160, so
        // the pointer positions used below start inside it.
        RectTransform* view = MakeRect("Scroll", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                       {0.5f, 0.5f}, {0, 0}, {600, 400});
        view->gameObject()->AddComponent<Image>();
        view->gameObject()->AddComponent<RectMask2D>();
        // Anchors and pivot at the top make anchoredPosition().y zero at the start of the content
        // and growing as it scrolls up. The width delta of 0 stretches it to the view's 600.
        content = MakeRect("Content", view, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000});
        ScrollRect* scroll = view->gameObject()->AddComponent<ScrollRect>();
        scroll->content = content;
        return scroll;
    }
    Canvas* canvas = nullptr;
    RectTransform* content = nullptr;
};

TEST_F(ScrollAndLayoutTest, NormalizedPositionMapsToTheContentOffset)
{
    ScrollRect* scroll = MakeScroll();
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1); // at the top
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 600); // hidden length 1000 - 400
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-5f);
    // The normalized position runs from 1 at the top to 0 at the bottom, so the offset is (1 -
    // 0.25) * 600 = 450.
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 450);
    scroll->SetNormalizedPosition({0, 1});
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1);

    // Content shorter than the view cannot scroll.
    content->SetSizeDelta({0, 300});
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
}

TEST_F(ScrollAndLayoutTest, DraggingScrollsWithInertiaAndStaysInsideTheEnds)
{
    ScrollRect* scroll = MakeScroll();
    scroll->movementType = ScrollRect::MovementType::Clamped;
    Input::InjectPointerDown({540, 900});
    StepFrames(1);
    for (int i = 1; i <= 5; ++i) {
        // Five moves of 30 add up to 150, and the content must have followed by exactly that much:
        // no distance may be lost at the start of the drag.
        Input::InjectPointerMove({540, 900.0f + i * 30});
        StepFrames(1);
    }
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 150);
    Input::InjectPointerUp({540, 1050});
    StepFrames(1);
    float released = content->anchoredPosition().y;
    EXPECT_GT(scroll->velocity.y, 0);
    StepFrames(10);
    EXPECT_GT(content->anchoredPosition().y, released); // it keeps gliding
    StepSeconds(5);
    EXPECT_EQ(scroll->velocity, Vector2::zero());
    // The furthest clamped offset is the hidden length of 600; the rest is float slack.
    EXPECT_LE(content->anchoredPosition().y, 600.01f);

    // Pulling past the top stops at the top.
    Input::InjectPointerDown({540, 900});
    StepFrames(1);
    // The first move alone pulls down by 700, more than the 600 the content can be scrolled, so
    // the top is reached wherever the glide ended.
    Input::InjectPointerMove({540, 200});
    StepFrames(1);
    Input::InjectPointerMove({540, 100});
    StepFrames(1);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.01f);
    Input::InjectPointerUp({540, 100});
    StepFrames(1);
}

TEST_F(ScrollAndLayoutTest, ElasticContentSpringsBackAndDisabledScrollDoesNotMove)
{
    // movementType keeps its default here, and the expectations below hold only if that default is
    // elastic.
    ScrollRect* scroll = MakeScroll();
    Input::InjectPointerDown({540, 900});
    StepFrames(1);
    Input::InjectPointerMove({540, 700});
    StepFrames(1);
    float pulled = content->anchoredPosition().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -200); // rubber band: less than the pointer moved
    Input::InjectPointerUp({540, 700});
    StepFrames(1);
    StepSeconds(2);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1);

    scroll->SetEnabled(false);
    Input::InjectPointerDown({540, 900});
    StepFrames(1);
    // With the scroll enabled this upward drag of 200 would move the content, as the same
    // direction does in the dragging test.
    Input::InjectPointerMove({540, 1100});
    StepFrames(1);
    Input::InjectPointerUp({540, 1100});
    StepFrames(1);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 1);
}

TEST_F(ScrollAndLayoutTest, ADragOnAButtonInsideTheScrollDoesNotClickIt)
{
    ScrollRect* scroll = MakeScroll();
    (void)scroll;
    Image* cell = MakeImage("Cell", content, {0, 400}, {200, 100}); // 100 below the top of the view
    Button* button = cell->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    // The view's top is at 1160, so the cell's centre is at y 1060 and the drag to 1120 stays
    // within the view.
    Vector2 at = cell->rectTransform()->worldRect().center();
    Input::InjectPointerDown(at);
    StepFrames(1);
    Input::InjectPointerMove(at + Vector2(0, 60));
    StepFrames(1);
    Input::InjectPointerUp(at + Vector2(0, 60));
    StepFrames(1);
    EXPECT_EQ(clicks, 0);
    // The centre is read again because the drag has scrolled the cell along with the content.
    Tap(cell->rectTransform()->worldRect().center());
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollAndLayoutTest, GridLaysOutThreePerRowAndKeepsPositionsOnceDisabled)
{
    RectTransform* gridRect =
        MakeRect("Grid", canvas->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1240});
    auto* grid = gridRect->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {300, 280};
    grid->spacing = {40, 40};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    grid->childAlignment = TextAnchor::UpperCenter;
    std::vector<RectTransform*> cells;
    // The cells start at 10 x 10 around the centre, so the sizes and positions checked below can
    // only come from the grid.
    for (int i = 0; i < 7; ++i)
        cells.push_back(
            MakeRect("Cell", gridRect, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10}));
    StepFrames(1);

    // Three columns of 300 with 40 between them (980 wide), centred in 1080: the first starts at 50.
    for (int i = 0; i < 7; ++i) {
        int col = i % 3, row = i / 3;
        Rect r = cells[i]->worldRect();
        // The steps are cell plus spacing: 300 + 40 across and 280 + 40 down. Cell 4 is column 1,
        // row 1, so its left is 390, its top 1600 and its rectangle's y 1320.
        float left = 50 + col * 340.0f;
        float top = 1920 - row * 320.0f;
        EXPECT_TRUE(Near(r, Rect(left, top - 280, 300, 280), 0.01f)) << "cell " << i << " " << Str(r);
    }

    grid->SetEnabled(false);
    // With the grid off, hiding the first cell must not pull the others forward.
    cells[0]->gameObject()->SetActive(false);
    StepFrames(2);
    EXPECT_TRUE(Near(cells[1]->worldRect(), Rect(390, 1640, 300, 280), 0.01f)) << Str(cells[1]->worldRect());

    // Once enabled again the grid skips the inactive cell, so the second one takes the first slot
    // at x 50.
    grid->SetEnabled(true);
    StepFrames(1);
    EXPECT_TRUE(Near(cells[1]->worldRect(), Rect(50, 1640, 300, 280), 0.01f)) << Str(cells[1]->worldRect());
}

TEST_F(ScrollAndLayoutTest, VerticalGroupUsesPreferredHeights)
{
    RectTransform* list = MakeRect("List", canvas->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000});
    auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->padding.top = 20;
    RectTransform* a = MakeRect("A", list, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {50, 50});
    RectTransform* b = MakeRect("B", list, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {50, 50});
    // Only this child states a preferred height; the other has no layout element and keeps its own
    // 50.
    a->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 120;
    Canvas::ForceUpdateCanvases();
    // The first child starts below the padding at 1900 and ends at 1780. After the spacing of 10
    // the second runs from 1770 to 1720. Both are widened from 50 to the list's 1080.
    EXPECT_TRUE(Near(a->worldRect(), Rect(0, 1920 - 140, 1080, 120), 0.01f)) << Str(a->worldRect());
    EXPECT_TRUE(Near(b->worldRect(), Rect(0, 1920 - 200, 1080, 50), 0.01f)) << Str(b->worldRect());
}

} // namespace
} // namespace Engine::Testing
