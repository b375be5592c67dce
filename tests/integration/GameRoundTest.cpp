// The real game from its first scene, headless: consent, loading, menu, a tap, the stages, the complete page,
// continue, the next level; then the save on disk.
#include "app/BuildList.h"
#include "core/ads/GDPRPanel.h"
#include "core/currency/CurrenciesController.h"
#include "core/save/SaveController.h"
#include "core/startup/GameLoading.h"
#include "engine/content/Assets.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/level/BaseEnemy.h"
#include "game/level/LevelController.h"
#include "game/level/LevelStage.h"
#include "game/player/PlayerController.h"
#include "game/session/GameController.h"
#include "tests/integration/FreshGameFixture.h"
#include "ui/framework/UIController.h"
#include "ui/pages/UIComplete.h"
#include "ui/pages/UIGame.h"
#include "ui/pages/UIMainMenu.h"

#include <filesystem>
#include <functional>

namespace Lumora::Sudsfire::Testing {
namespace {

using namespace Engine;

// Plays one level from a fresh start and follows the level index and the money until both are read
// back through a save that was unloaded and initialised again. StepUntil drives the run: it steps
// frames until a condition on the game's static controllers holds, and taps go to a widget's
// centre or to a fixed point between those waits. The steps depend on each other, since the stage
// count and the money noted before play are what the later checks compare with. A wait that times
// out ends the test there.
class GameRoundTest : public FreshGameFixture
{
protected:

