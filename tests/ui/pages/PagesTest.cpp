/*
 * Drives the authored pages through time, taps and button presses and checks their state without
 * drawing anything. A test usually sets up a video offer if it needs one, builds the canvas, shows
 * a page or plays a level to its end, then runs the clock to just before or just after a moment of
 * interest. The Run lengths therefore mirror the pages' own delays and animation times, and add up
 * within a test. Play state, currencies, input and the time scale are global, so what one step
 * changes is still in force for the next. Scene reloads are counted by the fixture in place of
 * loading a real game scene.
 */
#include "tests/ui/pages/PagesFixture.h"

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/pages/UIComplete.h"
#include "ui/pages/UIGame.h"
#include "ui/pages/UIGameOver.h"
#include "ui/pages/UILevelNumberText.h"
#include "ui/pages/UIMainMenu.h"
#include "ui/pages/UIPauseMenu.h"

#include <algorithm>
#include <string>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

class PagesTest : public PagesFixture
{
protected:
    // Gives a marker with the path when there is no text, so a failed comparison names the widget
    // instead of crashing on a null pointer.
    std::string TextAt(const char* path) const
    {
        Text* text = Get<Text>(path);
        return text ? text->text : "<no text at " + std::string(path) + ">";
    }
    // In screen pixels, as the raycast and tap helpers take them.
    static Vector2 Centre() { return {Screen::width() / 2.0f, Screen::height() / 2.0f}; }
};

// ---- main menu ----

TEST_F(PagesTest, TheTouchAreaStartsPlayAndIsGoneAsSoonAsTheMenuStartsHiding)
{
    Build();
    UIController::ShowPage<UIMainMenu>();
    Run(0.6f);
    GameObject* area = Find("Main Menu/Tap Area")->gameObject();
    // Asserted before the tap: if another widget lay on top, the tap would go there and the checks
    // below would say nothing about the tap area.
    ASSERT_EQ(EventSystem::RaycastTop(Centre()), area) << "the tap area must take a tap in the middle";

    Tap(Centre());
    EXPECT_TRUE(GameController::IsGameActive());
    // The tap belongs to the game too: the first shot is fired by it.
    EXPECT_FALSE(EventSystem::IsPointerDownTakenByUI());

    UIController::HidePage<UIMainMenu>();
    // A second quick tap must find nothing that starts play again, long before the canvas goes off.
    EXPECT_FALSE(area->activeInHierarchy());
    EXPECT_NE(EventSystem::RaycastTop(Centre()), area);
    UIMainMenu* menu = UIController::GetPage<UIMainMenu>();
    // Canvas and tap area go off at different times. The area is gone at once, while the canvas
    // stays on so the widgets can be seen leaving; it is switched off between 0.5 and 0.6 s after
    // the hide.
    EXPECT_TRUE(menu->Canvas()->enabled());
    Run(0.5f);
    EXPECT_TRUE(menu->Canvas()->enabled());
    Run(0.1f);
    EXPECT_FALSE(menu->Canvas()->enabled());
}

