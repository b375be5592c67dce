/*
 * Plays hits, pushes, foam sticking, gun knock-outs, running and death through enemies spawned
 * from prefabs, and reads the state they end in. A test sets up its enemy in the callback given to
 * SpawnEnemy, strikes it, then steps frames or seconds before checking, because pushes, limb
 * weights and physics need time to run. A foamed part gets a stick object, and when that object
 * meets a wall the enemy is held in place, alive or dead. The runner tests add a player and start
 * play before combat begins. Loops that reuse a spot destroy their enemies between rounds, along
 * with guns that have come loose.
 */
#include "engine/animation/TwoBoneIKConstraint.h"
#include "engine/physics/Joint.h"
#include "engine/render/Renderer.h"
#include "game/level/LevelStage.h"
#include "game/player/PlayerController.h"
#include "tests/game/enemies/EnemyFixture.h"

#include "game/enemies/TargetBehaviour.h"

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

using Kind = BodyHitPoint::Type;

class CharacterEnemyTest : public EnemyFixture
{
};

TEST_F(CharacterEnemyTest, BodyHitsKillOnTheLastOfHitsToKillAndTheStageHearsOnce)
{
    // With three hits to kill, the loop lands two the enemy must survive, and the third outside
    // the loop is lethal.
    for (int hitsToKill : {1, 2, 3}) {
        SCOPED_TRACE(hitsToKill);
        CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5},
                                           [&](CharacterEnemy& e) { e.hitsToKill = hitsToKill; });
        ASSERT_NE(enemy, nullptr);
        int deaths = 0;
        enemy->OnEnemyDied.Add([&] { ++deaths; });
        for (int hit = 1; hit < hitsToKill; ++hit) {
            Hit(enemy, Kind::Spine);
            StepFrames(2);
            EXPECT_FALSE(enemy->IsDead()) << "after hit " << hit;
        }
        Hit(enemy, Kind::Spine);
        EXPECT_TRUE(enemy->IsDead());
        Hit(enemy, Kind::Spine); // a dead enemy ignores hits
        EXPECT_EQ(deaths, 1);
    }
}

TEST_F(CharacterEnemyTest, AHeadHitKillsAtFullHealthAndFoamsEvenWithFoamOnHitOff)
{
    CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5}, [](CharacterEnemy& e) {
        e.hitsToKill = 3;
        e.spawnFoamOnHit = false;
    });
    // One of the three hits is used up here, so the death after the head hit comes from the part
    // that was struck, not from the count.
    Hit(enemy, Kind::Spine);
    EXPECT_TRUE(ActiveFoams().empty()) << "a body hit with foam off leaves none";
    Hit(enemy, Kind::Head);
    EXPECT_TRUE(enemy->IsDead());
    ASSERT_EQ(ActiveFoams().size(), 1u);
    EXPECT_EQ(Part(enemy, Kind::Head)->FoamBehaviour(), ActiveFoams()[0]);
}

TEST_F(CharacterEnemyTest, DyingTwiceGreysTheBodyOnceWithOneScreamAndLeavesALimpRagdoll)
{
    CharacterEnemy* enemy = SpawnEnemy();
    int deaths = 0;
    enemy->OnEnemyDied.Add([&] { ++deaths; });
    auto* body = enemy->skinnedMeshRenderer.Get();
    ASSERT_NE(body, nullptr);

    // The second call comes in the same frame, before any animation or fade has run, so the first
    // call itself has to mark the enemy as dead.
    enemy->Die();
    enemy->Die();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(Screams(), 1);
    StepSeconds(0.35f);
    EXPECT_FLOAT_EQ(body->propertyBlock().GetFloat(CharacterEnemy::GRAYSCALE_ID), 1.0f) << "grey";
    EXPECT_FALSE(enemy->CharacterAnimator()->enabled()) << "the animation lets go";
    // A part that is not kinematic is moved by physics; while the animation holds the body the
    // parts are kinematic, as the living-enemy test checks.
    for (const auto& part : enemy->BodyParts())
        EXPECT_FALSE(part->ObjectRigidbody()->isKinematic()) << part->gameObject()->name;

    Vector3 hips = Part(enemy, Kind::Hips)->transform()->position();
    StepSeconds(1.0f);
    EXPECT_LT(Part(enemy, Kind::Hips)->transform()->position().y, hips.y - 0.3f) << "the body falls";
}

TEST_F(CharacterEnemyTest, ALivingEnemyIsAnimatedWithKinematicPartsAndIKOff)
{
    CharacterEnemy* enemy = SpawnEnemy();
    EXPECT_TRUE(enemy->CharacterAnimator()->enabled());
    ASSERT_EQ(enemy->BodyParts().size(), 11u);
    // The animation places these bodies, so gravity and contacts must not move them while the
    // enemy lives.
    for (const auto& part : enemy->BodyParts())
        EXPECT_TRUE(part->ObjectRigidbody()->isKinematic());
    for (auto* ik : {enemy->rightHandIKConstraint.Get(), enemy->leftHandIKConstraint.Get(),
                     enemy->rightLegIKConstraint.Get(), enemy->leftLegIKConstraint.Get()}) {
        ASSERT_NE(ik, nullptr);
        // At weight zero a constraint leaves the animated pose as it is; a limb hit is what raises
        // it.
        EXPECT_EQ(ik->weight, 0.0f);
    }
    EXPECT_EQ(enemy->health, enemy->HitsToKill());
}

