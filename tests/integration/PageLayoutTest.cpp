// The real game headless on phone, tablet and desktop windows (with and without notches), offline and with
// the banner up: every page a player reaches keeps its widgets on screen, in the 9:16 column, inside the
// safe area, clear of the banner and of each other. The pause button pauses without a shot; replay is there
// at once on the game-over page.
#include "tests/integration/GameFlow.h"

#include "app/BuildList.h"
#include "core/ads/AdsDummyController.h"
#include "core/ads/AdsManager.h"
#include "core/ads/GDPRPanel.h"
#include "core/save/SaveController.h"
#include "core/startup/GameLoading.h"
#include "engine/content/Assets.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIDrawList.h"
#include "game/session/GameController.h"
#include "game/shooting/ProjectileBehaviour.h"
#include "store/UIStorePage.h"
#include "tests/support/HeadlessFixture.h"
#include "ui/framework/UIController.h"
#include "ui/pages/CheckInternet.h"
#include "ui/pages/UIComplete.h"
#include "ui/pages/UIGame.h"
#include "ui/pages/UIGameOver.h"
#include "ui/pages/UIMainMenu.h"
#include "ui/pages/UIPauseMenu.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

// Walks the same pages in a list of window shapes and judges each page by the rectangles of what
// its canvases draw. SetUp starts the game offline with the size and safe area of the case, and
// the tests then move from page to page by taps and direct game calls. CheckLayout gets the
// visible graphics from DrawnBelow, holds them against the column, the safe area and the banner,
// and then compares the page's top-level widgets in pairs. Rectangles are in screen pixels with y
// growing downwards, and Inside and Overlap share one tolerance for rounding.
struct ScreenCase
{
    const char* name;
    int width, height;
    Rect safeArea; // zero size: the whole screen
};
// GoogleTest uses this to print the parameter, so a failing case shows its name instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const ScreenCase& c)
{
    return os << c.name;
}

// The names become part of the test names, so each must be unique and made of letters and digits.
// Safe areas are given as x, y, width, height: on the 1080 x 2340 phone the height is 2340 - 90 -
// 130 = 2120, so the area runs from y = 90 to y = 2210.
const ScreenCase SCREENS[] = {
    {"Phone540x960", 540, 960, {}},
    {"Phone1080x1920", 1080, 1920, {}},
    {"Desktop1280x720", 1280, 720, {}},
    {"Desktop960x600", 960, 600, {}},
    {"TallPhone720x1600", 720, 1600, {}},
    // A notch above and a home bar below.
    {"NotchPhone1080x2340", 1080, 2340, Rect(0, 90, 1080, 2340 - 90 - 130)},
    {"NotchPhone1080x1920", 1080, 1920, Rect(0, 70, 1080, 1920 - 70 - 110)},
    {"NotchLandscape2340x1080", 2340, 1080, Rect(130, 60, 2340 - 260, 1080 - 60)},
};

constexpr float SLACK = 1.0f; // pixels of rounding allowed at every edge