TEST_F(PagesTest, TheMenuShowsTheBalanceOfTheSceneLoadAndTheLevelToPlay)
{
    Build(6, 120);
    EXPECT_EQ(TextAt("Main Menu/Safe Area/Money/Amount"), "120");
    // Added after the menu has taken its balance. The text must stay at 120 even when the page is
    // shown afterwards, though the currency itself now stands at 150.
    CurrenciesController::Add(Currency::Type::Money, 30);
    UIController::ShowPage<UIMainMenu>();
    Run(0.6f);
    EXPECT_EQ(TextAt("Main Menu/Safe Area/Money/Amount"), "120");
    // Level indices count from zero, so index 6 reads as level 7.
    EXPECT_EQ(TextAt("Main Menu/Safe Area/Level Caption"), "LEVEL 7");
    EXPECT_TRUE(UILevelNumberText::IsDisplayed());

    // The prompt scales in, then pulses on in unscaled time, also while the game is paused.
    Transform* prompt = Find("Main Menu/Tap To Play");
    Time::timeScale = 0.0f;
    // Both start outside the range a pulse can reach, so the first frame replaces them.
    float lowest = 10, highest = 0;
    for (int i = 0; i < 60; ++i) {
        StepFrames(1, UI_FRAME);
        lowest = std::min(lowest, prompt->localScale().x);
        highest = std::max(highest, prompt->localScale().x);
    }
    // Both limits are needed: a prompt stuck at either size would satisfy one of them, and only a
    // moving one passes both.
    EXPECT_GT(highest, 1.03f);
    EXPECT_LT(lowest, 1.01f);
    // The scale is global and has to be back at normal before the hide is timed below.
    Time::timeScale = 1.0f;

    UIController::HidePage<UIMainMenu>();
    Run(0.6f);
    // A pulse still running would go on writing the scale and lift it off zero again.
    EXPECT_NEAR(prompt->localScale().x, 0.0f, 1e-4f) << "the pulse must stop when the menu hides";
    EXPECT_FALSE(UILevelNumberText::IsDisplayed());
}

TEST_F(PagesTest, AMenuShownAgainWhileHidingStaysUpWithoutAStrayPulse)
{
    Build();
    UIMainMenu* menu = UIController::GetPage<UIMainMenu>();
    Transform* prompt = Find("Main Menu/Tap To Play");
    UIController::ShowPage<UIMainMenu>();
    // Cutting the scale-in short matters here, because the pulse is meant to follow from its end.
    // If the hide left that step pending, the pulse would start on a hidden menu.
    Run(0.2f); // the prompt is still scaling in
    UIController::HidePage<UIMainMenu>();
    Run(1.0f);
    EXPECT_EQ(prompt->localScale().x, 0.0f) << "a scale-in cut off by the hide must not start the pulse";

    UIController::ShowPage<UIMainMenu>();
    Run(0.3f);
    UIController::HidePage<UIMainMenu>();
    Run(0.3f);
    UIController::ShowPage<UIMainMenu>(); // back before the hide switched the canvas off
    // The first hide would have switched the canvas off less than 0.6 s after it began. With 0.3 s
    // already gone, this run passes that moment, so a switch-off left over from the hide would
    // show in the checks below.
    Run(0.6f);
    EXPECT_TRUE(menu->IsPageDisplayed());
    EXPECT_TRUE(menu->Canvas()->enabled());
    EXPECT_TRUE(Active("Main Menu/Tap Area"));
}

// ---- game page ----

TEST_F(PagesTest, TheGamePageCaptionAndBarEndsFollowTheLevelIndex)
{
    Build(6);
    UIGame* game = UIController::GamePage();
    ASSERT_EQ(game, UIController::GetPage<UIGame>());
    RectTransform* panel = game->progressbarRectTrasform.Get();
    // Read before the page is shown, because showing it moves the panel to its start position
    // above the screen.
    Vector2 authored = panel->anchoredPosition();

    UIController::ShowPage<UIGame>();
    EXPECT_EQ(TextAt("Game/Safe Area/Progress Bar/Caption"), "LEVEL 7");
    // The panel starts from y = 300 in the same call that shows the page, before a frame has run,
    // and then slides to its authored place.
    EXPECT_EQ(panel->anchoredPosition(), Vector2(0, 300));
    Run(0.6f);
    EXPECT_NEAR(panel->anchoredPosition().y, authored.y, 1e-3f);

    // The two ends of the bar show the level being played and the one after it: index 6 gives 7
    // and 8.
    game->SetLevel(6);
    EXPECT_EQ(TextAt("Game/Safe Area/Progress Bar/Current/Number"), "7");
    EXPECT_EQ(TextAt("Game/Safe Area/Progress Bar/Next/Number"), "8");
}

