/*
 * Checks when an enemy's bone bodies sleep and when they take part in the physics. The tests set
 * the enemy's stage and the level's current stage, step frames for the change to take effect, then
 * count the bodies that are awake. An unhurt enemy two or more stages ahead rests its bones; one
 * on the current or next stage, on no stage or already hit keeps them awake.
 */
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/session/PhysicsHelper.h"
#include "tests/game/enemies/EnemyFixture.h"

#include <vector>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

using Kind = BodyHitPoint::Type;

/// An animated enemy standing on a stage ahead of the player's, as a built level places it.
class HeldBodiesTest : public EnemyFixture
{
protected:
    CharacterEnemy* EnemyOnStage(int stage, int hitsToKill = 1)
    {
        CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5},
                                           [&](CharacterEnemy& e) { e.hitsToKill = hitsToKill; });
        // Set before a frame is stepped, so the enemy's updates in the stepped frames already see
        // its stage.
        if (enemy) enemy->stageIndex = stage;
        return enemy;
    }

    static std::vector<Rigidbody*> Bodies(CharacterEnemy* enemy)
    {
        std::vector<Rigidbody*> bodies;
        for (const auto& part : enemy->BodyParts())
            if (part && part->ObjectRigidbody()) bodies.push_back(part->ObjectRigidbody());
        return bodies;
    }

    /// How many of the enemy's bone bodies the physics steps keep awake.
    static int AwakeBodies(CharacterEnemy* enemy)
    {
        int awake = 0;
        for (Rigidbody* body : Bodies(enemy))
            awake += !body->IsSleeping();
        return awake;
    }
};

TEST_F(HeldBodiesTest, AnEnemyTwoStagesAheadRestsItsBonesUntilItsStageComesNear)
{
    CharacterEnemy* enemy = EnemyOnStage(2);
    ASSERT_NE(enemy, nullptr);
    // Makes sure that zero awake below means eleven sleeping bodies and not an empty list.
    ASSERT_EQ(Bodies(enemy).size(), 11u);
    level->CurrentStageIndex = 0;
    StepFrames(30);
    EXPECT_EQ(AwakeBodies(enemy), 0) << "its animation still runs, but its bones no longer wake the world";

    // A tap at the head still meets it where the animation has it.
    GameObject* head = Part(enemy, Kind::Head)->gameObject();
    Vector3 centre = head->GetComponent<Collider>()->bounds().center;
    RaycastHit hit;
    // The ray starts 3 in front of the collider's centre and tests the enemy layer alone. It must
    // meet the head first, so the colliders have to follow the animation even while the bodies
    // sleep.
    ASSERT_TRUE(Physics::Raycast(Ray(centre + Vector3(0, 0, -3), Vector3(0, 0, 1)), hit, 10.0f,
                                 1 << PhysicsHelper::LAYER_ENEMY));
    EXPECT_EQ(hit.collider->gameObject(), head) << hit.collider->gameObject()->name;

    level->CurrentStageIndex = 1; // the stage the enemy stands on is the next one
    StepFrames(3);
    EXPECT_EQ(AwakeBodies(enemy), 11) << "near play, the bones move with the animation again";
}

TEST_F(HeldBodiesTest, AnEnemyNearPlayOrHitOrDeadKeepsItsBonesInTheSimulation)
{
    struct Case
    {
        const char* name;
        int stage;
        int hitsToKill;
        bool hit;
    };
    // The player is on stage 0 in these cases, so a stage of 0 or more is also the distance ahead.
    // The last enemy takes 2 hits, so one hit leaves it alive.
    for (const Case& c : {Case{"on the player's stage", 0, 1, false}, Case{"on the next stage", 1, 1, false},
                          Case{"on no stage", -1, 1, false}, Case{"hit once, far ahead", 3, 2, true}}) {
        SCOPED_TRACE(c.name);
        CharacterEnemy* enemy = EnemyOnStage(c.stage, c.hitsToKill);
        ASSERT_NE(enemy, nullptr);
        level->CurrentStageIndex = 0;
        if (c.hit) {
            // Lets the bones go to rest first, so that the hit has to wake them.
            StepFrames(30);
            Hit(enemy, Kind::Spine); // foam may hang on the bones now: they must carry it
        }
        StepFrames(30);
        EXPECT_FALSE(enemy->IsDead());
        EXPECT_EQ(AwakeBodies(enemy), 11);
        Object::Destroy(enemy->gameObject());
        StepFrames(1);
    }
}

TEST_F(HeldBodiesTest, AFarEnemyKilledByATapFallsAsARagdoll)
{
    CharacterEnemy* enemy = EnemyOnStage(4);
    ASSERT_NE(enemy, nullptr);
    level->CurrentStageIndex = 0;
    StepFrames(30);
    // The kill must start from sleeping bones, or the fall would not show that death releases
    // them.
    ASSERT_EQ(AwakeBodies(enemy), 0);
    float headHeight = Part(enemy, Kind::Head)->transform()->position().y;
    Hit(enemy, Kind::Head);
    EXPECT_TRUE(enemy->IsDead());
    StepFrames(30);
    EXPECT_LT(Part(enemy, Kind::Head)->transform()->position().y, headHeight - 0.3f);
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