// The tolerance is on the lenient side: an edge may stand out by up to a pixel, so 99.2 still
// passes against an outer edge at 100.
bool Inside(Rect inner, Rect outer)
{
    return inner.x >= outer.x - SLACK && inner.y >= outer.y - SLACK && inner.xMax() <= outer.xMax() + SLACK &&
           inner.yMax() <= outer.yMax() + SLACK;
}
// Lenient as well: a shared strip of one pixel or less is no overlap. With one rectangle ending at
// x = 101 and the other starting at 100 they are clear, while an end at 102 counts if they also
// meet in height.
bool Overlap(Rect a, Rect b)
{
    return a.x + SLACK < b.xMax() && b.x + SLACK < a.xMax() && a.y + SLACK < b.yMax() &&
           b.y + SLACK < a.yMax();
}
float Area(Rect r)
{
    return r.width * r.height;
}
// Rectangles that do not meet give a size of zero, not a negative one, so Area of the result can
// be compared directly. For 0 to 10 and 20 to 30 the width is max(0, 10 - 20) = 0.
Rect Intersection(Rect a, Rect b)
{
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
std::string Str(Rect r)
{
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " +
           std::to_string(int(r.width)) + " x " + std::to_string(int(r.height)) + ")";
}
std::string PathOf(const Transform* t, const Transform* root)
{
    std::string path = t->gameObject()->name;
    // The walk ends at the root's parent, so the root's own name is part of the path. For the root
    // itself the loop does not run and the path is just its name.
    for (const Transform* p = t->parent(); p && p != root->parent(); p = p->parent())
        path = p->gameObject()->name + "/" + path;
    return path;
}

class PageLayoutTest : public GameFlow<Engine::Testing::HeadlessFixture>,
                       public ::testing::WithParamInterface<ScreenCase>
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        const ScreenCase& c = GetParam();
        StartGame(c.width, c.height, c.safeArea, false); // the offline notice stays up throughout
    }
    void TearDown() override
    {
        HeadlessFixture::TearDown();
        StopGame();
        // The override outlives the test, so the default size is put back for whichever test runs
        // next.
        Screen::Override(Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT);
    }

    // Looks through all root objects of the active scene, since a shot may hang anywhere in it.
    // The tests compare the number before and after a tap, so shots already there do not matter.
    static int ProjectilesInFlight()
    {
        int n = 0;
        for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects())
            n += static_cast<int>(root->GetComponentsInChildren<ProjectileBehaviour>().size());
        return n;
    }
    // Cut to the window, so that a safe area reaching beyond it cannot let a widget off the screen
    // pass.
    static Rect SafeArea()
    {
        return Intersection(Screen::safeArea(), Rect(0, 0, static_cast<float>(Screen::width()),
                                                     static_cast<float>(Screen::height())));
    }

    /// The bounds of what a graphic draws (a text's glyphs, not its whole box), shadows left out.
    static Rect DrawnExtent(const Graphic& g)
    {
        std::vector<UIQuad> quads;
        g.PopulateQuads(quads);
        const Matrix4x4& m = g.transform()->localToWorldMatrix();
        // Starts inside out, so a graphic that gives no quads ends as an empty rectangle, which
        // DrawnBelow then drops.
        Vector2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
        for (const UIQuad& q : quads)
            for (const Vector2& corner : q.positions) {
                // The quads are in the graphic's own space; its matrix brings the corners to the
                // space the other rectangles are in, with its scale and rotation applied.
                Vector3 p = m.MultiplyPoint3x4({corner.x, corner.y, 0});
                lo = Vector2(std::min(lo.x, p.x), std::min(lo.y, p.y));
                hi = Vector2(std::max(hi.x, p.x), std::max(hi.y, p.y));
            }
        return hi.x > lo.x ? Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y) : Rect();
    }

    // The transform is a plain pointer into the scene, so a list of these is for use at once,
    // before frames are stepped that might destroy the object.
    struct Widget
    {
        const Transform* transform;
        Rect rect;
        std::string path;
    };
    /// What the canvases draw below `root` now, as rectangles on screen (clipped by their masks); invisible
    /// and empty ones left out.
    static std::vector<Widget> DrawnBelow(const Transform* root)
    {
        // Brings the layout up to date first, so that changes made since the last frame are in the
        // rectangles.
        Canvas::ForceUpdateCanvases();
        std::vector<CanvasElement> elements;
        CanvasSystem::Collect(elements);
        std::vector<Widget> out;
        for (const CanvasElement& e : elements) {
            const Transform* t = e.graphic->transform();
            if (t != root && !t->IsChildOf(root)) continue;
            // The two alphas multiply, so a graphic can be invisible although neither is zero: 0.1
            // * 0.1 = 0.01 is below the limit.
            if (e.alpha * e.graphic->tintColor().a < 0.02f) continue;
            Rect r = DrawnExtent(*e.graphic);
            // A list row scrolled out of its mask shrinks to nothing here and is dropped by the
            // size check that follows. Without the cut it would be reported as leaving the column.
            if (e.clipped) r = Intersection(r, e.clipRect);
            if (r.width < 1 || r.height < 1) continue;
            out.push_back({t, r, PathOf(t, root)});
        }
        return out;
    }

    /// The checks every page passes: widgets on screen and in the column, inside the safe area, clear of
    /// the banner, and siblings clear of each other. Backdrops (a page-wide layer) and layers that fill
    /// their own parent (a button's label, a dimmer) are only held to the screen.
    void CheckLayout(const char* what, const Transform* root, bool clearOfBanner = true)
    {
        // Adds the page's name to each failure below, as the same checks run for many pages in one
        // test.
        SCOPED_TRACE(what);
        const Rect screen(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
        const Rect column = Column();
        const Rect safe = SafeArea();
        const std::optional<Rect> banner = AdsManager::BannerScreenRect();
        // Needed before the banner is dereferenced below. It ends only this call, so the test goes
        // on to its next page.
        ASSERT_TRUE(banner) << "the banner is up";
        EXPECT_TRUE(Inside(column, screen)) << "column " << Str(column);

        std::vector<Widget> widgets = DrawnBelow(root);
        ASSERT_FALSE(widgets.empty()) << "nothing drawn";
        std::vector<const Widget*> pageWidgets;
        for (const Widget& w : widgets) {
            // The limit is a share of the column's area. In a 1280 x 720 window the column is 405
            // x 720, so a layer over its full width counts as a backdrop from a height of 648.
            if (Area(Intersection(w.rect, column)) >= 0.9f * Area(column)) continue; // a backdrop
            EXPECT_TRUE(Inside(w.rect, column))
                << w.path << " " << Str(w.rect) << " leaves the column " << Str(column);
            EXPECT_TRUE(Inside(w.rect, safe))
                << w.path << " " << Str(w.rect) << " leaves the safe area " << Str(safe);
            if (clearOfBanner)
                EXPECT_FALSE(Overlap(w.rect, *banner))
                    << w.path << " " << Str(w.rect) << " under the banner " << Str(*banner);
            const RectTransform* parent = AsRectTransform(w.transform->parent());
            // Such a layer has already passed the column, safe area and banner checks; it is only
            // kept out of the pairs, where it would overlap everything else its parent holds. A
            // parent without a RectTransform skips this test.
            if (parent && Area(Intersection(w.rect, parent->worldRect())) >= 0.9f * Area(parent->worldRect()))
                continue; // a layer of its parent
            // The page's own widgets: nothing drawn (a button, a panel) or scrolled (a list) above them. What
            // a widget holds (a button's icon and label, a list's cells) is the widget's own business.
            bool topLevel = true;
            // Climbs from the parent to just below the root and stops at the first ancestor that
            // scrolls or is itself drawn. The icon on a drawn button is left out this way, while a
            // widget under an invisible grouping object still counts as the page's own.
            for (const Transform* p = w.transform->parent(); p && p != root && topLevel; p = p->parent()) {
                topLevel = !p->gameObject()->GetComponent<ScrollRect>();
                for (const Widget& o : widgets)
                    topLevel &= o.transform != p;
            }
            if (topLevel) pageWidgets.push_back(&w);
        }
        for (size_t i = 0; i < pageWidgets.size(); ++i)
            for (size_t j = i + 1; j < pageWidgets.size(); ++j)
                EXPECT_FALSE(Overlap(pageWidgets[i]->rect, pageWidgets[j]->rect))
                    << pageWidgets[i]->path << " " << Str(pageWidgets[i]->rect) << " overlaps "
                    << pageWidgets[j]->path << " " << Str(pageWidgets[j]->rect);

        // The offline notice is over every page: inside the safe area and clear of the banner too.
        CheckInternet* notice = CheckInternet::Instance();
        // Holds only because SetUp starts the game offline; with a connection the notice would not
        // have to be up.
        ASSERT_TRUE(notice && notice->errorMessage && notice->errorMessage->activeInHierarchy());
        for (const Widget& w : DrawnBelow(notice->errorMessage->transform())) {
            EXPECT_TRUE(Inside(w.rect, column)) << "notice " << w.path << " " << Str(w.rect);
            EXPECT_TRUE(Inside(w.rect, safe)) << "notice " << w.path << " " << Str(w.rect);
            EXPECT_FALSE(Overlap(w.rect, *banner))
                << "notice " << w.path << " " << Str(w.rect) << " under the banner";
        }
    }

    static Transform* PageRoot(UIPage* page) { return page ? page->transform() : nullptr; }
};