TEST_F(PagesTest, ProgressJumpsOrEasesToItsValue)
{
    Build();
    UIGame* game = UIController::GamePage();
    Image* fill = Get<Image>("Game/Safe Area/Progress Bar/Track/Fill");
    UIController::ShowPage<UIGame>();

    game->SetProgress(0.25f);
    // Compared exactly, since a jump writes the value itself in the same call.
    EXPECT_EQ(fill->fillAmount, 0.25f);
    game->SetProgressWithAnimation(0.75f);
    // Starting the animation changes nothing yet; the fill moves as frames are stepped. The whole
    // ease takes 0.4 s, so the run below stops halfway.
    EXPECT_EQ(fill->fillAmount, 0.25f);
    Run(0.2f);
    // CubicOut at half time: seven eighths of the way.
    EXPECT_NEAR(fill->fillAmount, 0.25f + 0.5f * 0.875f, 1e-3f);
    Run(0.2f);
    EXPECT_EQ(fill->fillAmount, 0.75f);

    // A jump cuts a running animation off instead of being overwritten by it.
    game->SetProgressWithAnimation(1.0f);
    Run(0.1f);
    game->SetProgress(0.0f);
    // The animation to 1 had 0.3 s left when it was cut off. Running 0.4 s goes past its end, so a
    // surviving tween would have left the bar full.
    Run(0.4f);
    EXPECT_EQ(fill->fillAmount, 0.0f);
}

TEST_F(PagesTest, ASecondCongratulationWhileOneShowsIsIgnored)
{
    Build();
    UIGame* game = UIController::GamePage();
    UIController::ShowPage<UIGame>();
    Text* text = game->congratulationText.Get();
    GameObject* textObject = text->gameObject();

    game->ShowCongratulationText();
    EXPECT_TRUE(textObject->activeSelf());
    std::string first = text->text;
    // The text is one of a fixed set and the test does not rely on which one is chosen, just that
    // it comes from the set.
    EXPECT_NE(
        std::find(std::begin(UIGame::CONGRATULATION_TEXTS), std::end(UIGame::CONGRATULATION_TEXTS), first),
        std::end(UIGame::CONGRATULATION_TEXTS))
        << first;
    // The text starts at -280 and rises by 50 to -230 within 0.4 s.
    EXPECT_EQ(text->rectTransform()->anchoredPosition(), Vector2(0, -280));
    Run(1.0f);
    EXPECT_NEAR(text->rectTransform()->anchoredPosition().y, -230.0f, 1e-3f);

    // The next stage is cleared 1 s later: ignored, nothing restarts.
    game->ShowCongratulationText();
    // A restart would have put the text back at -280 in the same call, so this needs no frame in
    // between.
    EXPECT_NEAR(text->rectTransform()->anchoredPosition().y, -230.0f, 1e-3f);
    // Together with the first run this makes 1.8 s, just short of the 1.9 s the text lives. The
    // next 0.2 s takes it past the end, which would not hold if the second call had extended the
    // time.
    Run(0.8f);
    EXPECT_TRUE(textObject->activeSelf());
    Run(0.2f); // 0.4 s rise + 1.5 s hold
    EXPECT_FALSE(textObject->activeSelf());

    game->ShowCongratulationText();
    EXPECT_TRUE(textObject->activeSelf());
}

// ---- level complete ----

