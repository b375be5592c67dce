/*
 * Drives the static page calls of UIController against canvases built in the test scene: lookup,
 * showing, hiding, close callbacks and events, input gating, tablet scaling and world-to-screen
 * placement. A test makes a main canvas, attaches counting pages and initialises the controller,
 * then addresses pages by class and reads their counters, canvases and raycasters. Since the calls
 * are static, a pending callback or an event listener can outlive the object that set it, and
 * several tests turn on that. A second fixture adds an event system, a button and a touch area,
 * and plays pointer presses through real frames to time the input delay.
 */
#include "tests/ui/UITestScene.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ui/framework/UIController.h"
#include "ui/framework/UIPage.h"

#include <string>
#include <vector>

namespace Lumora::Testing {
namespace {

using namespace Engine;

/// Counts what the framework asks of it; it does not guard its own show, so a double show shows up here.
class CountingPage : public UIPage
{
public:
    int initialised = 0;
    int shows = 0;
    int hides = 0;
    // While false, a hide stays pending until the test calls OnPageClosed itself, which leaves
    // time to look at the state in between.
    bool reportsClosing = false; // the hide animation "ends" at once and reports back

    void Initialise() override { ++initialised; }
    void PlayShowAnimation() override { ++shows; }
    void PlayHideAnimation() override
    {
        ++hides;
        // The report arrives while HidePage is still running, so the callback handed to HidePage
        // has to be stored before the animation starts.
        if (reportsClosing) UIController::OnPageClosed(this);
    }
};
// The page classes add nothing but a distinct type: pages are registered and looked up by class,
// so one shared class could not stand for several pages.
class MenuPage : public CountingPage
{
};
class StorePage : public CountingPage
{
};
class PlayPage : public CountingPage
{
};
// No test makes a page of this class, so a lookup by it must miss.
class UnusedPage : public CountingPage
{
};

class UIControllerTest : public UITestScene
{
protected:
    // The pages must exist before Initialise, which registers them by class. Calling Build again
    // replaces the controller and page pointers, as the scene reload test needs.
    void Build()
    {
        UIController::SetGamePageClass<PlayPage>();
        controller = MakeMainCanvas();
        menu = MakePage<MenuPage>(controller, "Menu");
        store = MakePage<StorePage>(controller, "Store");
        play = MakePage<PlayPage>(controller, "Play");
        controller->Initialise();
        controller->InitialisePages();
    }
    // Input is read from the raycaster, apart from the canvas, because a page that is closing
    // stays visible but no longer takes taps.
    static bool InputOn(UIPage* page) { return page->GraphicRaycaster()->enabled(); }

