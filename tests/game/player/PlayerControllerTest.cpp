/*
 * Drives the player controller by hand inside a built level and checks how it follows a path,
 * which way it faces when the path has no length, and which touches kill it. The tests call
 * FixedUpdate and OnTriggerEnter themselves, so each step and touch happens exactly when they want
 * it. The tap that starts play also sets the level's own travel, so a test path has to be given
 * after it.
 */
#include "tests/game/level/LevelFixture.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Time.h"

namespace Lumora::Sudsfire::Testing {

using namespace Engine;

TEST_F(LevelFixture, TravelMovesAtMostOneStepAndLandsExactlyOnEachPoint)
{
    AddLevel({{}, {}});
    BuildGame();
    player->movementSpeed = 3;
    // A leg that is no multiple of the step ends in a shorter move: with a step of 0.06 m, say,
    // the 0.15 m leg goes 0.06, 0.06 and 0.03.
    std::vector<Vector3> path = {
        player->transform()->position(), {0, 0, 0.1f}, {0, 0, 0.25f}, {0.2f, 0, 0.45f}};
    player->MoveAlongPath(path);
    GameController::OnTapToShoot(); // play under way; the level's own path is replaced below
    player->MoveAlongPath(path);
    const float step = 3 * Time::fixedDeltaTime;
    std::vector<Vector3> positions;
    Vector3 last = player->transform()->position();
    for (int i = 0; i < 20 && PlayerController::IsMovementEnabled(); ++i) {
        player->FixedUpdate();
        Vector3 now = player->transform()->position();
        EXPECT_LE(Vector3::Distance(now, last), step + 1e-5f) << "step " << i;
        positions.push_back(now);
        last = now;
    }
    // Each path point is landed on exactly: no leftover travel is carried past it.
    for (size_t p = 1; p < path.size(); ++p) {
        bool landed = false;
        // Compared exactly: a tolerance would hide a player that only comes near the point.
        for (Vector3 at : positions)
            landed = landed || (at.x == path[p].x && at.y == path[p].y && at.z == path[p].z);
        EXPECT_TRUE(landed) << "point " << p;
    }
    EXPECT_FALSE(PlayerController::IsMovementEnabled()) << "the path has ended";
}

TEST_F(LevelFixture, StandingStillKeepsTheFacing)
{
    AddLevel({{}, {}});
    BuildGame();
    GameController::OnTapToShoot();
    player->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    Vector3 here = player->transform()->position();
    // Three equal points give no direction to turn to, and the 90 degree yaw set above would show
    // a fall back to a default facing.
    player->MoveAlongPath({here, here, here + Vector3(0, 0, 0)});
    player->FixedUpdate();
    EXPECT_LT(Quaternion::Angle(player->transform()->rotation(), Quaternion::Euler(0, 90, 0)), 1e-3f);
}

TEST_F(LevelFixture, OnlyALivingEnemyTouchingThePlayerKillsIt)
{
    struct Case
    {
        const char* name;
        bool tap;
        bool enemyDead;
        const char* tag;
        bool dies;
    };
    const Case CASES[] = {
        {"living enemy during play", true, false, "Enemy", true},
        {"dead enemy", true, true, "Enemy", false},
        {"untagged collider", true, false, "Untagged", false},
        {"living enemy on the menu", false, false, "Enemy", false},
    };
    for (const Case& c : CASES) {
        Restart();
        AddLevel({{.enemies = 1}});
        BuildGame();
        if (c.tap) GameController::OnTapToShoot();
        // The collider sits on a bone below the enemy's root, as on a ragdoll.
        GameObject* enemyObject = GameObject::Create("Enemy");
        auto* enemy = enemyObject->AddComponent<TestEnemy>();
        if (c.enemyDead) enemy->Die();
        GameObject* bone = GameObject::Create("Spine", enemyObject->transform());
        // The tag sits on the collider's own object while the enemy component is on its parent, so
        // the touch has to be judged from both.
        bone->tag = c.tag;
        auto* collider = bone->AddComponent<SphereCollider>();
        player->OnTriggerEnter(*collider);
        // isActive is judged only after a tap; the menu row rests on IsGameActive below staying
        // false.
        EXPECT_EQ(!player->isActive && c.tap, c.dies) << c.name;
        EXPECT_EQ(GameController::IsGameActive(), c.tap && !c.dies) << c.name;
        if (c.dies) EXPECT_EQ(GameController::LastLossCause(), LossCause::EnemyTouch) << c.name;
    }
}

} // namespace Lumora::Sudsfire::Testing