TEST_F(PagesTest, TheRewardIsCreditedOnceWithTheLevelAndCountedUpOnScreen)
{
    Build(0, 100, 50);
    CompleteLevel();
    EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money), 150) << "credited with the level";
    UIController::HidePage<UIGame>();
    UIController::ShowPage<UIComplete>();
    UIComplete* complete = UIController::GetPage<UIComplete>();
    EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money), 150);
    // The page shows the balance without the new reward, although 150 is already credited, so that
    // the coins have something to add when they land.
    EXPECT_EQ(TextAt("Complete/Safe Area/Money/Amount"), "100");
    EXPECT_EQ(TextAt("Complete/Card/Reward/Amount"), "+0");
    EXPECT_FALSE(Active("Complete/Continue"));
    EXPECT_FALSE(Active("Complete/Get X3/Button")) << "no video, no offer";
    // Flying coins are added as children of the page, so this count is the baseline for telling
    // how many are out and whether they have been removed.
    int pageChildren = Find("Complete")->childCount();

    Run(0.16f);
    int midway = std::stoi(TextAt("Complete/Card/Reward/Amount").substr(1));
    // The limits are wide on purpose: the number has to be on its way between 0 and 50, but its
    // exact value depends on where the frames fall.
    EXPECT_GT(midway, 10);
    EXPECT_LT(midway, 40);
    // The count-up is over within 0.32 s in total.
    Run(0.16f);
    EXPECT_EQ(TextAt("Complete/Card/Reward/Amount"), "+50");
    Run(0.1f);
    EXPECT_EQ(Find("Complete")->childCount(), pageChildren + UIComplete::FLYING_COINS_COUNT)
        << "coins in flight";
    EXPECT_EQ(TextAt("Complete/Safe Area/Money/Amount"), "100") << "the balance grows when they arrive";

    // Coins fly to the balance, then the reward bumps and continue shows (no video on offer: at once).
    Run(2.0f);
    EXPECT_EQ(TextAt("Complete/Safe Area/Money/Amount"), "150");
    EXPECT_TRUE(Active("Complete/Continue"));
    EXPECT_EQ(Find("Complete")->childCount(), pageChildren) << "every flying coin is gone";

    // Showing the page a second time must not pay again: the balance stays at 150 and the credited
    // reward at 50.
    UIController::ShowPage<UIComplete>();
    Run(2.5f);
    EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money), 150);
    EXPECT_EQ(complete->CreditedReward(), 50);
}

TEST_F(PagesTest, LeavingMidCountKeepsTheRewardAndTheSaveHasItToWrite)
{
    Build(0, 100, 50);
    CompleteLevel();
    UIController::ShowPage<UIComplete>();
    Run(0.1f);
    // Cleared first, so that the message found below can only come from this save.
    log->Clear();
    SaveController::Save();
    EXPECT_TRUE(log->Contains("[Save Controller]: Game is saved!"));
    // The app closes (or the scene reloads): every tween is dropped before the count ends.
    Tween::RemoveAll();
    // The balance does not depend on the tweens dropped here, because the reward was credited when
    // the level was completed. Running on shows that nothing takes it back or adds to it.
    Run(2.0f);
    EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money), 150);
    // The count stopped at some number that depends on the frames, so just the sign in front is
    // checked.
    EXPECT_EQ(TextAt("Complete/Card/Reward/Amount").substr(0, 1), "+");
}

TEST_F(PagesTest, ContinueLeavesOnceThroughTheSession)
{
    Build(0, 0, 50);
    UIController::ShowPage<UIComplete>();
    Run(2.0f);
    Button* button = Get<Button>("Complete/Continue/Button");
    ASSERT_TRUE(Active("Complete/Continue/Button"));
    Rect area = button->GetComponent<RectTransform>()->worldRect();
    EXPECT_LT(area.center().y, Screen::height() / 2.0f) << "the continue button belongs in the lower half";
    UIComplete* page = UIController::GetPage<UIComplete>();
    // Two presses in one frame (a double tap): only the first leaves.
    button->Press();
    // The flag is raised by the press itself, ahead of the reload. It is what holds back the
    // second press and the tap while the page is still there.
    EXPECT_TRUE(page->ClosePagePressed());
    button->Press();
    Tap(area.center()); // the reload happens at the end of this frame
    EXPECT_EQ(gameSceneLoads, 1);
    // Two more frames give a second reload, had one been queued, the chance to show up in the
    // count.
    StepFrames(2, UI_FRAME);
    EXPECT_EQ(gameSceneLoads, 1);
}