    UIController* controller = nullptr;
    MenuPage* menu = nullptr;
    StorePage* store = nullptr;
    PlayPage* play = nullptr;
};

TEST_F(UIControllerTest, PagesStartInitialisedAndHidden)
{
    Build();
    // The element type is spelled out because the three pointers have different types and only
    // convert to their common base.
    for (CountingPage* page : std::vector<CountingPage*>{menu, store, play}) {
        EXPECT_EQ(page->initialised, 1);
        EXPECT_FALSE(page->IsPageDisplayed());
        EXPECT_FALSE(page->Canvas()->enabled()) << page->gameObject()->name;
    }
    EXPECT_EQ(UIController::GetPage<StorePage>(), store);
    EXPECT_EQ(UIController::GamePage<PlayPage>(), play);
    EXPECT_EQ(UIController::MainCanvas(), controller->GetComponent<Canvas>());
}

TEST_F(UIControllerTest, ShowingAPageTwiceRunsItsShowAnimationOnce)
{
    Build();
    UIController::ShowPage<MenuPage>();
    UIController::ShowPage<MenuPage>();
    EXPECT_EQ(menu->shows, 1);
    EXPECT_TRUE(menu->IsPageDisplayed());
    EXPECT_TRUE(menu->Canvas()->enabled());
    EXPECT_TRUE(InputOn(menu));
    EXPECT_EQ(store->shows, 0);
}

TEST_F(UIControllerTest, HidingAHiddenPageCallsBackAtOnceWithoutAnimating)
{
    Build();
    int calls = 0;
    // The store page was never shown, so no animation will ever report a close; the callback has
    // to run inside this call or its caller would wait forever.
    UIController::HidePage<StorePage>([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(store->hides, 0);
    UIController::HidePage<StorePage>(); // no callback: nothing to call, nothing breaks
}

TEST_F(UIControllerTest, HidingCutsInputAtOnceAndASecondHideReplacesThePendingCallback)
{
    Build();
    UIController::ShowPage<MenuPage>();
    // Both pages must be up, or one of the hides below would take the already-hidden path and call
    // back at once.
    UIController::ShowPage<StorePage>();
    int first = 0, second = 0;
    UIController::HidePage<MenuPage>([&] { ++first; });
    EXPECT_FALSE(InputOn(menu));
    EXPECT_TRUE(menu->Canvas()->enabled()); // the page's own animation decides when it goes off
    // There is one pending callback for all pages, not one per page: this hide of the store drops
    // the callback given for the menu.
    UIController::HidePage<StorePage>([&] { ++second; });

    // The menu's close therefore runs the store's callback, leaving first at 0 and second at 1,
    // although the store itself has not closed yet.
    UIController::OnPageClosed(menu);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(menu->Canvas()->enabled());
    // The callback ran once and is gone.
    UIController::OnPageClosed(store);
    EXPECT_EQ(second, 1);
}

TEST_F(UIControllerTest, AReportedCloseRaisesTheEventAndGivesTheGamePageItsInput)
{
    Build();
    store->reportsClosing = true;
    UIController::ShowPage<PlayPage>();
    UIController::ShowPage<StorePage>();
    // Turned off by hand so that the input found on at the end can only come from the store's
    // close.
    UIController::SetGameUIInputState(false);
    EXPECT_FALSE(InputOn(play));

    std::vector<std::string> closed;
    auto token = UIController::OnPageClosedEvent().Add([&](UIPage* page, std::type_index pageClass) {
        // Page name and class are joined into one string, so a single comparison checks the number
        // of events, the page and the class together.
        closed.push_back(page->gameObject()->name + (pageClass == typeid(StorePage) ? ":store" : ":?"));
    });
    bool calledBack = false;
    UIController::HidePage<StorePage>([&] { calledBack = true; });
    // The listener captures a local by reference while the event is static, so it must be removed
    // before the test returns.
    UIController::OnPageClosedEvent().Remove(token);

    EXPECT_EQ(closed, std::vector<std::string>{"Store:store"});
    EXPECT_TRUE(calledBack);
    EXPECT_FALSE(store->IsPageDisplayed());
    EXPECT_TRUE(InputOn(play));
}

TEST_F(UIControllerTest, OpenedEventNamesThePageClass)
{
    Build();
    std::vector<std::type_index> opened;
    auto token = UIController::OnPageOpenedEvent().Add(
        [&](UIPage*, std::type_index pageClass) { opened.push_back(pageClass); });
    // Called directly, since the show of a CountingPage only counts and never reports that the
    // page has opened.
    UIController::OnPageOpened(menu);
    UIController::OnPageOpenedEvent().Remove(token);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::type_index(typeid(MenuPage)));
}

TEST_F(UIControllerTest, ResetPagesUnloadsOnlyShownPages)
{
    Build();
    UIController::ShowPage<MenuPage>();
    UIController::SetGameUIInputState(false);
    // The menu goes off without its hide animation, which is why its hides counter stays at 0
    // below.
    UIController::ResetPages();
    EXPECT_FALSE(menu->IsPageDisplayed());
    EXPECT_FALSE(menu->Canvas()->enabled());
    EXPECT_EQ(menu->hides, 0);
    // Unload is not a closing: the game page's input stays as it was.
    EXPECT_FALSE(InputOn(play));
}

TEST_F(UIControllerTest, AnUnregisteredClassIsReportedAndIgnored)
{
    Build();
    // Drops what Build logged, so the first entry read below stems from the calls that follow.
    log->Clear();
    EXPECT_EQ(UIController::GetPage<UnusedPage>(), nullptr);
    UIController::ShowPage<UnusedPage>();
    int calls = 0;
    UIController::HidePage<UnusedPage>([&] { ++calls; });
    // Unlike a hidden page, an unknown class does not get its callback run: there is no page whose
    // closing it could stand for.
    EXPECT_EQ(calls, 0);
    ASSERT_FALSE(log->entries().empty());
    const std::string& message = log->entries().front().message;
    EXPECT_NE(message.find("UnusedPage"), std::string::npos) << message;
    EXPECT_NE(message.find("Add the page to the pages list"), std::string::npos) << message;
}

TEST_F(UIControllerTest, TwoPagesOfOneClassKeepTheFirst)
{
    // Built by hand instead of through Build, because both menus have to be in place when
    // Initialise registers the pages.
    UIController::SetGamePageClass<PlayPage>();
    controller = MakeMainCanvas();
    MenuPage* first = MakePage<MenuPage>(controller, "Menu A");
    MenuPage* second = MakePage<MenuPage>(controller, "Menu B");
    MakePage<PlayPage>(controller, "Play");
    controller->Initialise();
    EXPECT_TRUE(log->ContainsFragment("Two pages of class")) << "no configuration fault logged";
    EXPECT_EQ(UIController::GetPage<MenuPage>(), first);
    UIController::ShowPage<MenuPage>();
    EXPECT_EQ(first->shows, 1);
    EXPECT_EQ(second->shows, 0);
}

TEST_F(UIControllerTest, AMissingGamePageIsReported)
{
    UIController::SetGamePageClass<PlayPage>();
    controller = MakeMainCanvas();
    MakePage<MenuPage>(controller, "Menu");
    controller->Initialise();
    controller->InitialisePages();
    // The log is read after both initialising calls, so the test does not fix which of them
    // reports the gap.
    EXPECT_TRUE(log->ContainsFragment("No game page"));
    EXPECT_EQ(UIController::GamePage<PlayPage>(), nullptr);
    UIController::SetGameUIInputState(true); // harmless without one
}

TEST_F(UIControllerTest, APendingCallbackDoesNotOutliveItsScene)
{
    Build();
    UIController::ShowPage<MenuPage>();
    int calls = 0;
    // The menu does not report its close, so this callback is still pending when the canvas is
    // destroyed.
    UIController::HidePage<MenuPage>([&] { ++calls; });
    // The scene reloads: a fresh controller and pages.
    Object::DestroyImmediate(controller->gameObject());
    Build();
    store->reportsClosing = true;
    UIController::ShowPage<StorePage>();
    // Closes at once and brings no callback of its own; one left over from the destroyed scene
    // would run here and raise calls to 1.
    UIController::HidePage<StorePage>();
    EXPECT_EQ(calls, 0);
}

// A screen and the verdict expected for it. The size in inches is the pixel diagonal over the dpi:
// 1200 x 1600 has a diagonal of 2000 px, which at 400 dpi makes 5 inches.
struct TabletCase
{
    int width, height;
    float dpi;
    bool tablet;
};

TEST_F(UIControllerTest, TabletsMatchTheHeightAndPhonesTheWidth)
{
    // A tablet needs both the size and the aspect, so each phone case but the second fails on just
    // one of them. The last is 1972 px at 100 dpi, 19.7 inches, so only its aspect can rule it
    // out.
    const TabletCase CASES[] = {
        {1536, 2048, 264, true},  // about 9.7 in., aspect 1.33
        {1080, 2340, 420, false}, // about 6.1 in., aspect 2.17
        {2048, 1536, 264, true},  // the same tablet held sideways
        {1080, 1920, 160, false}, // big enough, but a phone's aspect (1.78)
        {1200, 1600, 400, false}, // a tablet's aspect, but only 5 in.
        {1000, 1700, 100, false}, // aspect exactly 1.7 is not below it
    };
    for (const TabletCase& c : CASES) {
        // Set before the canvas is made, so that Initialise works from this case's screen.
        Screen::Override(c.width, c.height, c.dpi);
        UIController* ui = MakeMainCanvas();
        ui->Initialise();
        std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) + " @" +
                           std::to_string(static_cast<int>(c.dpi));
        EXPECT_EQ(UIController::IsTablet(), c.tablet) << what;
        // A match of 1 scales the canvas by the screen's height, 0 by its width.
        EXPECT_EQ(UIController::CanvasScaler()->matchWidthOrHeight, c.tablet ? 1.0f : 0.0f) << what;
        Object::DestroyImmediate(ui->gameObject());
    }
    Screen::Override(1536, 2048, 264);
    // The diagonal of 1536 x 2048 is 2560 px, and 2560 / 264 gives 9.70.
    EXPECT_NEAR(UIController::GetDeviceDiagonalSizeInInches(), 9.70f, 0.01f);
    Screen::Override(1080, 2340, 420);
    EXPECT_NEAR(UIController::GetDeviceDiagonalSizeInInches(), 6.14f, 0.01f);
}

TEST_F(UIControllerTest, AWorldPointBehindTheCameraIsPulledInFrontOfIt)
{
    GameObject* camObject = GameObject::Create("Main Camera");
    // The controller is never handed this camera; the tag is what marks it as the main one.
    camObject->tag = "MainCamera";
    Camera* camera = camObject->AddComponent<Camera>();
    Build();

    GameObject* target = GameObject::Create("Target");
    // In front: the plain projection, z dropped.
    target->transform()->SetPosition({0, 0, 5});
    // The offset is added in world space: (0, 0, 5) plus (1, 0, 0) is the point (1, 0, 5)
    // projected below.
    Vector3 front = UIController::FixUIElementToWorld(target->transform(), {1, 0, 0});
    Vector3 expected = camera->WorldToScreenPoint({1, 0, 5});
    EXPECT_NEAR(front.x, expected.x, 1e-3f);
    EXPECT_NEAR(front.y, expected.y, 1e-3f);
    EXPECT_EQ(front.z, 0.0f);
    EXPECT_GT(front.x, Screen::width() / 2.0f);

    // Behind: moved onto the plane one unit in front, so it stays on the same side instead of mirroring.
    target->transform()->SetPosition({0, 0, -5});
    // The point (1, 0, -5) becomes (1, 0, 1). Projected as it is, its negative depth would flip it
    // to the left half of the screen.
    Vector3 behind = UIController::FixUIElementToWorld(target->transform(), {1, 0, 0});
    Vector3 onPlane = camera->WorldToScreenPoint({1, 0, 1});
    EXPECT_NEAR(behind.x, onPlane.x, 1e-3f);
    EXPECT_NEAR(behind.y, onPlane.y, 1e-3f);
    EXPECT_GT(behind.x, Screen::width() / 2.0f);
    EXPECT_EQ(behind.z, 0.0f);
}

/// Records the pointer-downs that reach it.
class DownCounter : public Behaviour, public IPointerDownHandler
{
public:
    int downs = 0;
    void OnPointerDown(PointerEventData&) override { ++downs; }
};

// Reuses the pages of the base fixture but reaches them through injected presses, so raycasters,
// event system and button all take part.
class PageInputDelayTest : public UIControllerTest
{
protected:
    void SetUp() override
    {
        UIControllerTest::SetUp();
        Build();
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        // A button in the middle of the store page, and a touch area filling the game page.
        RectTransform* rect = MakeRect("Button", store->transform());
        rect->gameObject()->AddComponent<Image>();
        Button* button = rect->gameObject()->AddComponent<Button>();
        button->onClick.Add([this] { ++clicks; });
        RectTransform* area = MakeRect("Touch Area", play->transform(), {1080, 1920});
        area->gameObject()->AddComponent<Image>();
        touches = area->gameObject()->AddComponent<DownCounter>();
    }
    // The frame after each injection lets the event system handle it before the next one, so a
    // Down and Up pair lasts two frames.
    void Down() { Input::InjectPointerDown(CENTRE), Run(UI_FRAME); }
    void Up() { Input::InjectPointerUp(CENTRE), Run(UI_FRAME); }

