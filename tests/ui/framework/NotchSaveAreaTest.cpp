/*
 * Checks how UIController fits its safe panels to the screen's safe area, using two bars with
 * different authored anchors. Where the area applies, a panel's upper anchor becomes the area's
 * upper right corner divided by the screen size, and its lower anchor stays as authored. The order
 * matters: the screen is set, Initialise makes the controller live, and a later InitialisePages or
 * RefreshSafeAreas moves the anchors; without Initialise a refresh changes nothing.
 */
#include "tests/ui/UITestScene.h"

#include "ui/framework/NotchSaveArea.h"

namespace Lumora::Testing {
namespace {

using namespace Engine;

class NotchSaveAreaTest : public UITestScene
{
protected:
    void SetUp() override
    {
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
    // The safe area ends 140 pixels below the top, so both bars get an upper anchor of y = 2200 /
    // 2340, about 0.940, and x = 1080 / 1080 = 1.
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

    // The upper right corner is now (40 + 1000, 100 + 2140) = (1040, 2240); the changed area makes
    // the refresh overwrite the 0.5 set by hand.
    Screen::SetSafeArea(Rect(40, 100, 1000, 2140));
    controller->RefreshSafeAreas();
    ExpectAnchor(top->anchorMax(), {1040.0f / 1080.0f, 2240.0f / 2340.0f}, "new safe area");
    ExpectAnchor(bottom->anchorMin(), {0.1f, 0.05f}, "lower anchors stay");
}

TEST_F(NotchSaveAreaTest, AnAxisThatDoesNotConformUsesTheWholeScreen)
{
    controller->notchSaveArea.ConformX = false;
    // The area's right edge is at 1040, but with ConformX off x becomes 1080 / 1080 = 1, while y
    // still follows 2200.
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
    // The rejected area is still remembered as the last one, though no anchor moved.
    EXPECT_EQ(controller->notchSaveArea.lastSafeArea.x, -20.0f);
}

TEST_F(NotchSaveAreaTest, RefreshingBeforeInitialiseDoesNothing)
{
    Screen::Override(1080, 2340, 420, Rect(0, 0, 1080, 2200));
    controller->RefreshSafeAreas();
    ExpectAnchor(top->anchorMax(), {1, 0.95f}, "not live yet");
}

} // namespace
} // namespace Lumora::Testing