TEST_F(CharacterEnemyTest, HitAnimationsFollowEachOtherInTurn)
{
    CharacterEnemy* enemy =
        SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5}, [](CharacterEnemy& e) { e.hitsToKill = 5; });
    // The starting index is read, not assumed. From 1, say, the four hits must play 1, 2, 0 and 1,
    // so the fourth also proves the wrap.
    const int start = enemy->hitAnimationIndex;
    for (int hit = 0; hit < 4; ++hit) {
        Hit(enemy, Kind::Hips);
        StepFrames(1);
        int expected = CharacterEnemy::ANIMATION_HIT_HASHES[(start + hit) % 3];
        EXPECT_EQ(enemy->CharacterAnimator()->GetCurrentAnimatorStateInfo(0).shortNameHash, expected)
            << "hit " << hit;
    }
}

TEST_F(CharacterEnemyTest, APushMovesFiveUnitsAlongTheGroundAndIgnoresHeight)
{
    struct Case
    {
        Vector3 direction;
        Vector3 moved;
    };
    // The height is dropped without scaling the rest back up: (0.6, 0.8, 0) moves 0.6 * 5 = 3 m
    // along x, not 5, and a shot straight down moves nothing.
    for (const Case& c :
         {Case{{0, -1, 0}, {0, 0, 0}}, Case{{0, 0, 1}, {0, 0, 5}}, Case{{0.6f, 0.8f, 0}, {3, 0, 0}}}) {
        CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5},
                                           [](CharacterEnemy& e) { e.hitsToKill = 3; });
        Vector3 before = enemy->transform()->position();
        Hit(enemy, Kind::Spine, c.direction);
        // Longer than the push, which takes 5 / 12.5 = 0.4 s.
        StepSeconds(0.5f);
        Vector3 moved = enemy->transform()->position() - before;
        EXPECT_NEAR((moved - c.moved).magnitude(), 0, 1e-3f)
            << "direction " << c.direction.x << " " << c.direction.y << " " << c.direction.z;
        Object::DestroyImmediate(enemy->gameObject());
    }
}

TEST_F(CharacterEnemyTest, APushStopsAtAWallWithOrWithoutFoamToStickThere)
{
    // The wall's face stands 2 m behind the enemy, well inside the 5 m push.
    for (bool foam : {false, true}) {
        CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5}, [&](CharacterEnemy& e) {
            e.hitsToKill = 3;
            e.spawnFoamOnHit = foam;
        });
        GameObject* floor = Box("Floor", {0, -0.5f, 5}, {8, 1, 12}, PhysicsHelper::LAYER_FLOOR);
        GameObject* wall = Box("Wall", {0, 1.5f, 7.1f}, {4, 3, 0.2f});
        StepFrames(1);
        Hit(enemy, Kind::Spine, {0, 0, 1});
        StepSeconds(0.6f);
        const float z = enemy->transform()->position().z;
        // The wall's near face is at 7.1 - 0.1 = 7.0, and the enemy's origin has to stay one probe
        // radius short of it.
        EXPECT_LT(z, 7.0f - CharacterEnemy::PUSH_PROBE_RADIUS + 1e-3f) << "not through the wall; foam " << foam;
        EXPECT_GT(z, 6.3f) << "up to the wall (a stick stops the push a little short); foam " << foam;
        // Without foam the enemy is stopped by the wall but stays unstuck; foam is what glues it.
        EXPECT_EQ(enemy->isCharacterSticked, foam);
        for (GameObject* o : {enemy->gameObject(), floor, wall})
            Object::DestroyImmediate(o);
    }
}

TEST_F(CharacterEnemyTest, ADeadEnemyComesToRestAndSleeps)
{
    // Lying at the foot of the wall, or glued to it by its foam: either way the body settles and stops
    // costing physics work.
    for (bool foam : {false, true}) {
        CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5}, [&](CharacterEnemy& e) {
            e.hitsToKill = 1;
            e.spawnFoamOnHit = foam;
        });
        GameObject* floor = Box("Floor", {0, -0.5f, 5}, {8, 1, 12}, PhysicsHelper::LAYER_FLOOR);
        GameObject* wall = Box("Wall", {0, 1.5f, 7.1f}, {4, 3, 0.2f});
        StepFrames(1);
        Hit(enemy, Kind::Spine, {0, 0, 1});
        ASSERT_TRUE(enemy->IsDead());
        StepSeconds(6.0f);
        for (Kind kind : {Kind::Hips, Kind::Spine, Kind::Head, Kind::LeftForeArm, Kind::RightLeg}) {
            Rigidbody* body = Part(enemy, kind)->ObjectRigidbody();
            ASSERT_NE(body, nullptr);
            EXPECT_TRUE(body->IsSleeping()) << "part " << static_cast<int>(kind) << ", foam " << foam;
        }
        for (GameObject* o : {enemy->gameObject(), floor, wall})
            Object::DestroyImmediate(o);
    }
}