    const Vector2 CENTRE{540, 960};
    int clicks = 0;
    DownCounter* touches = nullptr;
};

TEST_F(PageInputDelayTest, TheShippedDelayIsShortAndUnderTheShowAnimations)
{
    // Looks at the shipped prefab because the other tests here set 0.35 themselves and would not
    // notice a changed asset.
    const GameObject* shipped = Assets::GetPrefab("prefabs/ui/main_canvas");
    ASSERT_NE(shipped, nullptr);
    const UIController* authored = shipped->GetComponent<UIController>();
    ASSERT_NE(authored, nullptr);
    EXPECT_GE(authored->pageInputDelay, 0.3f);
    EXPECT_LE(authored->pageInputDelay, 0.4f);
}

TEST_F(PageInputDelayTest, APageIgnoresPressesThatStartRightAfterItAppears)
{
    controller->pageInputDelay = 0.35f;
    UIController::ShowPage<StorePage>();
    Down(), Up(); // in the same breath as the page
    Run(0.1f);
    // Starts a little over 0.1 s after the page and ends past 0.6 s. A press is judged by when it
    // starts, so the late release must not click.
    Down(); // still early, held until the page has long settled
    Run(0.5f);
    Up();
    EXPECT_EQ(clicks, 0);

    Down(), Up();
    EXPECT_EQ(clicks, 1) << "a press once the delay is over";

    // The delay counts real time: a paused game does not stretch it.
    UIController::HidePage<StorePage>();
    // The page does not report its close here, so its canvas is switched off by hand to make the
    // next show a fresh appearance.
    store->DisableCanvas();
    // A delay counted in game time would never run out at scale 0, and the tap after 0.4 s would
    // leave clicks at 1.
    Time::timeScale = 0;
    UIController::ShowPage<StorePage>();
    Down(), Up();
    Run(0.4f);
    Down(), Up();
    EXPECT_EQ(clicks, 2);
}

TEST_F(PageInputDelayTest, ABurstOfTapsIsSwallowedWholeAndTheFirstTapAfterAPauseCounts)
{
    controller->pageInputDelay = 0.35f;
    UIController::ShowPage<StorePage>();
    // Still shooting: a tap every 0.2 s for two seconds, long past the page's first moments.
    for (int i = 0; i < 10; ++i) {
        Down(), Up();
        // Down and Up take a frame each; subtracting them keeps the taps 0.2 s apart. That is less
        // than the 0.35 s delay, so every swallowed tap starts the wait anew.
        Run(0.2f - 2 * UI_FRAME);
    }
    EXPECT_EQ(clicks, 0);
    // A quiet gap of 0.4 s is longer than the delay, so the next tap counts.
    Run(0.4f);
    Down(), Up();
    EXPECT_EQ(clicks, 1);
    Down(), Up(); // a quick second tap right after a deliberate one still counts
    EXPECT_EQ(clicks, 2);
}

TEST_F(PageInputDelayTest, APressFromBeforeThePageAppearedNeverClicksIt)
{
    controller->pageInputDelay = 0.35f;
    Down(); // the finger is on the screen when the level ends
    UIController::ShowPage<StorePage>();
    // Holds the finger far beyond the delay, so only the early start of the press can keep the
    // release from clicking.
    Run(1.0f);
    Up();
    EXPECT_EQ(clicks, 0);
}

TEST_F(PageInputDelayTest, TheGamePageTakesTapsAtOnce)
{
    // The delay is set here too, to show that the game page is exempt from it.
    controller->pageInputDelay = 0.35f;
    UIController::ShowPage<PlayPage>();
    Down(), Up();
    EXPECT_EQ(touches->downs, 1);
}

} // namespace
} // namespace Lumora::Testing