    /// Steps frames until `done` holds; false after `seconds` of game frames.
    bool StepUntil(const std::function<bool()>& done, float seconds)
    {
        for (float t = 0; t < seconds; t += FRAME) {
            if (done()) return true;
            StepFrames(1);
        }
        // The last frame of the loop may be the one that makes the condition true, so it is asked
        // once more. With zero seconds this is the only check.
        return done();
    }
    void TapCentreOf(Component* widget)
    {
        // A null widget ends this helper only, not the test that called it, so the caller goes on
        // without the tap.
        ASSERT_NE(widget, nullptr);
        // Layout is brought up to date first, otherwise the tap could go to where the widget stood
        // before its last change.
        Canvas::ForceUpdateCanvases();
        Tap(static_cast<RectTransform*>(widget->transform())->worldRect().center());
    }
    std::string LogText() const
    {
        std::string text;
        for (const auto& e : log->entries())
            text += e.message + "\n";
        return text;
    }
    // A null page counts as not shown, so a page that cannot be found yet can be polled like any
    // other.
    static bool Shown(UIPage* page) { return page && page->IsPageDisplayed(); }
};

TEST_F(GameRoundTest, FromTheFirstSceneThroughALevelToTheNext)
{
    // First start: the consent panel holds the loading screen until the player chooses.
    GDPRPanel* panel = nullptr;
    // Runs once a frame until the consent task has a panel, and leaves it in the outer pointer for
    // the tap on its accept button.
    auto findPanel = [&] {
        for (const auto& task : GameLoading::loadingTasks())
            if (auto* consent = dynamic_cast<GDPRLoadingTask*>(task.get())) panel = consent->Panel();
        return panel != nullptr;
    };
    bool loadingFinished = false;
    GameLoading::OnLoadingFinished.Add([&] { loadingFinished = true; });
    ASSERT_TRUE(StepUntil(findPanel, 5)) << "consent panel";
    // With the choice still open, time alone must not move the game on: after three more seconds
    // the scene is still the loading one.
    StepSeconds(3);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Loading");
    TapCentreOf(panel->acceptButton.Get());

    ASSERT_TRUE(StepUntil([] { return Shown(UIController::FindPage(typeid(UIMainMenu))); }, 10))
        << "main menu; scene " << SceneManager::GetActiveScene().name() << "; log:\n"
        << LogText();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Game");
    EXPECT_FALSE(GameController::IsGameActive());
    ASSERT_TRUE(LevelController::instance);
    // Kept for later: it gives the index of the last stage, the share of the bar one stage is
    // worth, and the number the second level must differ from.
    const size_t firstLevelStages = LevelController::instance->levelStages.size();
    EXPECT_GE(firstLevelStages, 2u);

    // A tap anywhere on the menu starts play; each stage clears once its enemies are down.
    ASSERT_TRUE(StepUntil([&] { return loadingFinished; }, 5)) << "the loading screen goes";
    StepSeconds(1);
    const int before = CurrenciesController::Get(Currency::Type::Money);
    Tap({Screen::width() * 0.5f, Screen::height() * 0.4f});
    EXPECT_TRUE(GameController::IsGameActive() || GameController::LevelIndex() == 1);
    UIGame* gamePage = UIController::GetPage<UIGame>();
    EXPECT_TRUE(Shown(gamePage));
    ASSERT_TRUE(gamePage->progressbarImage && gamePage->currentLevelText);
    EXPECT_EQ(gamePage->progressbarImage->fillAmount, 0.0f);
    EXPECT_EQ(gamePage->currentLevelText->text, "1");
    // Below zero means not sampled yet. If the second stage is never seen, the value stays at -1
    // and the comparison with the expected share fails.
    float fillAtSecondStage = -1;
    // The condition also does the fighting: on each poll it kills whoever is still alive in the
    // current stage, and the frames between polls let the game move on to the next one.
    ASSERT_TRUE(StepUntil(
        [&] {
            // Read on the first poll that sees stage index 1, before that poll kills anyone there.
            // With three stages the bar should then stand at 1/3, about 0.333.
            if (LevelController::instance->CurrentStageIndex == 1 && fillAtSecondStage < 0)
                fillAtSecondStage = gamePage->progressbarImage->fillAmount;
            if (LevelStage* stage = LevelController::CurrentStage())
                for (const auto& enemy : stage->Enemies())
                    if (enemy && !enemy->IsDead()) enemy->Die();
            return GameController::LevelIndex() == 1;
        },
        60))
        << "level complete";
    EXPECT_EQ(LevelController::instance->CurrentStageIndex, static_cast<int>(firstLevelStages) - 1);
    EXPECT_NEAR(fillAtSecondStage, 1.0f / firstLevelStages, 1e-4f) << "the bar moves on as a stage clears";
    StepSeconds(0.5f);
    EXPECT_NEAR(gamePage->progressbarImage->fillAmount, 1.0f, 1e-4f);

    // The reward is credited with the level; the complete page, a second of game time later, counts it up.
    EXPECT_EQ(CurrenciesController::Get(Currency::Type::Money),
              before + LevelController::LevelCompleteReward());
    UIComplete* complete = UIController::GetPage<UIComplete>();
    ASSERT_TRUE(StepUntil([&] { return Shown(complete); }, 3));
    ASSERT_TRUE(
        StepUntil([&] { return complete->continueButtonGroup->gameObject()->activeInHierarchy(); }, 10));
    StepSeconds(1);
    // The reference is expected to read as empty once the old controller is gone. Waiting for that
    // and for a new instance tells the reloaded scene from the one still on its way out.
    Ref<GameController> first = GameController::instance;
    TapCentreOf(complete->continueButtonGroup.Get());
    ASSERT_TRUE(StepUntil([&] { return !first && GameController::instance; }, 5)) << "the game scene reloads";
    ASSERT_TRUE(StepUntil([] { return Shown(UIController::FindPage(typeid(UIMainMenu))); }, 5));
    EXPECT_EQ(GameController::LevelIndex(), 1);
    EXPECT_NE(LevelController::instance->levelStages.size(), firstLevelStages)
        << "the second level is another";

    // The progress reached the disk: a new process reads level 1 and the coins.
    SaveController::Save();
    // Pending writes must end before the save is unloaded and read again, or the read could come
    // before the data it checks.
    SaveController::WaitForPendingWrites();
    SaveController::Unload();
    SaveController::Initialise(false, false, 0.0f);
    EXPECT_EQ(SaveController::GetSaveObject<SimpleIntSave>(GameController::LEVEL_INDEX_HASH)->Value(), 1);
    EXPECT_EQ(
        SaveController::GetSaveObject<Currency::Save>(CurrenciesController::SaveKey(Currency::Type::Money))
            ->Amount(),
        before + LevelController::LevelCompleteReward());
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
