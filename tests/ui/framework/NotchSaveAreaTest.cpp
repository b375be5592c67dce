/*
 * Tests how a main canvas fits panels to the part of the screen free of notches and banners. Each
 * test sets a screen and safe area, usually initialises the controller, then triggers a refresh or
 * applies an area directly and compares the resulting anchors or rectangles. Safe panels get only
 * their upper anchors moved, as fractions of the screen, while layout panels cover the free area
 * and scale their content to fit. The controller must be initialised before a refresh has any
 * effect.
 */
#include "tests/ui/UITestScene.h"

#include "ui/framework/NotchSaveArea.h"

#include <algorithm>
#include <optional>

namespace Lumora::Testing {
namespace {

using namespace Engine;

// The two bars are authored with different anchors on both axes, so a test can tell an anchor that
// was moved from one left as authored.
class NotchSaveAreaTest : public UITestScene
{
protected:
    void SetUp() override
    {
        // The base set-up must come first: it creates the headless engine and the 1080 x 1920
        // screen the canvas is built on.
        UITestScene::SetUp();
        controller = MakeMainCanvas();
        top = MakeRect("Top Bar", controller->transform());
        top->SetAnchors({0, 0.9f}, {1, 0.95f});
        bottom = MakeRect("Bottom Bar", controller->transform());
        bottom->SetAnchors({0.1f, 0.05f}, {0.9f, 0.2f});
        controller->notchSaveArea.safePanels = {Ref<RectTransform>(top), Ref<RectTransform>(bottom)};
    }
    static void ExpectAnchor(Vector2 actual, Vector2 expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    }

