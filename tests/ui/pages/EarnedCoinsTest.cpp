// Coins the player earned on the result pages reach the file whatever cuts the page short: a restart from
// the pause menu, or the system ending the app after focus is lost. Each case reads the save back.

#include "engine/ui/Button.h"
#include "tests/ui/pages/PagesFixture.h"
#include "ui/pages/UIComplete.h"
#include "ui/pages/UIPauseMenu.h"

#include <gtest/gtest.h>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

class EarnedCoinsTest : public PagesFixture
{
protected:
    void RestartFromPause()
    {
        auto* pause = canvas->GetComponent<UIPauseMenu>();
        ASSERT_NE(pause, nullptr);
        pause->PauseGame();
        pause->RestartGame();
        StepFrames(1, UI_FRAME);
        ASSERT_EQ(gameSceneLoads, 1);
    }
};

TEST_F(EarnedCoinsTest, ALevelCutShortBeforeItsPageKeepsItsRewardWithTheLevel)
{
    struct Case
    {
        const char* fault;
        bool restart; // else the app is ended at the save point of a lost focus
    };
    for (const Case c :
         {Case{"restart from the pause menu", true}, Case{"app ended after focus loss", false}}) {
        TearDown();
        SetUp();
        Build(0, 100, 50);
        CompleteLevel();
        Run(0.5f); // the complete page is still a moment away
        if (c.restart) RestartFromPause();
        Progress onDisk = SaveAndReadBack();
        EXPECT_EQ(onDisk.levelIndex, 1) << c.fault;
        EXPECT_EQ(onDisk.money, 150) << c.fault << ": the level's reward goes with it";
    }
}

TEST_F(EarnedCoinsTest, ABonusVideoThatEndsAfterARestartStillPays)
{
    OfferVideo();
    Build(0, 100, 50);
    CompleteLevel();
    Run(2.5f);
    Get<Button>("Complete/Safe Area/Get X3/Button")->Press();
    ASSERT_EQ(videosShown, 1);
    RestartFromPause(); // the page is gone while the video plays
    EndVideo(true);
    StepFrames(2, UI_FRAME);
    EXPECT_EQ(gameSceneLoads, 1) << "nothing of the gone page leaves again";
    Progress onDisk = SaveAndReadBack();
    EXPECT_EQ(onDisk.levelIndex, 1);
    EXPECT_EQ(onDisk.money, 100 + 50 + UIComplete::BONUS_MULTIPLIER * 50);
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
