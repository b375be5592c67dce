// The authored main canvas drawn at 1080 x 1920 under a real GL context (Xvfb with Mesa in CI): each page's
// panels land where their anchors put them, in the page's colours.
#include "tests/ui/pages/PagesFixture.h"

#include "engine/render/Camera.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/Image.h"
#include "tests/support/RenderFixture.h"
#include "ui/pages/UIComplete.h"
#include "ui/pages/UIGame.h"
#include "ui/pages/UIGameOver.h"
#include "ui/pages/UIMainMenu.h"
#include "ui/pages/UIPauseMenu.h"

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;
using Engine::Testing::Pixel;

// Checks each page in two ways: ScreenRect tells where a widget's rectangle lies, while At, Probe
// and CountIn look at the colours drawn there. Build, Run and the canvas are inherited from
// PagesFixture, the fixture that RenderFixture is layered on. A pixel check belongs after a Render
// call that follows the last Run, or it looks at a picture older than the state under test.
class MainCanvasRenderTest : public Engine::Testing::RenderFixture<1080, 1920, PagesFixture>
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        // Returning early from the base SetUp does not leave this one, so the renderer is tested
        // again here. Without it no camera or canvas is built.
        if (!renderer) return;
        ForwardRenderer::SetCanvasDraw(&CanvasSystem::Draw);
        // The game view behind the pages: a plain sky.
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>()->backgroundColor = Color(0.55f, 0.75f, 0.9f);
        Build(6, 240, 50);
    }

    /// The object's rectangle on screen (pixels from the bottom left).
    Rect ScreenRect(const char* path) const { return static_cast<RectTransform*>(Find(path))->worldRect(); }
    // Reads the pixel at a fraction of the rectangle, with (0, 0) at its bottom left. For the
    // prompt at (230, 425), 620 x 190, the fractions (0.04, 0.5) give the pixel (254, 520). Small
    // fractions stay close to an edge, where the panel's own colour shows rather than its text or
    // icon.
    Pixel Probe(Rect r, float fx, float fy) const
    {
        return At(static_cast<int>(r.x + r.width * fx), static_cast<int>(r.y + r.height * fy));
    }
    static bool Greenish(Pixel p) { return p.g > 150 && p.r < 110 && p.b < 150; }
    // Blue has to lead red by more than 20, so a neutral dark grey such as (60, 60, 60) does not
    // pass for navy.
    static bool Navy(Pixel p) { return p.b > p.r + 20 && p.b > 50 && p.g < 100 && p.r < 70; }
    // The camera's background of (0.55, 0.75, 0.9) is about (140, 191, 230) in bytes, within these
    // ranges. A dimmed sky drops under the blue limit, which is how the tests tell an open view
    // from a covered one.
    static bool Sky(Pixel p) { return p.b > 190 && p.r > 110 && p.r < 170; }
    /// tolerance: pixels (a pulsing widget is a little larger now and then).
    static void ExpectRect(Rect actual, Rect expected, const char* what, float tolerance = 0.5f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
        // A widget that grows about its centre moves each edge by the tolerance, so its size
        // changes by twice as much.
        EXPECT_NEAR(actual.width, expected.width, 2 * tolerance) << what;
        EXPECT_NEAR(actual.height, expected.height, 2 * tolerance) << what;
    }
    // Counts matching pixels on a grid of every second column and row, so a count of 500 stands
    // for roughly 2000 pixels on screen. The test is a plain function pointer: a lambda passed
    // here cannot capture anything.
    int CountIn(Rect box, bool (*test)(Pixel)) const
    {
        int n = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.yMax()); y += 2)
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.xMax()); x += 2)
                n += test(At(x, y));
        return n;
    }
};

TEST_F(MainCanvasRenderTest, TheMainMenuDrawsItsPromptCaptionAndBalance)
{
    UIController::ShowPage<UIMainMenu>();
    Run(0.6f);
    Render("main_menu");

    // At 1080 x 1920 a reference pixel is a screen pixel.
    Rect prompt = ScreenRect("Main Menu/Safe Area/Tap To Play");
    // The prompt may already be pulsing at this moment. A tolerance of 8 lets the width of 620
    // differ by up to 16 pixels, about 2.6 percent.
    ExpectRect(prompt, Rect(230, 425, 620, 190), "prompt", 8.0f);
    EXPECT_TRUE(Greenish(Probe(prompt, 0.04f, 0.5f))) << Probe(prompt, 0.04f, 0.5f);
    EXPECT_TRUE(Sky(At(200, 520))) << At(200, 520) << " left of the prompt shows the game";

    Rect money = ScreenRect("Main Menu/Safe Area/Money");
    // Held to the top right corner, 40 pixels from the side and 50 from the top: the left edge is
    // at 710 and the bottom edge at 1750.
    ExpectRect(money, Rect(1080 - 40 - 330, 1920 - 50 - 120, 330, 120), "balance");
    EXPECT_TRUE(Navy(Probe(money, 0.9f, 0.5f))) << Probe(money, 0.9f, 0.5f);

    Rect caption = ScreenRect("Main Menu/Safe Area/Level Caption");
    int white = CountIn(caption, [](Pixel p) { return p.r > 230 && p.g > 230 && p.b > 230; });
    EXPECT_GT(white, 500) << "the caption's strokes";
}