TEST_F(CharacterEnemyTest, ANewPushReplacesTheRunningOneSoAStuckEnemyStops)
{
    // Four hits to kill leaves the enemy alive after both, so it is a push that moves it and not a
    // ragdoll.
    CharacterEnemy* enemy =
        SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5}, [](CharacterEnemy& e) { e.hitsToKill = 4; });
    Hit(enemy, Kind::RightLeg, {0, 0, 1});
    StepFrames(6); // part of the way
    Vector3 mid = enemy->transform()->position();
    // The second push runs along x, across the first along z, so the two can be told apart in the
    // position.
    Hit(enemy, Kind::Spine, {1, 0, 0});
    StepFrames(3);
    // The leg's foam meets a wall: the enemy stops where it is, whichever push was under way.
    StickBehaviour* stick = Part(enemy, Kind::RightLeg)->StickBehaviour();
    ASSERT_NE(stick, nullptr);
    GameObject* wall = Box("Wall", {5, 1, 5}, {0.2f, 2, 2});
    // Calling the trigger by hand makes the moment of sticking exact; the wall itself stands well
    // off to the side, and its collider is what counts.
    stick->OnTriggerEnter(*wall->GetComponent<Collider>());
    Vector3 stopped = enemy->transform()->position();
    EXPECT_GT(stopped.x, mid.x) << "the second push had begun";
    StepSeconds(0.6f);
    // If the first push were still running beside the second, stopping the newest would leave the
    // older one moving the enemy.
    EXPECT_NEAR((enemy->transform()->position() - stopped).magnitude(), 0, 1e-4f) << "no older push drags it";
}

TEST_F(CharacterEnemyTest, LimbHitsThrowTheirLimbAndOnlyTheLeftArmKnocksTheGunOut)
{
    struct Case
    {
        Kind kind;
        // A pointer to member, so one loop can read a different constraint of the enemy for each
        // case.
        Ref<TwoBoneIKConstraint> CharacterEnemy::*ik;
        bool dropsGun;
    };
    const Case cases[] = {
        {Kind::LeftArm, &CharacterEnemy::leftHandIKConstraint, true},
        {Kind::LeftForeArm, &CharacterEnemy::leftHandIKConstraint, true},
        {Kind::RightArm, &CharacterEnemy::rightHandIKConstraint, false},
        {Kind::RightForeArm, &CharacterEnemy::rightHandIKConstraint, false},
        {Kind::LeftUpLeg, &CharacterEnemy::leftLegIKConstraint, false},
        {Kind::RightLeg, &CharacterEnemy::rightLegIKConstraint, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        CharacterEnemy* enemy =
            SpawnEnemy("prefabs/enemies/enemy_armed", {0, 0, 5}, [](CharacterEnemy& e) { e.hitsToKill = 3; });
        ASSERT_NE(enemy->gunBehaviour.Get(), nullptr);
        EXPECT_FALSE(enemy->isGunKnockedOut);
        Transform* gun = enemy->gunBehaviour->transform();
        Hit(enemy, c.kind);
        StepSeconds(0.5f);
        EXPECT_NEAR((enemy->*(c.ik))->weight, 1.0f, 1e-3f) << "the limb is thrown";
        EXPECT_EQ(enemy->isGunKnockedOut, c.dropsGun);
        EXPECT_EQ(gun->parent() == nullptr, c.dropsGun);
        Object::DestroyImmediate(enemy->gameObject());
        // The dropped gun no longer goes with its enemy, so it is destroyed by itself. A held gun
        // went with the line above, and its pointer must not be touched.
        if (c.dropsGun) Object::DestroyImmediate(gun->gameObject());
    }
}

TEST_F(CharacterEnemyTest, HipsSpineAndLethalHitsThrowNoLimb)
{
    CharacterEnemy* enemy =
        SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5}, [](CharacterEnemy& e) { e.hitsToKill = 2; });
    // The hips hit is survived and has no limb to throw. The leg hit would throw the leg if the
    // enemy lived, but it kills.
    Hit(enemy, Kind::Hips);
    Hit(enemy, Kind::LeftLeg); // lethal
    StepSeconds(0.5f);
    for (auto* ik : {enemy->rightHandIKConstraint.Get(), enemy->leftHandIKConstraint.Get(),
                     enemy->rightLegIKConstraint.Get(), enemy->leftLegIKConstraint.Get()})
        EXPECT_EQ(ik->weight, 0.0f);
}

TEST_F(CharacterEnemyTest, TheTwoPartsOfALimbShareOneBlobThatGrows)
{
    CharacterEnemy* enemy =
        SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5}, [](CharacterEnemy& e) { e.hitsToKill = 4; });
    Hit(enemy, Kind::LeftUpLeg);
    ASSERT_EQ(ActiveFoams().size(), 1u);
    FoamBehaviour* blob = ActiveFoams()[0];
    // The target size is compared, not the current scale, so no frames need to pass for the blob
    // to grow.
    float size = blob->foamCases[0].targetScale.x;
    EXPECT_EQ(Part(enemy, Kind::LeftLeg)->FoamBehaviour(), blob);
    EXPECT_EQ(Part(enemy, Kind::LeftLeg)->StickBehaviour(), Part(enemy, Kind::LeftUpLeg)->StickBehaviour());
    Hit(enemy, Kind::LeftLeg);
    EXPECT_EQ(ActiveFoams().size(), 1u);
    // A second hit on the same limb makes the blob 1.2 times as large: 0.5 would become 0.6.
    EXPECT_NEAR(blob->foamCases[0].targetScale.x, size * 1.2f, 1e-4f);
    EXPECT_EQ(blob->transform()->parent(), Part(enemy, Kind::LeftLeg)->transform()) << "on the lower bone";
}

