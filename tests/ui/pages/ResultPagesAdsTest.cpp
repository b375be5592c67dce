// The result pages and ads: taps the player meant for the game never start a rewarded video, and leaving
// the level-complete page tells the ads manager how far the player has come.

#include "core/ads/AdsManager.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "tests/ui/pages/PagesFixture.h"
#include "ui/pages/UIComplete.h"
#include "ui/pages/UIGame.h"
#include "ui/pages/UIGameOver.h"

#include <gtest/gtest.h>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

class StrayTapTest : public PagesFixture
{
protected:
    /// Where the button's centre is once its widget has scaled in (widgets wait at scale 0).
    Vector2 CentreWhenShown(const char* widget, const char* button)
    {
        Transform* w = Find(widget);
        Vector3 scale = w->localScale();
        w->SetLocalScale(Vector3::one());
        Vector2 centre = static_cast<RectTransform*>(Find(button))->worldRect().center();
        w->SetLocalScale(scale);
        return centre;
    }
    void TapAt(Vector2 p)
    {
        Input::InjectTap(p);
        StepFrames(1, UI_FRAME);
    }
};

TEST_F(StrayTapTest, TapsAsTheGameOverPageAppearsDoNotSkipForAVideo)
{
    OfferVideo();
    Build();
    UIController::ShowPage<UIGame>();
    Vector2 skip = CentreWhenShown("Game Over/Safe Area/Skip", "Game Over/Safe Area/Skip/Button");
    Vector2 elsewhere(100, 1700); // well off every button

    // The player dies mid-tap: taps keep coming for a few frames after the page appears.
    UIController::HidePage<UIGame>();
    UIController::ShowPage<UIGameOver>();
    struct Case
    {
        float at; // seconds after the page appeared
        Vector2 point;
    };
    const Case CASES[] = {{0.0f, skip}, {0.02f, elsewhere}, {0.1f, skip}, {0.2f, elsewhere}, {0.3f, skip}};
    float elapsed = 0;
    for (const Case& c : CASES) {
        Run(c.at - elapsed);
        TapAt(c.point);
        elapsed = c.at + UI_FRAME;
        EXPECT_EQ(videosShown, 0) << "a tap " << c.at << " s after the page appeared";
    }
    EXPECT_FALSE(UIController::GetPage<UIGameOver>()->ClosePagePressed());

    // A deliberate tap once the skip is in place still offers the video.
    Run(1.0f);
    TapAt(skip);
    EXPECT_EQ(videosShown, 1);
}

TEST_F(StrayTapTest, APlayerStillShootingAfterTheDeathDoesNotSkip)
{
    OfferVideo();
    Build();
    Vector2 skip = CentreWhenShown("Game Over/Safe Area/Skip", "Game Over/Safe Area/Skip/Button");
    UIController::ShowPage<UIGameOver>();
    // Six taps a second on where the skip pops in, for two seconds: it is fully shown after 0.74 s.
    for (int i = 0; i < 12; ++i) {
        TapAt(skip);
        Run(1.0f / 6 - UI_FRAME);
    }
    EXPECT_EQ(videosShown, 0);
    Run(0.5f);
    TapAt(skip);
    EXPECT_EQ(videosShown, 1) << "a tap after a pause is meant for the page";
}

TEST_F(StrayTapTest, AFingerHeldThroughTheDeathDoesNotSkipWhenLifted)
{
    OfferVideo();
    Build();
    Vector2 skip = CentreWhenShown("Game Over/Safe Area/Skip", "Game Over/Safe Area/Skip/Button");
    Input::InjectPointerDown(skip);
    StepFrames(1, UI_FRAME);
    UIController::ShowPage<UIGameOver>();
    Run(1.0f);
    Input::InjectPointerUp(skip);
    StepFrames(1, UI_FRAME);
    EXPECT_EQ(videosShown, 0);
    EXPECT_FALSE(UIController::GetPage<UIGameOver>()->ClosePagePressed());
}

TEST_F(StrayTapTest, TapsAsTheCompletePageAppearsDoNotStartTheBonusVideo)
{
    OfferVideo();
    Build();
    Vector2 bonus = CentreWhenShown("Complete/Safe Area/Get X3", "Complete/Safe Area/Get X3/Button");
    UIController::ShowPage<UIComplete>();
    for (int i = 0; i < 8; ++i)
        TapAt(bonus); // a burst of shooting taps over the first frames
    EXPECT_EQ(videosShown, 0);
    Run(1.0f);
    TapAt(bonus);
    EXPECT_EQ(videosShown, 1);
}

TEST_F(StrayTapTest, LeavingTheCompletePageReportsTheCompletedLevelsBeforeAnyInterstitial)
{
    Build(3); // level 3 was just completed: the saved index already points at level 4
    UIController::ShowPage<UIComplete>();
    Run(3.0f);
    UIController::GetPage<UIComplete>()->ContinueButton();
    EXPECT_EQ(AdsManager::CompletedLevels(), 3);
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