TEST_P(PageLayoutTest, EveryPageFitsTheWindowTheSafeAreaAndTheBanner)
{
    ReachTheMenu();
    // A failed assertion in a helper returns from the helper alone, so the test has to look for it
    // and stop. Without this it would go on with pages that never came up.
    if (HasFatalFailure()) return;
    CheckLayout("menu", PageRoot(UIController::GetPage<UIMainMenu>()));

    // The store, opened and closed with its buttons.
    TapCentreOf(UIController::GetPage<UIMainMenu>()->storeButtonRect.rect.Get());
    Store::UIStorePage* store = UIController::GetPage<Store::UIStorePage>();
    ASSERT_TRUE(StepUntil([&] { return Shown(store); }, 3));
    // A page can count as displayed while it is still moving in, so it gets a second to settle
    // before it is measured.
    StepSeconds(1.0f);
    CheckLayout("store", PageRoot(store));
    TapCentreOf(store->transform()->Find("Panel/Close"));
    ASSERT_TRUE(StepUntil([] { return Shown(UIController::FindPage(typeid(UIMainMenu))); }, 3));
    StepSeconds(1.0f);

    StartPlay();
    if (HasFatalFailure()) return;
    UIGame* game = UIController::GetPage<UIGame>();
    CheckLayout("game", PageRoot(game));

    UIPauseMenu* pause = UIController::MainCanvas()->GetComponent<UIPauseMenu>();
    ASSERT_TRUE(pause && pause->pauseMenu);
    TapCentreOf(game->transform()->Find("Safe Area/Pause"));
    StepSeconds(0.5f);
    EXPECT_TRUE(pause->GamePaused());
    CheckLayout("pause", pause->pauseMenu->transform());
    TapCentreOf(pause->pauseMenu->transform()->Find("Safe Area/Resume"));
    // Checked with no frames of its own after the tap: resuming has to take effect with the tap
    // itself.
    EXPECT_FALSE(pause->GamePaused());

    // The loss is forced, as the test is about the page and not about how a level is lost. The win
    // further down is forced in the same way.
    GameController::LevelFailed(LossCause::Shot);
    UIGameOver* gameOver = UIController::GetPage<UIGameOver>();
    ASSERT_TRUE(StepUntil([&] { return Shown(gameOver); }, 2));
    StepSeconds(1.0f);
    CheckLayout("game over", PageRoot(gameOver));

    TapCentreOf(gameOver->replayButton.Get());
    // Replay leads back to the menu and not straight into play, so play has to be started again
    // before a level can be completed.
    ASSERT_TRUE(StepUntil([] { return Shown(UIController::FindPage(typeid(UIMainMenu))); }, 5));
    StepSeconds(1.0f);
    StartPlay();
    if (HasFatalFailure()) return;
    GameController::LevelComplete();
    UIComplete* complete = UIController::GetPage<UIComplete>();
    ASSERT_TRUE(StepUntil([&] { return Shown(complete); }, 3));
    ASSERT_TRUE(
        StepUntil([&] { return complete->continueButtonGroup->gameObject()->activeInHierarchy(); }, 10));
    StepSeconds(0.5f);
    CheckLayout("complete", PageRoot(complete));

    // The ads' own screens, drawn over everything (the banner too).
    AdsDummyController* ads = nullptr;
    // The ads controller lives in the persistent scene, so a search of the active one would miss
    // it. The first one found is kept.
    for (GameObject* o : SceneManager::persistentScene().GetRootGameObjects())
        if (!ads) ads = o->GetComponentInChildren<AdsDummyController>();
    ASSERT_TRUE(ads && ads->interstitialObject && ads->rewardedVideoObject);
    ads->ShowInterstitial();
    StepFrames(2);
    // The last argument drops the banner check for the page's widgets, since these screens are
    // meant to cover it. The column and safe area checks still apply.
    CheckLayout("interstitial", ads->interstitialObject->transform(), false);
    ads->interstitialObject->SetActive(false);
    ads->ShowRewardedVideo();
    StepFrames(2);
    CheckLayout("rewarded video", ads->rewardedVideoObject->transform(), false);
    ads->rewardedVideoObject->SetActive(false);
}

