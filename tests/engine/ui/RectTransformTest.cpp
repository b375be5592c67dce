/*
 * Checks the arithmetic that turns anchors, pivot, anchored position and size delta into a local
 * rectangle, a local position and screen corners. Most tests make a canvas first, because a
 * widget's layout is worked out against its parent's rectangle, and then compare with numbers
 * worked out by hand. The later tests change the parent's size, the parent itself or the transform
 * component, or copy a whole object, and check which values stay as authored and which are
 * computed again. On the fixture's 1080 x 1920 screen one canvas unit is one pixel, with the
 * canvas origin at (540, 960).
 */
#include "tests/engine/ui/UITestSupport.h"

#include "engine/content/Prefab.h"

namespace Engine::Testing {
namespace {

class RectTransformTest : public UIFixture
{
};

// A 400 x 200 parent with its pivot in the centre: its rectangle runs from (-200, -100) to (200, 100).
TEST_F(RectTransformTest, AnchorsPivotAndSizeGiveTheExpectedRectangles)
{
    struct Case
    {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        // Measured from the pivot, so it starts at minus pivot times size: a pivot of (1, 1) with
        // size 60 x 40 gives (-60, -40).
        Rect rect;       // local rectangle
        Vector2 localXY; // pivot position in the parent
    };
    // The size is the span between the anchors plus the size delta: "stretch with margins" gets
    // 400 - 40 by 200 - 20 = 360 x 180. The position is the anchor point plus the anchored
    // position: "top-right corner" gets (200, 100) + (-5, -5) = (195, 95). Where the anchors
    // differ, the pivot picks the point between them, so "left half" with pivot (0, 0) sits at
    // (-200, -100).
    const Case CASES[] = {
        {"centred fixed",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {-50, -25, 100, 50},
         {0, 0}},
        {"offset fixed",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {30, -10},
         {100, 50},
         {-50, -25, 100, 50},
         {30, -10}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {0, 0, 100, 50}, {-190, -80}},
        {"top-right corner, pivot top right",
         {1, 1},
         {1, 1},
         {1, 1},
         {-5, -5},
         {60, 40},
         {-60, -40, 60, 40},
         {195, 95}},
        {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-200, -100, 400, 200}, {0, 0}},
        {"stretch with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-40, -20},
         {-180, -90, 360, 180},
         {0, 0}},
        {"horizontal stretch along the top",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, -10},
         {0, 80},
         {-200, -80, 400, 80},
         {0, 90}},
        {"left half", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0, 200, 200}, {-200, -100}},
        {"pivot bottom centre",
         {0.5f, 0},
         {0.5f, 0},
         {0.5f, 0},
         {0, 30},
         {120, 60},
         {-60, 0, 120, 60},
         {0, -70}},
    };
    Canvas* canvas = MakeCanvas();
    RectTransform* parent =
        MakeRect("Parent", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
    for (const Case& c : CASES) {
        RectTransform* rt =
            MakeRect(c.what, parent, c.anchorMin, c.anchorMax, c.pivot, c.anchored, c.sizeDelta);
        EXPECT_TRUE(Near(rt->rect(), c.rect)) << c.what << ": " << Str(rt->rect());
        EXPECT_EQ(Vector2(rt->localPosition().x, rt->localPosition().y), c.localXY) << c.what;
        // Working out the layout must not write back into the authored value.
        EXPECT_EQ(rt->anchoredPosition(), c.anchored) << c.what;
    }
}