TEST_F(MainCanvasRenderTest, TheGamePageDrawsItsBarAtTheTopWithTheFillSoFar)
{
    // As play starts: the menu goes, the game page comes.
    UIController::HidePage<UIMainMenu>();
    UIController::ShowPage<UIGame>();
    UIGame* game = UIController::GamePage();
    game->SetLevel(6);
    game->SetProgress(0.5f);
    // The bar slides in from above when the page is shown; its rectangle is compared after it has
    // come to rest.
    Run(0.7f);
    Render("game_page");

    Rect bar = ScreenRect("Game/Safe Area/Progress Bar");
    ExpectRect(bar, Rect(190, 1920 - 60 - 230, 700, 230), "bar panel");
    EXPECT_TRUE(Navy(Probe(bar, 0.5f, 0.08f))) << Probe(bar, 0.5f, 0.08f);
    // The bar begins at x = 190 and the pause button ends at y = 1730, so (100, 1680) lies clear
    // of both.
    EXPECT_TRUE(Sky(At(100, 1680))) << "beside the panel, below the pause button";
    Rect pause = ScreenRect("Game/Safe Area/Pause");
    ExpectRect(pause, Rect(40, 1920 - 60 - 130, 130, 130), "pause button, left of the bar");
    EXPECT_TRUE(Navy(Probe(pause, 0.1f, 0.5f))) << Probe(pause, 0.1f, 0.5f);
    int bars = CountIn(pause, [](Pixel p) { return p.r > 230 && p.g > 230 && p.b > 230; });
    EXPECT_GT(bars, 200) << "the pause icon";

    Rect track = ScreenRect("Game/Safe Area/Progress Bar/Track");
    // With progress at 0.5 the fill ends in the middle of the track: a quarter of the way along is
    // filled, three quarters is not.
    EXPECT_TRUE(Greenish(Probe(track, 0.25f, 0.5f))) << Probe(track, 0.25f, 0.5f);
    EXPECT_FALSE(Greenish(Probe(track, 0.75f, 0.5f))) << Probe(track, 0.75f, 0.5f);
    EXPECT_TRUE(Sky(At(540, 900))) << "the middle of the screen is left to the game";
}

TEST_F(MainCanvasRenderTest, TheCompletePageDimsTheGameAndShowsItsCardAndContinue)
{
    UIController::ShowPage<UIComplete>();
    // Counted up, coins on their way to the balance.
    Run(0.5f);
    Render("complete_page_coins");
    Rect balance = ScreenRect("Complete/Safe Area/Money");
    // The box ends at the lower edge of the balance, so gold drawn inside the balance itself is
    // not counted as a flying coin.
    Rect between(balance.x - 300, 1000, 600, balance.y - 1000);
    int flying = CountIn(between, [](Pixel p) { return p.r > 200 && p.g > 140 && p.b < 90; });
    EXPECT_GT(flying, 50) << "coins out over the reward, on their way to the balance";
    Run(2.0f);
    Render("complete_page");

    // The card starts at x = 100, so this pixel shows the backdrop over the sky and nothing of the
    // card.
    EXPECT_FALSE(Sky(At(40, 900))) << At(40, 900) << " the backdrop dims the game";
    Rect card = ScreenRect("Complete/Safe Area/Card");
    // The card's centre is 170 above the middle of the screen at 960. Less half its height of 760,
    // that puts the bottom edge at 750.
    ExpectRect(card, Rect(100, 960 + 170 - 380, 880, 760), "card");
    EXPECT_TRUE(Navy(Probe(card, 0.5f, 0.04f))) << Probe(card, 0.5f, 0.04f);

    Rect button = ScreenRect("Complete/Safe Area/Continue/Button");
    ExpectRect(button, Rect(220, 330 - 90, 640, 180), "continue");
    EXPECT_TRUE(Greenish(Probe(button, 0.04f, 0.5f))) << Probe(button, 0.04f, 0.5f);

    Rect reward = ScreenRect("Complete/Safe Area/Card/Reward");
    int gold = CountIn(reward, [](Pixel p) { return p.r > 200 && p.g > 140 && p.b < 90; });
    EXPECT_GT(gold, 300) << "the coin beside the reward";
}