TEST_F(CharacterEnemyTest, AStuckEnemyIsNeitherPushedNorFlungAndAPushInFlightStops)
{
    CharacterEnemy* enemy =
        SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5}, [](CharacterEnemy& e) { e.hitsToKill = 3; });
    Hit(enemy, Kind::RightForeArm, {0, 0, 1});
    StepFrames(3);
    StickBehaviour* stick = Part(enemy, Kind::RightForeArm)->StickBehaviour();
    ASSERT_NE(stick, nullptr);
    GameObject* wall = Box("Wall", {5, 1, 5}, {0.2f, 2, 2});
    stick->OnTriggerEnter(*wall->GetComponent<Collider>());
    EXPECT_TRUE(enemy->isCharacterSticked);
    EXPECT_TRUE(Part(enemy, Kind::RightForeArm)->IsSticked());
    EXPECT_TRUE(Part(enemy, Kind::RightArm)->IsSticked()) << "the partner sticks with it";

    Vector3 stopped = enemy->transform()->position();
    StepSeconds(0.5f);
    EXPECT_NEAR((enemy->transform()->position() - stopped).magnitude(), 0, 1e-4f) << "push killed";
    // Hit again after sticking: the enemy is still alive, so it is the stuck state that must
    // refuse the push.
    Hit(enemy, Kind::Spine, {0, 0, 1});
    StepSeconds(0.5f);
    EXPECT_NEAR((enemy->transform()->position() - stopped).magnitude(), 0, 1e-4f) << "not pushed";

    Rigidbody* hips = Part(enemy, Kind::Hips)->ObjectRigidbody();
    // The third of three hits kills, so the ragdoll starts here, with the shot along +z.
    Hit(enemy, Kind::Head, {0, 0, 1});
    StepFrames(1, Time::fixedDeltaTime);
    StepFrames(1, Time::fixedDeltaTime);
    // The next test wants more than 1 m/s along z from an enemy that is not stuck.
    EXPECT_LT(std::abs(hips->velocity().z), 1.0f) << "no fling along the shot";
}

TEST_F(CharacterEnemyTest, ALethalShotFlingsTheRagdollAlongTheShot)
{
    CharacterEnemy* enemy = SpawnEnemy();
    Rigidbody* hips = Part(enemy, Kind::Hips)->ObjectRigidbody();
    Hit(enemy, Kind::Spine, {0, 0, 1});
    StepFrames(3, Time::fixedDeltaTime);
    EXPECT_GT(hips->velocity().z, 1.0f);
}

TEST_F(CharacterEnemyTest, AKillDuringAPushLandsAboutAsFarAsAKillFromStanding)
{
    // How far the hips travel from the killing shot until the body rests on the floor. The push of the
    // first hit moves the kinematic body at 12.5 m/s; none of that may carry into the ragdoll.
    GameObject* floor = Box("Floor", {0, -0.5f, 20}, {20, 1, 80}, PhysicsHelper::LAYER_FLOOR);
    // Returns how far the hips travel along z. A negative pushedFor means no first hit and a kill
    // from standing; zero means the second hit follows the first with no time between.
    auto fling = [&](float pushedFor) {
        CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 0},
                                           [&](CharacterEnemy& e) { e.hitsToKill = pushedFor < 0 ? 1 : 2; });
        StepFrames(2);
        if (pushedFor >= 0) {
            Hit(enemy, Kind::Spine, {0, 0, 1});
            StepSeconds(pushedFor);
        }
        Transform* hips = Part(enemy, Kind::Hips)->transform();
        // Taken just before the killing shot, so the way covered by the push itself does not
        // count.
        float atKill = hips->position().z;
        Hit(enemy, Kind::Spine, {0, 0, 1});
        StepSeconds(4.0f);
        float travelled = hips->position().z - atKill;
        Object::DestroyImmediate(enemy->gameObject());
        return travelled;
    };
    const float standing = fling(-1);
    ASSERT_GT(standing, 1.0f) << "a kill flings the body along the shot";
    // The push lasts about 0.4 s, so these kill at its start, on the way and just before its end.
    for (float pushedFor : {0.0f, 0.1f, 0.25f, 0.38f}) {
        float travelled = fling(pushedFor);
        // The bounds follow the standing kill: if that carried the body 2 m, these must land
        // between 1.2 and 3.2 m.
        EXPECT_GT(travelled, standing * 0.6f) << "killed " << pushedFor << " s into a push";
        EXPECT_LT(travelled, standing * 1.6f) << "killed " << pushedFor << " s into a push";
    }
    Object::DestroyImmediate(floor);
}

