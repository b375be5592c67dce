#include "tests/engine/ui/UITestSupport.h"

namespace Engine::Testing {
namespace {

/// Records the pointer-downs it gets.
class DownRecorder : public Behaviour, public IPointerDownHandler
{
public:
    // Runs up over the whole test, so an unchanged count proves that a tap went elsewhere.
    int downs = 0;
    bool gameArea = false;
    void OnPointerDown(PointerEventData&) override { ++downs; }
    // Answers from the field, so one class can stand for an ordinary UI target or for an area that
    // leaves its taps to the game.
    bool IsGameTouchArea() const override { return gameArea; }
};

class EventSystemTest : public UIFixture
{
protected:
    // The base fixture is set up first, since the canvas and the event system are created in the
    // scene it prepares.
    void SetUp() override
    {
        UIFixture::SetUp();
        canvas = MakeCanvas();
        events = MakeEventSystem();
    }
    /// A tap at a point in reference pixels from the canvas centre (scale 1 on this screen).
    void TapAt(Vector2 fromCentre) { Tap(Vector2(540, 960) + fromCentre); }

    Canvas* canvas = nullptr;
    EventSystem* events = nullptr;
};

TEST_F(EventSystemTest, TheTopmostTargetGetsThePointerDown)
{
    // Back covers x from -200 to 200 and Front from 0 to 100. The tap at 50 hits both and goes to
    // the upper one alone; the tap at -100 reaches just Back.
    Image* back = MakeImage("Back", canvas->transform(), {0, 0}, {400, 400});
    Image* front = MakeImage("Front", canvas->transform(), {50, 0}, {100, 100});
    auto* backHandler = back->gameObject()->AddComponent<DownRecorder>();
    auto* frontHandler = front->gameObject()->AddComponent<DownRecorder>();
    TapAt({50, 0});
    EXPECT_EQ(frontHandler->downs, 1);
    EXPECT_EQ(backHandler->downs, 0);
    TapAt({-100, 0});
    EXPECT_EQ(backHandler->downs, 1);

    // A target without a handler passes the event to the first parent with one.
    Image* icon = MakeImage("Icon", front->transform(), {0, 0}, {20, 20});
    icon->gameObject()->name = "Icon";
    TapAt({50, 0});
    EXPECT_EQ(frontHandler->downs, 2);

    // A higher sorting order wins over the hierarchy.
    Canvas* overlay = MakeCanvas("Overlay");
    overlay->sortingOrder = 10;
    auto* overlayHandler = MakeImage("Cover", overlay->transform(), {0, 0}, {1080, 1920})
                               ->gameObject()
                               ->AddComponent<DownRecorder>();
    TapAt({50, 0});
    // Cover fills the screen and belongs to a separate canvas. Front's count staying at 2 shows
    // that the event is not delivered to both.
    EXPECT_EQ(overlayHandler->downs, 1);
    EXPECT_EQ(frontHandler->downs, 2);
}

// One tap point is used throughout and a single switch is changed at a time, so whichever counter
// moves tells whether the page or the image below it was hit.
TEST_F(EventSystemTest, SwitchedOffRaycastersAndNonBlockingGroupsLetThePointerThrough)
{
    auto* below = MakeImage("Below", canvas->transform(), {0, 0}, {400, 400})
                      ->gameObject()
                      ->AddComponent<DownRecorder>();
    Canvas* page = MakeCanvas("Page", canvas->transform());
    auto* onPage = MakeImage("OnPage", page->transform(), {0, 0}, {200, 200})
                       ->gameObject()
                       ->AddComponent<DownRecorder>();
    auto* group = page->gameObject()->AddComponent<CanvasGroup>();

    TapAt({0, 0});
    EXPECT_EQ(onPage->downs, 1);

    page->GetComponent<GraphicRaycaster>()->SetEnabled(false);
    TapAt({0, 0});
    EXPECT_EQ(onPage->downs, 1);
    EXPECT_EQ(below->downs, 1);
    // Switched on again so that the next taps test the group alone.
    page->GetComponent<GraphicRaycaster>()->SetEnabled(true);

    // Invisible but blocking still takes the pointer; invisible and not blocking does not.
    group->alpha = 0;
    TapAt({0, 0});
    EXPECT_EQ(onPage->downs, 2);
    group->blocksRaycasts = false;
    TapAt({0, 0});
    EXPECT_EQ(onPage->downs, 2);
    EXPECT_EQ(below->downs, 2);

    // A target that is not a raycast target is not hit at all.
    group->blocksRaycasts = true;
    onPage->GetComponent<Image>()->raycastTarget = false;
    TapAt({0, 0});
    EXPECT_EQ(below->downs, 3);

    // A disabled page canvas hides its elements from the pointer.
    onPage->GetComponent<Image>()->raycastTarget = true;
    page->SetEnabled(false);
    TapAt({0, 0});
    EXPECT_EQ(below->downs, 4);
}

TEST_F(EventSystemTest, ButtonsClickOnlyWhileInteractable)
{
    Image* image = MakeImage("Button", canvas->transform(), {0, 0}, {200, 100});
    Button* button = image->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    TapAt({0, 0});
    EXPECT_EQ(clicks, 1);
    TapAt({150, 0}); // beside it
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    TapAt({0, 0});
    EXPECT_EQ(clicks, 1);
    // Waits longer than the fade, so the tint has arrived at its final value and can be compared
    // exactly.
    StepSeconds(0.2f); // the tint fades in 0.1 s
    EXPECT_EQ(image->tintColor(), button->colors.disabledColor);

    // The button's own flag is back on, so the next refusal comes from the group on the canvas
    // above it. A button clicks when both allow it.
    button->interactable = true;
    auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    TapAt({0, 0});
    EXPECT_EQ(clicks, 1);
    group->interactable = true;
    TapAt({0, 0});
    EXPECT_EQ(clicks, 2);
}

TEST_F(EventSystemTest, PressTintsTheButtonAndReleaseOutsideDoesNotClick)
{
    Image* image = MakeImage("Button", canvas->transform(), {0, 0}, {200, 100});
    Button* button = image->gameObject()->AddComponent<Button>();
    // Without a fade the tint is final after one frame, which the exact comparisons below rely on.
    button->colors.fadeDuration = 0;
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    Input::InjectPointerDown({540, 960});
    StepFrames(1);
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(image->tintColor(), button->colors.pressedColor);
    // The button ends 100 to the right of the centre, so a point 300 away is clearly outside when
    // the pointer is released.
    Input::InjectPointerMove({540 + 300, 960});
    StepFrames(1);
    Input::InjectPointerUp({540 + 300, 960});
    StepFrames(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(image->tintColor(), button->colors.normalColor);
}

TEST_F(EventSystemTest, TheGameSeesTapsThatNoUiTargetTook)
{
    // The panel has no handler and spans y from 200 to 400; the touch area spans -500 to -100. The
    // centre between them is empty. A panel takes the tap even though nothing on it reacts.
    MakeImage("Panel", canvas->transform(), {0, 300}, {400, 200});
    auto* area = MakeImage("TouchArea", canvas->transform(), {0, -300}, {1080, 400});
    auto* handler = area->gameObject()->AddComponent<DownRecorder>();
    handler->gameArea = true;

    struct Probe : Behaviour
    {
        std::vector<bool> taken;
        void Update() override
        {
            // Samples only in frames where the pointer goes down, which gives one entry per tap in
            // the order of the taps.
            if (Input::GetPointerDown()) taken.push_back(EventSystem::IsPointerDownTakenByUI());
        }
    };
    // Created before the event system's object runs, so it asks first: the answer must already be right.
    Probe* probe = GameObject::Create("Probe")->AddComponent<Probe>();
    TapAt({0, 300});  // panel
    TapAt({0, 0});    // nothing
    TapAt({0, -300}); // the game's touch area
    ASSERT_EQ(probe->taken.size(), 3u);
    EXPECT_TRUE(probe->taken[0]);
    EXPECT_FALSE(probe->taken[1]);
    EXPECT_FALSE(probe->taken[2]);
    // The area did receive its event, although the tap counts as free for the game.
    EXPECT_EQ(handler->downs, 1);
}

TEST_F(EventSystemTest, AWidgetScaledToNothingTakesNoTap)
{
    // A page's button waiting to pop in: active and interactable, but at scale 0, above a panel.
    auto* panel = MakeImage("Panel", canvas->transform(), {0, 0}, {1080, 1920})
                      ->gameObject()
                      ->AddComponent<DownRecorder>();
    Image* image = MakeImage("Hidden Button", canvas->transform(), {0, 0}, {400, 200});
    Button* button = image->gameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    image->rectTransform()->SetLocalScale(Vector3::zero());

    for (Vector2 at : {Vector2(0, 0), Vector2(100, 50), Vector2(-400, 700)})
        TapAt(at);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(panel->downs, 3);

    image->rectTransform()->SetLocalScale(Vector3::one());
    TapAt({0, 0});
    TapAt({-400, 700}); // off the button
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(panel->downs, 4);
}

// The image reaches 300 up from the centre, the viewport only 100. A tap at 50 is inside both, one
// at 250 is on the image alone and must miss.
TEST_F(EventSystemTest, ClippedElementsAreNotHitOutsideTheirMask)
{
    RectTransform* viewport = MakeRect("Viewport", canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                       {0.5f, 0.5f}, {0, 0}, {200, 200});
    viewport->gameObject()->AddComponent<RectMask2D>();
    auto* inside =
        MakeImage("Long", viewport, {0, 0}, {100, 600})->gameObject()->AddComponent<DownRecorder>();
    TapAt({0, 50});
    TapAt({0, 250}); // on the image, but outside the viewport
    EXPECT_EQ(inside->downs, 1);
    // Asks the raycast directly, in screen pixels: the point has no target at all, so this is not
    // merely an event that was dropped.
    EXPECT_EQ(EventSystem::RaycastTop({540, 960 + 250}), nullptr);
}

} // namespace
} // namespace Engine::Testing