TEST_F(MainCanvasRenderTest, WithAVideoTheCompletePageOffersAnOrangeX3AboveContinue)
{
    // Set before the page is shown, because the page puts up its offer at that moment. No show
    // handler is needed as the video is not started.
    RewardedVideoOffer::SetReadyQuery([] { return true; });
    UIController::ShowPage<UIComplete>();
    Run(2.5f);
    Render("complete_page_video");

    Rect x3 = ScreenRect("Complete/Safe Area/Get X3/Button");
    Rect next = ScreenRect("Complete/Safe Area/Continue/Button");
    EXPECT_GT(x3.y, next.yMax()) << "the offer sits above continue";
    EXPECT_LT(x3.yMax(), ScreenRect("Complete/Safe Area/Card").y) << "and below the card";
    Pixel p = Probe(x3, 0.5f, 0.1f);
    // The upper limit on green keeps yellow from passing as orange.
    EXPECT_TRUE(p.r > 220 && p.g > 120 && p.g < 190 && p.b < 80) << p;
}

TEST_F(MainCanvasRenderTest, TheGameOverPageShowsItsRedTitleAndReplay)
{
    UIController::ShowPage<UIGameOver>();
    Run(1.0f);
    Render("game_over_page");

    Rect card = ScreenRect("Game Over/Safe Area/Card");
    ExpectRect(card, Rect(100, 960 + 170 - 280, 880, 560), "card");
    Rect title = ScreenRect("Game Over/Safe Area/Card/Title");
    int red = CountIn(title, [](Pixel p) { return p.r > 200 && p.g < 110 && p.b < 100; });
    EXPECT_GT(red, 500) << "the title's strokes";
    Rect replay = ScreenRect("Game Over/Safe Area/Replay");
    int white = CountIn(replay, [](Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; });
    EXPECT_GT(white, 100) << "the replay label";
    // No video on offer: no skip button where it would be.
    Rect skip = ScreenRect("Game Over/Safe Area/Skip");
    Pixel skipArea = Probe(skip, 0.04f, 0.5f);
    EXPECT_FALSE(skipArea.r > 220 && skipArea.g > 130 && skipArea.b < 60) << skipArea;
}

TEST_F(MainCanvasRenderTest, WithAVideoTheGameOverPageOffersTheSkipBelowAGreenReplay)
{
    RewardedVideoOffer::SetReadyQuery([] { return true; });
    UIController::ShowPage<UIGameOver>();
    Run(2.0f);
    Render("game_over_page_video");

    Rect skip = ScreenRect("Game Over/Safe Area/Skip/Button");
    // The centre is compared instead of the edges, since a pulse about the centre changes the size
    // but not this point.
    EXPECT_NEAR(skip.center().y, 250.0f, 40.0f) << "pulsing about its anchored place in the lower half";
    EXPECT_TRUE(Navy(Probe(skip, 0.5f, 0.1f))) << Probe(skip, 0.5f, 0.1f);
    Rect replay = ScreenRect("Game Over/Safe Area/Replay");
    EXPECT_GT(replay.y, skip.yMax()) << "the default above the offer";
    EXPECT_TRUE(Greenish(Probe(replay, 0.04f, 0.5f))) << Probe(replay, 0.04f, 0.5f);
}

TEST_F(MainCanvasRenderTest, ThePauseOverlayCoversThePagesWithItsButtons)
{
    UIController::ShowPage<UIGame>();
    Run(0.7f);
    canvas->GetComponent<UIPauseMenu>()->PauseGame();
    Run(0.1f);
    Render("pause_overlay");

    Rect resume = ScreenRect("Pause Overlay/Safe Area/Resume");
    EXPECT_TRUE(Greenish(Probe(resume, 0.04f, 0.5f))) << Probe(resume, 0.04f, 0.5f);
    // The same pixel is open sky in the game page test, so the overlay accounts for the
    // difference.
    EXPECT_FALSE(Sky(At(540, 900))) << "the game is dimmed behind the overlay";
    Rect bar = ScreenRect("Game/Safe Area/Progress Bar");
    Pixel under = Probe(bar, 0.5f, 0.08f);
    EXPECT_LT(under.b, 70) << under << " the game page's bar is under the overlay";
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