TEST_F(PagesTest, AWatchedBonusVideoAddsThreeTimesTheRewardOnTopAndLeaves)
{
    OfferVideo();
    Build(0, 100, 50);
    CompleteLevel();
    UIComplete* page = UIController::GetPage<UIComplete>();
    UIController::ShowPage<UIComplete>();
    ASSERT_TRUE(Active("Complete/Get X3/Button"));
    Run(0.6f);
    // The pulse does not exist until the offer has finished scaling in, so the reference is
    // checked before it is used.
    ASSERT_TRUE(page->GetX3PingPongCase()) << "the offer pulses once it has scaled in";
    EXPECT_TRUE(page->GetX3PingPongCase()->isActive);
    EXPECT_FALSE(Active("Complete/Continue")) << "with an offer, continue waits for its delay";
    Run(2.0f);
    EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money), 150);
    EXPECT_TRUE(Active("Complete/Continue"));

    Get<Button>("Complete/Get X3/Button")->Press();
    EXPECT_EQ(videosShown, 1);
    Get<Button>("Complete/Continue/Button")->Press(); // too late: the video is the way out
    // The second press must not reload the scene, or the page would be gone before the video
    // reports its result.
    EXPECT_EQ(gameSceneLoads, 0);
    // The bonus is three times the reward and comes on top of it: 100 + 50 + 3 * 50 = 300.
    EndVideo(true);
    // Earned when the video says so, whatever happens to the count-up afterwards.
    EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money), 300);
    // The count starts over for the bonus alone and so ends at 150, not at 200.
    EXPECT_EQ(TextAt("Complete/Card/Reward/Amount"), "+0");
    Run(0.32f);
    EXPECT_EQ(TextAt("Complete/Card/Reward/Amount"), "+150");
    // Leaving waits until the bonus has been counted and its coins have flown; the reload comes
    // during the next run.
    EXPECT_EQ(gameSceneLoads, 0);
    Run(2.0f);
    EXPECT_EQ(gameSceneLoads, 1);
    EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money), 300);
}

TEST_F(PagesTest, ABonusVideoThatFailsLeavesWithoutTheBonus)
{
    OfferVideo();
    Build(0, 100, 50);
    CompleteLevel();
    UIController::ShowPage<UIComplete>();
    Run(0.1f); // pressed while the reward still counts
    Get<Button>("Complete/Get X3/Button")->Press();
    // Pressed once, the offer is closed to further presses, so a second video cannot be started
    // while the first one plays.
    EXPECT_FALSE(Get<Button>("Complete/Get X3/Button")->interactable);
    EndVideo(false);
    // With no bonus to count there is nothing to wait for: the page leaves within one frame, and
    // the level's own reward stays in the balance.
    StepFrames(1, UI_FRAME);
    EXPECT_EQ(gameSceneLoads, 1);
    EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money), 150);
}

// ---- game over ----

TEST_F(PagesTest, WithoutAVideoTheReplayShowsAtOnceAndThereIsNoSkip)
{
    Build();
    UIController::ShowPage<UIGameOver>();
    EXPECT_FALSE(Active("Game Over/Skip/Button"));
    // Even without an offer the replay is not there in the very call that shows the page; it
    // follows about a quarter of a second later.
    EXPECT_FALSE(Active("Game Over/Replay"));
    Run(0.26f);
    EXPECT_TRUE(Active("Game Over/Replay"));
    EXPECT_TRUE(Active("Game Over/Replay/Label"));
}