TEST_F(CharacterEnemyTest, TheFoamOfAPushedEnemyKeepsToItsPartAliveAndDead)
{
    // The first hit foams a part and pushes the enemy at 12.5 m/s; the second kills it in mid-push. The
    // forearm shares its blob with the upper arm.
    GameObject* floor = Box("Floor", {0, -0.5f, 10}, {20, 1, 40}, PhysicsHelper::LAYER_FLOOR);
    for (Kind kind : {Kind::Spine, Kind::LeftForeArm}) {
        SCOPED_TRACE(static_cast<int>(kind));
        CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 0}, [](CharacterEnemy& e) {
            e.hitsToKill = 2;
            // With the rig off a hit does not throw the forearm, so what is measured is the push.
            e.useRig = false;
        });
        StepFrames(1);
        BodyHitPoint* part = Part(enemy, kind);
        Hit(enemy, kind, {0, 0, 1});
        Transform* blob = part->StickBehaviour()->transform();
        auto offPart = [&] { return (blob->position() - part->transform()->position()).magnitude(); };
        float farthest = 0;
        for (int step = 0; step < 8; ++step) {
            StepFrames(1, Time::fixedDeltaTime);
            // Keeps the largest gap over the steps: a blob that trails its part would show in
            // mid-push and might have caught up by the end.
            farthest = std::max(farthest, offPart());
        }
        EXPECT_LT(farthest, 0.3f) << "the blob rides the pushed part";
        Hit(enemy, Kind::Spine, {0, 0, 1});
        StepSeconds(3.0f);
        EXPECT_LT(offPart(), 0.05f) << "the dead body keeps its blob on its part";
        Object::DestroyImmediate(enemy->gameObject());
    }
    Object::DestroyImmediate(floor);
}

TEST_F(CharacterEnemyTest, StickingNeedsTheEnvironmentAndHappensOnce)
{
    CharacterEnemy* enemy =
        SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5}, [](CharacterEnemy& e) { e.hitsToKill = 3; });
    Hit(enemy, Kind::LeftForeArm);
    StickBehaviour* stick = Part(enemy, Kind::LeftForeArm)->StickBehaviour();
    ASSERT_NE(stick, nullptr);
    EXPECT_FALSE(stick->ObjectRigidbody()->isKinematic()) << "loose until it meets a wall";
    int sticks = 0;
    stick->OnObjectSticked.Add([&] { ++sticks; });

    GameObject* floor = Box("Floor", {0, -0.5f, 5}, {4, 1, 4}, PhysicsHelper::LAYER_FLOOR);
    GameObject* prop = Box("Prop", {2, 0.5f, 5}, {1, 1, 1}, PhysicsHelper::LAYER_DEFAULT);
    GameObject* other = Box("Other Enemy", {-2, 0.5f, 5}, {1, 1, 1}, PhysicsHelper::LAYER_ENEMY);
    // None of these three layers may stick: the floor, the default layer and other enemies.
    for (GameObject* g : {floor, prop, other})
        stick->OnTriggerEnter(*g->GetComponent<Collider>());
    EXPECT_FALSE(stick->IsSticked());
    EXPECT_EQ(ActiveCount(LevelController::foamSplashPool), 0);

    GameObject* wall = Box("Wall", {-3, 1, 5}, {0.2f, 2, 2});
    stick->OnTriggerEnter(*wall->GetComponent<Collider>());
    // The second contact must change nothing, so the count and the splash stay at one.
    stick->OnTriggerEnter(*wall->GetComponent<Collider>());
    EXPECT_TRUE(stick->IsSticked());
    EXPECT_EQ(sticks, 1);
    EXPECT_EQ(ActiveCount(LevelController::foamSplashPool), 1);
    // Kinematic holds the foam where it met the wall, and with its collider off it meets nothing
    // more.
    EXPECT_TRUE(stick->ObjectRigidbody()->isKinematic());
    EXPECT_FALSE(stick->objectCollider->enabled());
}

TEST_F(CharacterEnemyTest, AReusedBlobGetsAFreshStickObjectForItsNewPart)
{
    CharacterEnemy* first =
        SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5}, [](CharacterEnemy& e) { e.hitsToKill = 3; });
    Hit(first, Kind::RightLeg);
    FoamBehaviour* blob = ActiveFoams().at(0);
    // A Ref turns null when its object is destroyed, which lets the check below ask about an
    // object that may be gone.
    Ref<StickBehaviour> old(Part(first, Kind::RightLeg)->StickBehaviour());
    // Puts the blob back by hand: it is detached before the frame in which its first enemy is
    // destroyed, or it would go with that enemy, then switched off so the pool can hand it out.
    Object::Destroy(first->gameObject());
    blob->transform()->SetParent(nullptr, true);
    blob->gameObject()->SetActive(false); // back in the pool
    StepFrames(1);

    CharacterEnemy* second =
        SpawnEnemy("prefabs/enemies/enemy_standing", {3, 0, 5}, [](CharacterEnemy& e) { e.hitsToKill = 3; });
    Hit(second, Kind::RightLeg);
    ASSERT_EQ(ActiveFoams().at(0), blob) << "the pool hands the same blob out again";
    StickBehaviour* fresh = Part(second, Kind::RightLeg)->StickBehaviour();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(old.Get(), nullptr) << "the earlier part's stick object is gone";
    EXPECT_EQ(fresh->characterEnemy.Get(), second);
    // Two colliders after two uses: a reuse must not leave extra ones on the blob.
    EXPECT_EQ(blob->gameObject()->GetComponents<SphereCollider>().size(), 2u);
    EXPECT_EQ(Part(second, Kind::RightLeg)->gameObject()->GetComponent<FixedJoint>()->connectedBody(),
              fresh->ObjectRigidbody());
}

