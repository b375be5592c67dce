/*
 * Plays the game session through its reloads: a level is started, lost, completed or skipped, and
 * the "Game" scene is then built again from the saved level index. Closing a page asks for the
 * reload, and the tests step two or more frames before they look at the new level or controller.
 * Much of the session state is reached through static calls, so the tests check that it is reset
 * and does not leak from one run into the next. The last test needs no scene and covers the layer
 * lookup at start-up.
 */
#include "tests/game/level/LevelFixture.h"

#include "core/save/SimpleSaveObjects.h"
#include "engine/scene/Application.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Time.h"
#include "game/session/PhysicsHelper.h"
#include "game/session/TimeController.h"
#include "ui/pages/RewardedVideoOffer.h"

#include <climits>

namespace Lumora::Sudsfire::Testing {

using namespace Engine;

namespace {

// Builds the hand-made game as the scene "Game", so that the session's reloads rebuild it.
class SessionTest : public LevelFixture
{
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        Load();
    }
    // Kept apart from SetUp so that a test can call it again after Restart. Level 0 has one stage
    // and level 1 has two, which lets the stage count tell which level was built. Levels and
    // scenes must be registered before LoadScene asks for them.
    void Load()
    {
        AddLevel({{.enemies = 1}});
        AddLevel({{.enemies = 1}, {.enemies = 1}});
        AddScene("Loading");
        AddScene("Game", [this](Scene&) { BuildGame(); });
        SceneManager::LoadScene("Game");
        StepFrames(2);
    }
};

} // namespace

TEST_F(SessionTest, ReloadDropsPendingTweensAndSlowMotion)
{
    // The reference does not keep the controller alive: it turns false once the reload destroys
    // the object, which is what the check on it below relies on.
    Ref<GameController> first = GameController::instance;
    ASSERT_TRUE(first);
    GameController::OnTapToShoot();
    bool fired = false;
    // Both effects have to be pending when the reload comes. The call is due after 0.5 s and only
    // three frames pass first; the flat curve holds the time scale at 0.2 for 5 s. After the 2 s
    // stepped below, a surviving call would have fired and surviving slow motion would still be
    // running.
    Tween::DelayedCall(0.5f, [&fired] { fired = true; });
    TimeController::LerpTime(AnimationCurve{Keyframe(0, 0.2f), Keyframe(1, 0.2f)}, 5.0f);
    StepFrames(3);
    // Proves that slow motion had taken hold, since a scale of 1 at the end would otherwise mean
    // nothing.
    ASSERT_LT(Time::timeScale, 0.5f);

    player->OnObjectHitted(Vector3::forward(), Vector3(), BulletData());
    GameController::OnGameOverPageClosed();
    StepSeconds(2.0f);
    EXPECT_FALSE(fired);
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_EQ(Time::fixedDeltaTime, 0.02f);
    ASSERT_TRUE(GameController::instance);
    EXPECT_FALSE(first) << "a fresh controller after the reload";
    EXPECT_FALSE(GameController::IsGameActive()) << "back on the menu";
    EXPECT_EQ(GameController::LevelIndex(), 0) << "a replay keeps the level";
}

TEST_F(SessionTest, CompletingAndContinuingLoadsTheNextLevel)
{
    GameController::OnTapToShoot();
    EnemyOf(0, 0)->Die();
    // The index moves as soon as the level's only enemy dies, before the page is closed; closing
    // it only brings in the level already selected.
    EXPECT_EQ(GameController::LevelIndex(), 1);
    GameController::OnCompletePageClosed();
    StepFrames(2);
    EXPECT_EQ(level->levelStages.size(), 2u) << "the second level has two stages";
    EXPECT_FALSE(GameController::IsGameActive());
}

TEST_F(SessionTest, AnEngineResetMidLevelLeavesNoPlayBehind)
{
    GameController::OnTapToShoot();
    ASSERT_TRUE(GameController::IsGameActive());
    // No scene reload takes place here. The play flag is read with no controller alive, so it has
    // to be cleared in its own right and not along with the object.
    Restart();
    EXPECT_FALSE(GameController::IsGameActive()) << "shots of the next run would fire outside play";
    EXPECT_FALSE(GameController::instance);
}