// A 200 x 100 widget centred at (540, 960) on a 1080 x 1920 screen, under different scales and turns.
TEST_F(RectTransformTest, OnlyPointsTheWidgetCoversOnScreenAreInsideIt)
{
    struct Case
    {
        const char* what;
        Vector3 scale;
        float turn; // degrees about the view axis
        // The expected answer for each of the three probe points.
        bool centre, nearEdge, beside;
    };
    // nearEdge: 90 px right of the centre (inside the unscaled width); beside: 150 px right.
    const Case CASES[] = {
        {"unscaled", {1, 1, 1}, 0, true, true, false},
        {"half size", {0.5f, 0.5f, 1}, 0, true, false, false},
        {"popping in", {0.01f, 0.01f, 0.01f}, 0, true, false, false},
        {"turned a quarter", {1, 1, 1}, 90, true, false, false},
        {"flat in z, still seen whole", {1, 1, 0}, 0, true, true, false},
        {"scaled to nothing", {0, 0, 0}, 0, false, false, false},
        {"no width", {0, 1, 1}, 0, false, false, false},
        {"no height", {1, 0, 1}, 0, false, false, false},
    };
    Canvas* canvas = MakeCanvas();
    // The half extents of 100 x 50 decide the cases. At half size the widget reaches only 50 px to
    // the right, and after a quarter turn its half height of 50 lies along x, so the point at 90
    // px falls outside both times.
    RectTransform* rt =
        MakeRect("Widget", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    const Vector2 centre(540, 960);
    for (const Case& c : CASES) {
        // The same widget serves all cases, so both scale and turn are set each time and nothing
        // carries over from the case before.
        rt->SetLocalScale(c.scale);
        rt->SetLocalEulerAngles({0, 0, c.turn});
        // A widget with zero width or height covers no area, so even its own centre is outside.
        // Zero depth does not matter, since only x and y count on screen.
        EXPECT_EQ(rt->ContainsWorldPoint(centre), c.centre) << c.what;
        EXPECT_EQ(rt->ContainsWorldPoint(centre + Vector2(90, 0)), c.nearEdge) << c.what;
        EXPECT_EQ(rt->ContainsWorldPoint(centre + Vector2(150, 0)), c.beside) << c.what;
        // Guards against a collapsed widget that would seem to contain the whole screen.
        EXPECT_FALSE(rt->ContainsWorldPoint({10, 10})) << c.what << ": a far corner of the screen";
    }
}

TEST_F(RectTransformTest, ChildrenFollowWhenTheParentRectangleChanges)
{
    Canvas* canvas = MakeCanvas();
    RectTransform* parent =
        MakeRect("Parent", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
    RectTransform* stretched =
        MakeRect("Stretched", parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
    RectTransform* corner = MakeRect("Corner", parent, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10});
    RectTransform* grandChild = MakeRect("Grand", stretched, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 30});

    // No frame is stepped before the checks, so the new size has to reach children and
    // grandchildren by the time they are read.
    parent->SetSizeDelta({600, 300});
    // The stretched child is 600 - 20 by 300 - 20 = 580 x 280 around the centre, so it starts at
    // (-290, -140).
    EXPECT_TRUE(Near(stretched->rect(), Rect(-290, -140, 580, 280))) << Str(stretched->rect());
    EXPECT_EQ(Vector2(corner->localPosition().x, corner->localPosition().y), Vector2(300, 150));
    // Two levels down, the width follows the stretched child's 580 while the height stays 30. Its
    // pivot lies on that child's bottom edge, at y = -140.
    EXPECT_TRUE(Near(grandChild->rect(), Rect(-290, 0, 580, 30))) << Str(grandChild->rect());
    EXPECT_EQ(Vector2(grandChild->localPosition().x, grandChild->localPosition().y), Vector2(0, -140));
    // The anchored values stay as authored.
    EXPECT_EQ(corner->anchoredPosition(), Vector2(0, 0));
    EXPECT_EQ(stretched->sizeDelta(), Vector2(-20, -20));
}

TEST_F(RectTransformTest, SettingTheLocalPositionUpdatesTheAnchoredPosition)
{
    Canvas* canvas = MakeCanvas();
    RectTransform* rt =
        MakeRect("A", canvas->transform(), {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {50, 50});
    // The canvas rectangle is 1080 x 1920 around its centre: the lower-left anchor sits at (-540, -960).
    rt->SetLocalPosition({0, 0, 0});
    // The distance from the anchor to the canvas centre: 0 - (-540) and 0 - (-960).
    EXPECT_EQ(rt->anchoredPosition(), Vector2(540, 960));
    // Goes through the world position: the parent turns its local point (10, 20) into world space,
    // and the result is (10 + 540, 20 + 960) from the anchor.
    rt->SetPosition(rt->parent()->TransformPoint({10, 20, 0}));
    EXPECT_EQ(rt->anchoredPosition(), Vector2(550, 980));
}

TEST_F(RectTransformTest, ReparentingKeepsTheAnchoredValuesOrTheWorldPose)
{
    Canvas* canvas = MakeCanvas();
    RectTransform* a = MakeRect("A", canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200});
    RectTransform* b = MakeRect("B", canvas->transform(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {300, 300});
    RectTransform* child = MakeRect("Child", a, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {20, 20});

    Vector3 before = child->position();
    // True keeps the world pose, so the anchored position is worked out again for B's centre
    // anchor: from (10, 0) to (-720, -1570).
    child->SetParent(b, true);
    EXPECT_EQ(child->position(), before);
    child->SetParent(a, false);
    // Read after the trip through B, so this is the recomputed value and not the authored (10, 0).
    Vector2 kept = child->anchoredPosition();
    // False keeps the anchored position instead, so the child moves on screen along with its new
    // parent.
    child->SetParent(b, false);
    EXPECT_EQ(child->anchoredPosition(), kept);
    // B's rectangle runs from (-300, -300) to its pivot; the centre anchor sits at (-150, -150).
    EXPECT_EQ(Vector2(child->localPosition().x, child->localPosition().y), kept + Vector2(-150, -150));
}

TEST_F(RectTransformTest, ReplacingTheTransformKeepsThePoseAndWorldCornersAreScreenPixels)
{
    Screen::Override(540, 960); // half the reference size: scale 0.5 when matching width
    Canvas* canvas = MakeCanvas();
    GameObject* go = GameObject::Create("Plain", canvas->transform());
    go->transform()->SetLocalPosition({40, -20, 0});
    // Takes the place of the plain transform and inherits its local position, which equals the
    // anchored position here because the anchors sit at the parent's centre.
    auto* rt = go->AddComponent<RectTransform>();
    EXPECT_EQ(rt->localPosition(), Vector3(40, -20, 0));
    EXPECT_EQ(rt->anchoredPosition(), Vector2(40, -20));
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);

    rt->SetSizeDelta({200, 100});
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    // Canvas centre (270, 480) + 0.5 x ((40, -20) +- (100, 50)).
    EXPECT_EQ(corners[0], Vector3(240, 445, 0));
    EXPECT_EQ(corners[2], Vector3(340, 495, 0));
    EXPECT_TRUE(rt->ContainsWorldPoint({290, 470}));
    // One pixel to the left of the lower-left corner at x = 240.
    EXPECT_FALSE(rt->ContainsWorldPoint({239, 470}));

    rt->SetLocalEulerAngles({0, 0, 90});
    // The centre stays at (290, 470), but the half extents are now 25 x 50: 45 px up is inside,
    // while 40 px to the right, inside before the turn, is outside.
    EXPECT_TRUE(
        rt->ContainsWorldPoint({290, 515})); // the rotated rectangle is 50 wide and 100 high on screen
    EXPECT_FALSE(rt->ContainsWorldPoint({330, 470}));
}

TEST_F(RectTransformTest, UiComponentsStayRegisteredWhenTheRectTransformIsAddedLate)
{
    Canvas* canvas = MakeCanvas();
    GameObject* go = GameObject::Create("Late", canvas->transform());
    Image* image = go->AddComponent<Image>(); // adds a RectTransform itself
    go->AddComponent<RectTransform>()->SetSizeDelta({40, 40});
    std::vector<CanvasElement> elements;
    CanvasSystem::Collect(elements);
    // One element, not two: asking for the RectTransform again must neither register the image
    // twice nor lose it.
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].graphic, image);
    // Destroying only the component, with its object still there, must take it out of the
    // collected elements.
    Object::DestroyImmediate(image);
    CanvasSystem::Collect(elements);
    EXPECT_TRUE(elements.empty());
}