TEST_F(CharacterEnemyTest, AFoamedLimbBesideAWallGluesToItAndHoldsTheRagdoll)
{
    // The enemy faces +z; its left forearm is 0.19 m to its left (-x), the wall's face 0.36 m.
    CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5}, [](CharacterEnemy& e) {
        // Three hits to kill lets the enemy live through this one, and without the move the wall
        // is met by the foam and not by a push.
        e.hitsToKill = 3;
        e.moveOnHit = false;
        e.useRig = false; // the arm stays where the animation holds it
    });
    Box("Floor", {0, -0.5f, 5}, {6, 1, 6}, PhysicsHelper::LAYER_FLOOR);
    Box("Wall", {-0.46f, 1.5f, 5}, {0.2f, 3, 3});
    StepFrames(1);
    BodyHitPoint* forearm = Part(enemy, Kind::LeftForeArm);
    // The shot goes along -x, toward the wall, and meets the forearm at its own position, so the
    // foam forms there. It has about 0.36 - 0.19 = 0.17 m to cover.
    forearm->OnObjectHitted({-1, 0, 0}, forearm->transform()->position(), BulletData{});
    StepSeconds(0.3f);
    ASSERT_TRUE(forearm->IsSticked()) << "the foam met the wall";
    EXPECT_TRUE(enemy->isCharacterSticked);
    EXPECT_EQ(ActiveCount(LevelController::foamSplashPool), 1);

    Transform* foam = forearm->StickBehaviour()->transform();
    Vector3 glued = foam->position();
    // The gap between arm and foam at the moment of sticking; after the death the arm must still
    // be this far from the foam.
    float reach = (forearm->transform()->position() - glued).magnitude();
    Vector3 hips = Part(enemy, Kind::Hips)->transform()->position();
    Hit(enemy, Kind::Head, {0, 0, 1});
    StepSeconds(2.0f);
    EXPECT_TRUE(enemy->IsDead());
    EXPECT_LT((foam->position() - glued).magnitude(), 0.01f) << "the foam stays on the wall";
    EXPECT_NEAR((forearm->transform()->position() - glued).magnitude(), reach, 0.05f) << "the joint holds";
    EXPECT_NE(forearm->gameObject()->GetComponent<FixedJoint>(), nullptr);
    Vector3 hipsNow = Part(enemy, Kind::Hips)->transform()->position();
    // The hips must move, or the body is frozen, yet stay within a metre of the foam, or the joint
    // has let go.
    EXPECT_GT((hipsNow - hips).magnitude(), 0.1f) << "the rest of the body hangs and sags";
    EXPECT_LT((hipsNow - glued).magnitude(), 1.0f) << "held by the arm, not fallen away";
}

TEST_F(CharacterEnemyTest, AStageCountsItsShotEnemiesAndOneKilledBeforeArrivalAtOnce)
{
    GameObject* stageObject = Prefab::Spawn("prefabs/stages/office_hall");
    ASSERT_NE(stageObject, nullptr);
    auto* stage = stageObject->GetComponent<LevelStage>();
    ASSERT_EQ(stage->Enemies().size(), 3u);
    auto* early = dynamic_cast<CharacterEnemy*>(stage->Enemies()[0].Get());
    ASSERT_NE(early, nullptr);
    Hit(early, Kind::Head); // dead before the player arrives
    // Arriving is what counts the enemy killed earlier: one of three before the loop starts.
    stage->OnStageReached();
    EXPECT_EQ(stage->enemiesDiedAmount, 1);
    for (size_t i = 1; i < stage->Enemies().size(); ++i) {
        auto* enemy = dynamic_cast<CharacterEnemy*>(stage->Enemies()[i].Get());
        Hit(enemy, Kind::Head);
        Hit(enemy, Kind::Head); // once dead, a hit changes nothing
        // The total runs 2, then 3. The repeated head hit comes before the check, so counting a
        // dead enemy twice would show.
        EXPECT_EQ(stage->enemiesDiedAmount, static_cast<int>(i) + 1);
    }
}

TEST_F(CharacterEnemyTest, AGunDroppedWithoutAHitFliesAwayFromItsEnemy)
{
    // Far from the origin, so a push from (0, 0, 0) would send the gun the other way.
    CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_armed", {-20, 0, -20});
    StepFrames(1);
    Transform* gun = enemy->gunBehaviour->transform();
    // The way out is from the enemy to its gun, the direction a push without a shot has to take.
    Vector3 away = (gun->position() - enemy->transform()->position()).normalized();
    enemy->Die(); // a shock wave, say: no body part was hit
    StepFrames(1, Time::fixedDeltaTime);
    Vector3 velocity = gun->GetComponent<Rigidbody>()->velocity();
    // The direction of a gun that barely moves would mean nothing, so its speed is checked first.
    ASSERT_GT(velocity.magnitude(), 0.1f);
    EXPECT_GT(Vector3::Dot(velocity.normalized(), away), 0.7f);
}