TEST_F(PagesTest, WithAVideoTheSkipPulsesAndTheReplayWaitsForItsDelay)
{
    RewardedVideoOffer::SetReadyQuery([] { return true; });
    Build();
    UIGameOver* page = UIController::GetPage<UIGameOver>();
    UIController::ShowPage<UIGameOver>();
    ASSERT_TRUE(Active("Game Over/Skip/Button"));
    EXPECT_EQ(Get<Image>("Game Over/Skip/Button")->color, page->activeButtonColor);
    EXPECT_EQ(Get<Image>("Game Over/Skip/Button/Icon")->sprite, page->activeAdSprite);

    // Stops 0.06 s short of the moment the replay is due, which is 0.24 s plus the page's delay.
    // The further 0.1 s below carries on to 0.04 s past it, so a replay that comes too early or
    // too late fails.
    Run(0.24f + page->replayDelay - 0.06f);
    EXPECT_FALSE(Active("Game Over/Replay"));
    ASSERT_TRUE(page->SkipPingPongCase()) << "the skip pulse starts once the skip has scaled in";
    EXPECT_TRUE(page->SkipPingPongCase()->isActive);
    Run(0.1f);
    EXPECT_TRUE(Active("Game Over/Replay"));

    // The pulse beats on while the game is paused.
    Time::timeScale = 0.0f;
    Transform* skip = Find("Game Over/Skip");
    // Starts below any scale the skip can have, so the first frame sets it. Frames are stepped
    // with the time scale at zero, so the pulse has to use unscaled time to get above 1.03.
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
        StepFrames(1, UI_FRAME);
        highest = std::max(highest, skip->localScale().x);
    }
    EXPECT_GT(highest, 1.03f);
}

TEST_F(PagesTest, OnlyTheFirstLeavingActionOfTheGameOverPageCounts)
{
    // Makes the skip available without a show handler, since the test expects no video to start.
    RewardedVideoOffer::SetReadyQuery([] { return true; });
    Build(3);
    UIGameOver* page = UIController::GetPage<UIGameOver>();
    UIController::ShowPage<UIGameOver>();
    Run(2.0f);
    // Both actions are called directly within one frame, before the reload can take the page away.
    // The replay comes first, so the level index has to stay at 3.
    page->ReplayButton();
    page->SkipButton();
    EXPECT_TRUE(page->ClosePagePressed());
    StepFrames(1, UI_FRAME);
    EXPECT_EQ(gameSceneLoads, 1);
    EXPECT_EQ(GameController::LevelIndex(), 3);
}

TEST_F(PagesTest, TheGameOverPageNamesWhatEndedTheLevelBesideItsOwnTexts)
{
    struct Case
    {
        LossCause cause;
        const char* text;
    };
    const Case cases[] = {{LossCause::Shot, "Shot by an armed enemy"},
                          {LossCause::Runner, "Caught by a runner"},
                          {LossCause::EnemyTouch, "An enemy reached you"}};
    Build();
    for (const Case& c : cases) {
        // Adds the case's text to each failure inside the loop, where the line alone would not
        // tell which cause was being tried.
        SCOPED_TRACE(c.text);
        GameController::OnTapToShoot();
        // The page is not shown by the test: the failure report brings it up, and the cause has to
        // reach its text on that path.
        GameController::LevelFailed(c.cause);
        EXPECT_EQ(GameController::LastLossCause(), c.cause);
        Run(0.3f);
        EXPECT_TRUE(Active("Game Over/Card/Cause"));
        EXPECT_EQ(TextAt("Game Over/Card/Cause"), c.text);
        EXPECT_EQ(TextAt("Game Over/Card/Title"), "FAILED");
        EXPECT_EQ(TextAt("Game Over/Card/Subtitle"), "You got hit!");
        EXPECT_TRUE(Active("Game Over/Replay"));
        // The page is put away and given time to leave, so the next round sees it come up afresh
        // and not still standing from the last one.
        UIController::HidePage<UIGameOver>();
        Run(0.5f);
    }
    // A second failure report in the same play changes nothing.
    GameController::OnTapToShoot();
    GameController::LevelFailed(LossCause::Runner);
    // The first report has already ended the play, so the runner stays on record as the cause.
    GameController::LevelFailed(LossCause::Shot);
    EXPECT_EQ(GameController::LastLossCause(), LossCause::Runner);
}