TEST_P(PageLayoutTest, ThePauseButtonPausesWithoutAShot)
{
    ReachTheMenu();
    if (HasFatalFailure()) return;
    StartPlay();
    if (HasFatalFailure()) return;
    UIPauseMenu* pause = UIController::MainCanvas()->GetComponent<UIPauseMenu>();
    Transform* button = UIController::GetPage<UIGame>()->transform()->Find("Safe Area/Pause");
    ASSERT_TRUE(pause && button);
    ASSERT_FALSE(pause->GamePaused());

    // Fingertip-sized: a tenth of the column's width at least (over 7 mm on a phone).
    Rect r = ScreenRect(button);
    // Both sides are measured against the column's width, so the button must be large enough in
    // height too. With a column of 405 pixels that means at least 40.5 each way.
    EXPECT_GE(r.width / Column().width, 0.1f);
    EXPECT_GE(r.height / Column().width, 0.1f);

    // Taken before the tap, as the same press that pauses could also reach the shooting.
    const int before = ProjectilesInFlight();
    TapCentreOf(button);
    StepFrames(2);
    EXPECT_TRUE(pause->GamePaused()) << "the tap opens the pause page";
    EXPECT_TRUE(pause->pauseMenu->activeInHierarchy());
    EXPECT_EQ(ProjectilesInFlight(), before) << "and fires no shot";
}