TEST_F(CharacterEnemyTest, AKnockedOutGunTumblesAwayAtAFewMetresASecondAndRestsOnTheFloor)
{
    // Knocked out by an arm hit, by the killing hit, or both (the second knock pushes it again where it
    // lies).
    struct Case
    {
        std::vector<Kind> hits;
        int hitsToKill;
    };
    const Case cases[] = {{{Kind::LeftForeArm}, 3}, {{Kind::Head}, 1}, {{Kind::LeftArm, Kind::Spine}, 2}};
    GameObject* floor = Box("Floor", {0, -0.5f, 5}, {20, 1, 20}, PhysicsHelper::LAYER_FLOOR);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.hits[0]));
        CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_armed", {0, 0, 5}, [&](CharacterEnemy& e) {
            e.hitsToKill = c.hitsToKill;
            e.moveOnHit = false;
        });
        StepFrames(1);
        Rigidbody* gun = enemy->gunBehaviour->GetComponent<Rigidbody>();
        const Vector3 held = gun->transform()->position();
        float fastest = 0;
        for (Kind kind : c.hits) {
            Hit(enemy, kind, {0, 0, 1});
            // The top speed comes in the first steps after a knock, before the floor slows the
            // gun, so it is gathered step by step.
            for (int step = 0; step < 3; ++step) {
                StepFrames(1, Time::fixedDeltaTime);
                fastest = std::max(fastest, gun->velocity().magnitude());
            }
            StepSeconds(1.0f); // on the floor before the next knock
        }
        ASSERT_TRUE(enemy->isGunKnockedOut);
        EXPECT_GT(fastest, 1.0f) << "it is knocked, not dropped";
        EXPECT_LT(fastest, 6.0f) << "a knock, not a shot";
        StepSeconds(5.0f);
        Vector3 rest = gun->transform()->position();
        EXPECT_TRUE(gun->gameObject()->activeSelf());
        EXPECT_LT(gun->velocity().magnitude(), 0.05f) << "it comes to rest";
        EXPECT_NEAR(rest.y, 0.0f, 0.3f) << "on the floor";
        Vector3 along = rest - held;
        // The fall from hand to floor is left out, so this is the distance along the ground.
        along.y = 0;
        EXPECT_LT(along.magnitude(), 3.0f) << "a metre or two from where it was held";
        // The gun has left its enemy's hierarchy and needs its own removal.
        Object::DestroyImmediate(gun->gameObject());
        Object::DestroyImmediate(enemy->gameObject());
    }
    Object::DestroyImmediate(floor);
}

TEST_F(CharacterEnemyTest, AGunKnockedOffTheEdgeOfTheLevelIsPutAwayInsteadOfFallingForEver)
{
    // The enemy stands at the left edge of a roof, its gun hand (0.25 m to its left) held out over the drop.
    GameObject* roof = Box("Roof", {3, -0.5f, 5}, {6.3f, 1, 10}, PhysicsHelper::LAYER_FLOOR);
    auto knockOut = [&] {
        CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_armed", {0, 0, 5});
        StepFrames(1);
        // The roof begins at x = 3 - 3.15 = -0.15, so a gun at -0.25 hangs 0.1 m past its edge.
        EXPECT_LT(enemy->gunBehaviour->transform()->position().x, -0.2f) << "held out over the drop";
        Hit(enemy, Kind::Head, {0, 0, 1});
        return enemy;
    };
    CharacterEnemy* enemy = knockOut();
    GameObject* gun = enemy->gunBehaviour->gameObject();
    float lowest = gun->transform()->position().y;
    // Stops when the gun is put away; the cap of 600 steps makes a gun that falls for ever fail
    // the checks instead of hanging the test.
    for (int i = 0; i < 600 && gun->activeSelf(); ++i) {
        StepFrames(1, Time::fixedDeltaTime);
        lowest = std::min(lowest, gun->transform()->position().y);
    }
    EXPECT_LT(lowest, -CharacterEnemy::GUN_LOST_DEPTH) << "it went over the edge";
    EXPECT_FALSE(gun->activeSelf()) << "put away once below the roof with nothing under it";
    // Bounds the lateness too: the gun may fall less than 4 m past the lost depth before it is put
    // away.
    EXPECT_GT(lowest, -CharacterEnemy::GUN_LOST_DEPTH - 4.0f) << "soon after it fell out of sight";
    Object::DestroyImmediate(enemy->gameObject());

    // With a yard below the edge (a lower floor of the stage) it lands there and stays.
    Box("Yard", {-3, -6.5f, 5}, {6, 1, 10}, PhysicsHelper::LAYER_FLOOR);
    // The yard's top is at -6.5 + 0.5 = -6 and it reaches x = 0, so it lies under the edge and the
    // gun.
    gun = knockOut()->gunBehaviour->gameObject();
    StepSeconds(6.0f);
    EXPECT_TRUE(gun->activeSelf()) << "it landed in the yard";
    EXPECT_NEAR(gun->transform()->position().y, -6.0f, 0.3f);
    Object::DestroyImmediate(roof);
}