    UIController* controller = nullptr;
    RectTransform* top = nullptr;
    RectTransform* bottom = nullptr;
};

TEST_F(NotchSaveAreaTest, TheSafeAreaMovesUpperAnchorsAndKeepsLowerOnes)
{
    // The area starts at the bottom and ends at 2200 of 2340 pixels, leaving 140 at the top. Both
    // bars then get an upper anchor of 2200 / 2340, about 0.94, whatever they were authored with:
    // 0.95 for the top bar and 0.2 for the bottom one.
    Screen::Override(1080, 2340, 420, Rect(0, 0, 1080, 2200));
    controller->Initialise();
    controller->InitialisePages();
    ExpectAnchor(top->anchorMax(), {1, 2200.0f / 2340.0f}, "top max");
    ExpectAnchor(bottom->anchorMax(), {1, 2200.0f / 2340.0f}, "bottom max");
    ExpectAnchor(top->anchorMin(), {0, 0.9f}, "top min");
    ExpectAnchor(bottom->anchorMin(), {0.1f, 0.05f}, "bottom min");
}

TEST_F(NotchSaveAreaTest, ARefreshAppliesOnlyWhenSomethingChanged)
{
    Screen::Override(1080, 2340, 420, Rect(0, 0, 1080, 2200));
    controller->Initialise();
    controller->RefreshSafeAreas();
    top->SetAnchorMax({0.5f, 0.5f}); // authored meanwhile: an unchanged screen leaves it alone
    controller->RefreshSafeAreas();
    ExpectAnchor(top->anchorMax(), {0.5f, 0.5f}, "unchanged screen");

    // The upper anchors come from the area's far edges: 40 + 1000 = 1040 across and 100 + 2140 =
    // 2240 up. The near edges, 40 and 100, do not alter the lower anchors.
    Screen::SetSafeArea(Rect(40, 100, 1000, 2140));
    controller->RefreshSafeAreas();
    ExpectAnchor(top->anchorMax(), {1040.0f / 1080.0f, 2240.0f / 2340.0f}, "new safe area");
    ExpectAnchor(bottom->anchorMin(), {0.1f, 0.05f}, "lower anchors stay");
}

TEST_F(NotchSaveAreaTest, AnAxisThatDoesNotConformUsesTheWholeScreen)
{
    // With x conforming, the right anchor would be 1040 / 1080, about 0.963; switched off it is
    // the full 1, while y still follows the area.
    controller->notchSaveArea.ConformX = false;
    Screen::Override(1080, 2340, 420, Rect(40, 0, 1000, 2200));
    controller->Initialise();
    controller->RefreshSafeAreas();
    ExpectAnchor(top->anchorMax(), {1, 2200.0f / 2340.0f}, "x ignored");
}

TEST_F(NotchSaveAreaTest, ASafeAreaOutsideTheScreenIsIgnored)
{
    Screen::Override(1080, 2340, 420, Rect(-20, 0, 1080, 2200));
    controller->Initialise();
    controller->RefreshSafeAreas();
    ExpectAnchor(top->anchorMax(), {1, 0.95f}, "kept as authored");
    // The rejected area is still recorded as the last one seen, although no anchor was changed for
    // it.
    EXPECT_EQ(controller->notchSaveArea.lastSafeArea.x, -20.0f);
}

TEST_F(NotchSaveAreaTest, LayoutPanelsCoverTheSafeAreaAboveTheBannerAndShrinkToHoldTheReferenceLayout)
{
    struct Case
    {
        const char* name;
        Rect safeArea, banner; // pixels; a banner of zero size: none
        Rect expected;         // the panel on screen
    };
    // In the third case the safe area spans 70 to 1810 and the banner reaches 170, so the panel
    // runs from 170 to 1810, a height of 1640. In the last, the banner starts at 1750 and becomes
    // the panel's top edge.
    const Case CASES[] = {
        {"no notch, no banner", Rect(0, 0, 1080, 1920), Rect(), Rect(0, 0, 1080, 1920)},
        {"a notch and a home bar", Rect(0, 70, 1080, 1740), Rect(), Rect(0, 70, 1080, 1740)},
        {"the banner below", Rect(0, 70, 1080, 1740), Rect(0, 0, 1080, 170), Rect(0, 170, 1080, 1640)},
        {"the banner on top", Rect(0, 0, 1080, 1920), Rect(0, 1750, 1080, 170), Rect(0, 0, 1080, 1750)},
    };
    RectTransform* panel = MakeRect("Layout", controller->transform());
    panel->StretchToParent();
    RectTransform* corner = MakeRect("Top Right Button", panel);
    corner->Set({1, 1}, {1, 1}, {1, 1}, {-40, -50}, {120, 120});
    controller->notchSaveArea.layoutPanels = {Ref<RectTransform>(panel)};
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        Screen::Override(1080, 1920, 420, c.safeArea);
        controller->Initialise();
        std::optional<Rect> banner;
        // "No banner" is passed as an empty optional, not as a rectangle of zero size.
        if (c.banner.width > 0) banner = c.banner;
        controller->notchSaveArea.ApplySafeArea(Screen::safeArea(), banner);
        Rect r = panel->worldRect();
        EXPECT_NEAR(r.x, c.expected.x, 0.5f);
        EXPECT_NEAR(r.y, c.expected.y, 0.5f);
        EXPECT_NEAR(r.width, c.expected.width, 0.5f);
        EXPECT_NEAR(r.height, c.expected.height, 0.5f);
        // Shorter than the reference: the whole layout is scaled to fit, so it still holds 1920 units.
        EXPECT_NEAR(panel->rect().height, std::max(1920.0f, c.expected.height), 0.5f);
        Rect button = corner->worldRect();
        // The button's margins shrink with the layout. For the banner below, the scale is 1640 /
        // 1920, about 0.854, so 40 units become about 34 pixels and 50 become about 43.
        EXPECT_NEAR(button.xMax(), c.expected.xMax() - 40 * r.height / panel->rect().height, 0.5f);
        EXPECT_NEAR(button.yMax(), c.expected.yMax() - 50 * r.height / panel->rect().height, 0.5f)
            << "a top widget stays below the notch and clear of the banner";
    }
}

TEST_F(NotchSaveAreaTest, RefreshingBeforeInitialiseDoesNothing)
{
    Screen::Override(1080, 2340, 420, Rect(0, 0, 1080, 2200));
    controller->RefreshSafeAreas();
    // The top bar keeps its authored 0.95 instead of about 0.94, which shows that the refresh
    // returned without touching it.
    ExpectAnchor(top->anchorMax(), {1, 0.95f}, "not live yet");
}

} // namespace
} // namespace Lumora::Testing