TEST_P(PageLayoutTest, ATapOnTheBarsBesideTheColumnFiresNothing)
{
    ReachTheMenu();
    if (HasFatalFailure()) return;
    StartPlay();
    if (HasFatalFailure()) return;
    const Rect column = Column();
    // The column is 9:16, so bars exist only where the window is wider than that. At 1280 x 720
    // the limit is 720 * 9 / 16 = 405 and there are bars; at 540 x 960 it is 540, the window's own
    // width, and the column fills it.
    if (Screen::width() <= Screen::height() * 9 / 16) {
        EXPECT_EQ(column.width, static_cast<float>(Screen::width())) << "no bars on a screen this narrow";
        return;
    }
    const int before = ProjectilesInFlight();
    // Aims at the middle of each bar. With a column from 437.5 to 842.5 in a window 1280 wide, the
    // taps go to x = 218.75 and x = 1061.25.
    Tap({column.x * 0.5f, column.center().y});
    Tap({column.xMax() + (Screen::width() - column.xMax()) * 0.5f, column.center().y});
    EXPECT_EQ(ProjectilesInFlight(), before) << "the bars show nothing to shoot at";
    // The counterpart that gives the check above its worth: if taps did not reach the game at all,
    // the count would also have stayed the same.
    Tap(column.center());
    EXPECT_EQ(ProjectilesInFlight(), before + 1) << "while the view in the column does";
}

TEST_P(PageLayoutTest, ReplayIsThereAtOnceOnTheGameOverPage)
{
    ReachTheMenu();
    if (HasFatalFailure()) return;
    StartPlay();
    if (HasFatalFailure()) return;
    GameController::LevelFailed(LossCause::Runner);
    UIGameOver* gameOver = UIController::GetPage<UIGameOver>();
    // No frame is stepped between the loss and these checks, so the page and its button must be up
    // by the time LevelFailed returns. A button that came in later would fail here.
    ASSERT_TRUE(Shown(gameOver));
    Button* replay = gameOver->replayButton.Get();
    ASSERT_NE(replay, nullptr);
    EXPECT_TRUE(replay->gameObject()->activeInHierarchy()) << "shown with the page";
    EXPECT_TRUE(replay->interactable);
    EXPECT_GT(ScreenRect(replay).width, 0.5f * Column().width) << "the big button";
}

// Runs each test above once for each entry of SCREENS and uses the entry's name as the suffix, so
// a single window shape can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Screens, PageLayoutTest, ::testing::ValuesIn(SCREENS),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

} // namespace
} // namespace Lumora::Sudsfire::Testing