// Adds a live player at the origin for runners to reach. isActive turning false is how the tests
// see that the player was killed.
class RunningEnemyTest : public EnemyFixture
{
protected:
    void SetUp() override
    {
        EnemyFixture::SetUp();
        GameObject* go = GameObject::Create("Player");
        // A kinematic body does not fall, so the player stays where the test puts it.
        go->AddComponent<Rigidbody>()->SetIsKinematic(true);
        player = go->AddComponent<PlayerController>();
        player->Init();
        StartPlay();
        player->isActive = true;
    }
    PlayerController* player = nullptr;
};

TEST_F(RunningEnemyTest, ARunnerKillsThePlayerOnlyOnceItHasReachedThem)
{
    struct Case
    {
        float distance;
        bool kills;
    };
    // Far off it is a few pixels tall: only close up, filling the view, has it reached the player.
    for (const Case& c : {Case{7.99f, false}, Case{2.0f, false}, Case{1.5f, false}, Case{1.49f, true}}) {
        // The cases share one player, so the one that kills comes last. It also fixes the limit:
        // at 1.5 m the player still lives, at 1.49 m not.
        SCOPED_TRACE(c.distance);
        CharacterEnemy* enemy =
            SpawnEnemy("prefabs/enemies/enemy_running", {0, 0, 20}, [](CharacterEnemy& e) {
                e.runningSpeed = 0; // stays where it is put
            });
        enemy->OnCombatStart();
        enemy->transform()->SetPosition({0, 0, c.distance});
        StepFrames(1, Time::fixedDeltaTime);
        EXPECT_EQ(!player->isActive, c.kills);
        Object::DestroyImmediate(enemy->gameObject());
    }
}

TEST_F(RunningEnemyTest, ARunnerClosesInAlongTheGroundAndFacesThePlayer)
{
    player->transform()->SetPosition({0, 1, 0}); // higher: the runner stays on its own height
    CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_running", {0, 0, 20});
    EXPECT_EQ(enemy->transform()->position().z, 20.0f) << "nothing before combat";
    enemy->OnCombatStart();
    EXPECT_TRUE(enemy->CharacterAnimator()->GetBool(CharacterEnemy::ANIMATION_RUN_HASH));
    StepSeconds(1.0f);
    Vector3 p = enemy->transform()->position();
    // One second at full speed from 20 m; the player's height of 1 m must not shorten the way
    // along the ground.
    EXPECT_NEAR(p.z, 20.0f - enemy->RunningSpeed(), 0.1f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    EXPECT_LT(enemy->transform()->forward().z, -0.99f);
    EXPECT_TRUE(player->isActive);
    // More than enough time: at 4 m/s, say, 16 m are left and this allows 20.
    StepSeconds(20.0f / enemy->RunningSpeed());
    EXPECT_FALSE(player->isActive) << "it reached the player";
    EXPECT_FALSE(GameController::IsGameActive()) << "the level failed";
    EXPECT_EQ(GameController::LastLossCause(), LossCause::Runner) << "the game-over page says so";
}

TEST_F(RunningEnemyTest, AnEnemyDeadBeforeItsStageDoesNotRun)
{
    CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_running", {0, 0, 9});
    enemy->Die();
    // The call comes after the death, so the dead enemy has to refuse combat itself; otherwise it
    // would run from 9 m toward the player.
    enemy->OnCombatStart();
    EXPECT_FALSE(enemy->isCombatActive);
    Vector3 p = enemy->transform()->position();
    StepSeconds(1.0f);
    EXPECT_NEAR(enemy->transform()->position().z, p.z, 0.5f);
    EXPECT_TRUE(player->isActive);
}

TEST_F(CharacterEnemyTest, ATargetShownAtCombatStartGoesAtOnceWhenTheEnemyIsTapped)
{
    CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 5}, [](CharacterEnemy& e) {
        e.enableTarget = true;
        e.showHandClickingTarget = true;
    });
    ASSERT_NE(enemy, nullptr);
    StepFrames(1);
    enemy->OnCombatStart();
    ASSERT_TRUE(enemy->activeTargetBehaviour) << "a target marker on the enemy";
    // Kept here because the tap clears activeTargetBehaviour, and the marker object is checked
    // after that.
    Engine::GameObject* marker = enemy->activeTargetBehaviour->gameObject();
    EXPECT_TRUE(marker->activeInHierarchy());
    EXPECT_TRUE(LevelController::IsTutorialHandActive());

    // The tap's cast meets a body part: the marker and the hand go before any projectile lands.
    ShootingController* controller = MakeController(MakeGun());
    StepFrames(2);
    ShootingController::SetShootingState(true);
    Engine::Vector3 chest = Part(enemy, BodyHitPoint::Type::Spine)->transform()->position();
    Engine::Vector3 screen = camera->WorldToScreenPoint(chest);
    controller->OnTap({screen.x, screen.y});
    // No frame is stepped after the tap: the marker and the hand have to go inside OnTap itself.
    EXPECT_FALSE(enemy->activeTargetBehaviour);
    EXPECT_FALSE(marker->activeInHierarchy()) << "gone at once, not faded";
    EXPECT_FALSE(LevelController::IsTutorialHandActive());
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