TEST_F(RectTransformTest, CopiesAndPrefabsKeepTheirAnchoredLayoutUnderANewParent)
{
    Canvas* canvas = MakeCanvas();
    RectTransform* panel =
        MakeRect("Panel", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {500, 300});
    // Built without a parent, so the top-left anchors only take effect once a copy is placed under
    // the panel.
    RectTransform* original = MakeRect("Cell", nullptr, {0, 1}, {0, 1}, {0, 1}, {10, -10}, {80, 40});
    RectTransform* inner = MakeRect("Inner", original, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-10, -10});

    GameObject* copy = Object::Instantiate(original->gameObject(), panel);
    auto* rt = dynamic_cast<RectTransform*>(copy->transform());
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->anchoredPosition(), Vector2(10, -10));
    // The panel's top-left corner is at (-250, 150); adding (10, -10) gives (-240, 140).
    EXPECT_EQ(Vector2(rt->localPosition().x, rt->localPosition().y), Vector2(-240, 140));
    auto* innerCopy = dynamic_cast<RectTransform*>(rt->GetChild(0));
    ASSERT_NE(innerCopy, nullptr);
    // The inner widget still stretches inside its copied parent, 80 - 10 by 40 - 10 = 70 x 30, the
    // same as in the original.
    EXPECT_TRUE(Near(innerCopy->rect(), inner->rect())) << Str(innerCopy->rect());

    // The same layout rules applied to content data: the panel's bottom-right corner (250, -150)
    // plus (-20, 30) gives the (230, -120) expected below.
    nlohmann::json json = {{"name", "FromContent"},
                           {"components",
                            {{{"type", "RectTransform"},
                              {"anchorMin", {1, 0}},
                              {"anchorMax", {1, 0}},
                              {"pivot", {1, 0}},
                              {"anchoredPosition", {-20, 30}},
                              {"sizeDelta", {60, 60}}}}}};
    auto built = Prefab::Build(json, SceneManager::GetActiveScene(), panel, "inline");
    ASSERT_TRUE(built.ok()) << built.error().ToString();
    auto* fromContent = dynamic_cast<RectTransform*>(built.value()->transform());
    ASSERT_NE(fromContent, nullptr);
    EXPECT_EQ(Vector2(fromContent->localPosition().x, fromContent->localPosition().y), Vector2(230, -120));
}

} // namespace
} // namespace Engine::Testing
