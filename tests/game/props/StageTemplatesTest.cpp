// The prop stage templates as authored: each can be cleared the way its props are meant to be beaten.
#include "game/hits/InteractableButtonBehaviour.h"
#include "tests/game/props/PropsFixture.h"

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

// Each test spawns one stage template through Reach, hits its props by calling their
// OnObjectHitted directly, and reads the outcome with Clear. Aim and bullet flight play no part,
// so a failure points at the template or its props rather than at the shooting.
class StageTemplatesTest : public PropsFixture
{
protected:
    // Gives the spawned objects two frames before the stage is told it has been reached. A missing
    // prefab records a failure and returns null, because a fatal assertion cannot be used in a
    // function that returns a value; callers therefore assert on the result before using it.
    LevelStage* Reach(const char* name)
    {
        GameObject* root = Prefab::Spawn(name);
        EXPECT_NE(root, nullptr) << name;
        if (!root) return nullptr;
        StepFrames(2);
        auto* stage = root->GetComponent<LevelStage>();
        stage->OnStageReached();
        return stage;
    }
    // Obstacles and characters share the stage's one enemy list, so the cast sorts them by type
    // and also accepts derived types. An empty reference casts to null and is dropped. Stage order
    // is kept.
    template <class T> static std::vector<T*> EnemiesOf(LevelStage* stage)
    {
        std::vector<T*> result;
        for (const auto& e : stage->Enemies())
            if (auto* t = dynamic_cast<T*>(e.Get())) result.push_back(t);
        return result;
    }
    // One hit per spot, with no frames stepped in between, has to be enough to finish the
    // obstacle.
    static void PlugAll(FluidObstacle* fluid)
    {
        for (const auto& spot : fluid->hitPoints)
            spot->OnObjectHitted({0, 0, 1}, spot->transform()->position(), BulletData{});
    }
    static InteractableButtonBehaviour* ButtonOf(LevelStage* stage)
    {
        return stage->GetComponentInChildren<InteractableButtonBehaviour>();
    }
    // Compares the stage's own death counter with its list instead of asking each enemy, so it
    // also proves that obstacle deaths are counted. A stage with no enemies is clear at once, as 0
    // >= 0.
    static bool Clear(LevelStage* stage)
    {
        return stage->enemiesDiedAmount >= static_cast<int>(stage->Enemies().size());
    }
};

TEST_F(StageTemplatesTest, TheBarrierGuardFallsToItsSpotsShotInTurn)
{
    LevelStage* stage = Reach("prefabs/stages/barrier_guard");
    ASSERT_NE(stage, nullptr);
    std::vector<BarrierObstacle*> barriers = EnemiesOf<BarrierObstacle>(stage);
    ASSERT_EQ(barriers.size(), 1u);
    BarrierObstacle* barrier = barriers[0];
    ASSERT_EQ(barrier->hitPoints.size(), 3u);
    // The order of hitPoints has to be the order in which the spots light up: hitting spot 0 must
    // switch on the collider of spot 1 before the next pass, without a frame in between. The fatal
    // assertion ends the test at the first spot that is out of turn.
    for (const auto& spot : barrier->hitPoints) {
        ASSERT_TRUE(spot->ObjectCollider()->enabled()) << "the lit spot takes the shot";
        spot->OnObjectHitted({0, 0, 1}, spot->transform()->position(), BulletData{});
    }
    EXPECT_TRUE(barrier->IsDead());
    EXPECT_FALSE(barrier->invisibleCollider->activeSelf());
    for (const auto& piece : barrier->obstacleRigidbodies)
        EXPECT_FALSE(piece->isKinematic());
    for (CharacterEnemy* enemy : EnemiesOf<CharacterEnemy>(stage))
        enemy->Die();
    EXPECT_TRUE(Clear(stage));
}

TEST_F(StageTemplatesTest, PluggingBothSpoutsAndTheEnemyClearsTheFluidStage)
{
    LevelStage* stage = Reach("prefabs/stages/fluid_spouts");
    ASSERT_NE(stage, nullptr);
    std::vector<FluidObstacle*> fluids = EnemiesOf<FluidObstacle>(stage);
    ASSERT_EQ(fluids.size(), 1u);
    ASSERT_EQ(fluids[0]->hitPoints.size(), 2u);
    PlugAll(fluids[0]);
    EXPECT_TRUE(fluids[0]->IsDead());
    // Guards the final check: if the fluid alone cleared the stage, the deaths below would prove
    // nothing.
    EXPECT_FALSE(Clear(stage));
    for (CharacterEnemy* enemy : EnemiesOf<CharacterEnemy>(stage))
        enemy->Die();
    EXPECT_TRUE(Clear(stage));
}

TEST_F(StageTemplatesTest, TheWallButtonBurstsThePipeOnceAndTheWaveSweepsTheGroup)
{
    LevelStage* stage = Reach("prefabs/stages/pipe_sweep");
    ASSERT_NE(stage, nullptr);
    InteractableButtonBehaviour* button = ButtonOf(stage);
    ASSERT_NE(button, nullptr);
    button->OnObjectHitted({0, 0, 1}, button->transform()->position(), BulletData{});
    button->OnObjectHitted({0, 0, 1}, button->transform()->position(), BulletData{});
    // Waits out the delay and the sweep with 0.2 s to spare. The fixture's burst clip lasts 2 s
    // (96000 samples at 48000 a second) so that it can still be heard, and counted, after the
    // sweep.
    StepSeconds(PipeStreamBehaviour::BURST_DELAY + ShockWaveBehaviour::SWEEP_TIME + 0.2f);
    EXPECT_EQ(Playing(burstClip), 1) << "one burst for the button's one run of its actions";
    std::vector<CharacterEnemy*> enemies = EnemiesOf<CharacterEnemy>(stage);
    // Without this size check an empty list would pass the loop below. Nothing here calls Die, so
    // the wave has to account for all four deaths.
    ASSERT_EQ(enemies.size(), 4u);
    for (CharacterEnemy* enemy : enemies)
        EXPECT_TRUE(enemy->IsDead()) << enemy->gameObject()->name;
    EXPECT_TRUE(Clear(stage));
}

TEST_F(StageTemplatesTest, TheMixClearsWithItsWaveItsSpoutsAndTwoShots)
{
    LevelStage* stage = Reach("prefabs/stages/props_mix");
    ASSERT_NE(stage, nullptr);
    std::vector<InteractablePropBehaviour*> props;
    for (auto* p : stage->gameObject()->GetComponentsInChildren<InteractablePropBehaviour>())
        props.push_back(p);
    EXPECT_GE(props.size(), 4u) << "crates and barrels";
    InteractableButtonBehaviour* button = ButtonOf(stage);
    ASSERT_NE(button, nullptr);
    button->OnObjectHitted({0, 0, 1}, button->transform()->position(), BulletData{});
    StepSeconds(PipeStreamBehaviour::BURST_DELAY + ShockWaveBehaviour::SWEEP_TIME + 0.2f);
    // Counted before the Die calls further down, which would otherwise hide a wave that reached
    // nobody.
    int sweptDead = 0;
    for (CharacterEnemy* enemy : EnemiesOf<CharacterEnemy>(stage))
        sweptDead += enemy->IsDead();
    EXPECT_GE(sweptDead, 1) << "the wave takes the enemy at the back";
    for (FluidObstacle* fluid : EnemiesOf<FluidObstacle>(stage))
        PlugAll(fluid);
    for (CharacterEnemy* enemy : EnemiesOf<CharacterEnemy>(stage))
        enemy->Die();
    EXPECT_TRUE(Clear(stage));
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