TEST_F(PagesTest, ThePlayViewIsClearOnlyOnceTheMenuHasLeftAndNoOtherPageIsUp)
{
    Build();
    UIController::ShowPage<UIMainMenu>();
    Run(0.6f);
    EXPECT_FALSE(GameController::IsPlayViewClear()) << "on the menu";
    GameController::OnTapToShoot();
    EXPECT_FALSE(GameController::IsPlayViewClear()) << "the menu is still leaving";
    // The view is checked 0.1 s before and 0.1 s after the menu's delay, measured from the tap
    // that started play. Taking the constant from the page keeps the test right when the delay
    // changes.
    Run(UIMainMenu::HIDDEN_PAGE_DELAY - 0.1f);
    EXPECT_FALSE(GameController::IsPlayViewClear()) << "the menu's buttons still slide away";
    Run(0.2f);
    EXPECT_TRUE(GameController::IsPlayViewClear()) << "only the game page";
    UIController::ShowPage<UIGameOver>();
    EXPECT_FALSE(GameController::IsPlayViewClear()) << "a page over the view";
}

// ---- pause overlay ----

TEST_F(PagesTest, TheBackKeyPausesAndResumesTheGame)
{
    Build();
    auto* pause = canvas->GetComponent<UIPauseMenu>();
    ASSERT_NE(pause, nullptr);
    EXPECT_FALSE(Active("Pause Overlay"));
    GameController::OnTapToShoot();
    UIController::ShowPage<UIGame>();

    // An injected key is seen when the next frame is stepped, so the press, the frame and the
    // release have to come in this order.
    Input::InjectKeyDown(KeyCode::Escape);
    StepFrames(1, UI_FRAME);
    Input::InjectKeyUp(KeyCode::Escape);
    EXPECT_TRUE(pause->GamePaused());
    EXPECT_TRUE(Active("Pause Overlay"));
    EXPECT_EQ(Time::timeScale, 0.0f);
    // The overlay's resume button sits above the pages and takes the tap.
    Rect resume = static_cast<RectTransform*>(Find("Pause Overlay/Resume"))->worldRect();
    // Checks that a real tap would reach the button and not a page beneath it.
    EXPECT_EQ(EventSystem::RaycastTop(resume.center()), Find("Pause Overlay/Resume")->gameObject());

    // A frame with the key released separates the two presses, so the second one counts as a new
    // press and not as the first still held.
    StepFrames(1, UI_FRAME);
    Input::InjectKeyDown(KeyCode::Escape);
    StepFrames(1, UI_FRAME);
    Input::InjectKeyUp(KeyCode::Escape);
    EXPECT_FALSE(pause->GamePaused());
    EXPECT_FALSE(Active("Pause Overlay"));
    EXPECT_EQ(Time::timeScale, 1.0f);
}

TEST_F(PagesTest, RestartingWhilePausedStartsTheSceneAgainAtNormalSpeed)
{
    // Enters the scene the way play does, so the restart below is a second load of the same scene
    // and the count goes from 1 to 2.
    SceneManager::LoadScene("Game");
    StepFrames(1, UI_FRAME);
    ASSERT_EQ(gameSceneLoads, 1);
    // Built after the load, so that the canvas belongs to the scene that is about to be restarted.
    Build();
    auto* pause = canvas->GetComponent<UIPauseMenu>();
    pause->PauseGame();
    int fired = 0;
    // Stands for a delayed action of the old scene that is still waiting when the restart comes.
    // If it survived, it would fire in the new scene on objects that are gone.
    TweenCaseRef<> pending = Tween::DelayedCall(0.5f, [&] { ++fired; });
    pause->RestartGame();
    StepFrames(1, UI_FRAME);
    EXPECT_EQ(gameSceneLoads, 2);
    // The pause had set the global scale to zero; a scene loaded without resetting it would start
    // frozen.
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_FALSE(pending->isActive) << "the old scene's tweens are dropped";
    EXPECT_EQ(fired, 0);
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