TEST_F(SessionTest, ASavedLevelIndexOutOfRangeIsClamped)
{
    struct Case
    {
        int saved, index, next; // the save's value, the index read, the index after completing the level
    };
    // Completing a level must add to the clamped index and not to the raw save. A saved -2 reads
    // as 0 and becomes 1, whereas -2 + 1 = -1 would read as 0 again. At the top the index stays
    // where it is, and 7 shows that a value in range is left alone.
    const Case CASES[] = {
        {INT_MAX, GameController::MAX_LEVEL_INDEX, GameController::MAX_LEVEL_INDEX},
        {INT_MIN, 0, 1},
        {-2, 0, 1},
        {GameController::MAX_LEVEL_INDEX + 1, GameController::MAX_LEVEL_INDEX,
         GameController::MAX_LEVEL_INDEX},
        {7, 7, 8},
    };
    for (const Case& c : CASES) {
        SaveController::GetSaveObject<SimpleIntSave>(GameController::LEVEL_INDEX_HASH)->SetValue(c.saved);
        EXPECT_EQ(GameController::LevelIndex(), c.index) << "saved " << c.saved;
        // Reloads so that the session starts from the value just saved. LevelComplete is then
        // called directly, which makes the result independent of the enemies in the level.
        GameController::OnGameOverPageClosed();
        StepFrames(2);
        GameController::OnTapToShoot();
        GameController::LevelComplete();
        EXPECT_EQ(GameController::LevelIndex(), c.next) << "saved " << c.saved;
        EXPECT_GT(GameController::LevelIndex() + 1, 0) << "the level number shown stays positive";
    }
}

TEST_F(SessionTest, SkipMovesOnOnlyAfterAWatchedVideo)
{
    struct Case
    {
        bool finished;
        int levelIndex;
    };
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        // The watched video leaves the index at 1, so the second case can expect 0 only from a
        // fresh start.
        Restart();
        Load();
        bool asked = false;
        // Stands in for the video and answers before the call returns. It captures locals by
        // reference, so it has to be removed at the end of each pass, before they go out of scope.
        RewardedVideoOffer::SetShowHandler(
            [&](RewardedVideoOffer::ResultCallback callback, bool showErrorMessage) {
                asked = true;
                EXPECT_TRUE(showErrorMessage) << "the player hears why no video shows";
                callback(c.finished);
            });
        GameController::OnTapToShoot();
        player->OnObjectHitted(Vector3::forward(), Vector3(), BulletData());
        GameController::OnSkipLevelPressed();
        StepFrames(2);
        EXPECT_TRUE(asked);
        EXPECT_EQ(GameController::LevelIndex(), c.levelIndex) << "finished " << c.finished;
        EXPECT_FALSE(GameController::IsGameActive()) << "reloaded onto the menu";
        EXPECT_EQ(level->levelStages.size(), c.finished ? 2u : 1u) << "the level the index selects";
        RewardedVideoOffer::SetShowHandler({});
    }
}

TEST(PhysicsHelper, AMissingLayerStopsTheGameNamingIt)
{
    Engine::Application::Reset();
    PhysicsHelper::Init();
    EXPECT_EQ(PhysicsHelper::LAYER_ENEMY, Engine::LayerMask::NameToLayer("Enemy"));
    EXPECT_TRUE(Engine::Application::failure().empty());

    Engine::Application::Reset();
    // The number is looked up while the name still exists, because it is needed to put the name
    // back. The checks below do not abort the test, so the name is restored for later tests even
    // when one fails.
    const int enemy = Engine::LayerMask::NameToLayer("Enemy");
    Engine::LayerMask::SetLayerName(enemy, "");
    PhysicsHelper::Init();
    EXPECT_NE(Engine::Application::failure().find("'Enemy'"), std::string::npos)
        << Engine::Application::failure();
    EXPECT_TRUE(Engine::Application::quitRequested());
    Engine::Application::Reset();
    Engine::LayerMask::SetLayerName(enemy, "Enemy");
}

} // namespace Lumora::Sudsfire::Testing
