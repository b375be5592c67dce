/*
 * Follows pooled projectiles from launch through flight and impact to their return, along with the
 * splashes they leave behind. Setup prepares one gun whose data owns both pools and starts play;
 * tests then fire through that gun or launch a bullet straight from its pool. Because bullets and
 * splashes are reused objects, outcomes are read from active flags, and hits are counted by a
 * small enemy class that owns the hit points. The stepped times are chosen from wall distances and
 * the lifetime constants, so changing a speed, a distance or a lifetime can move a check to the
 * wrong side of an event.
 */
#include "engine/content/Assets.h"
#include "game/hits/HitPoint.h"
#include "game/level/BaseEnemy.h"
#include "game/player/PlayerController.h"
#include "tests/game/shooting/ShootingFixture.h"

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

class ProjectileTest : public ShootingFixture
{
protected:
    void SetUp() override
    {
        // Must come first: it looks up the projectile layer that BulletTemplate puts on the
        // bullet, which is -1 until then.
        ShootingFixture::SetUp();
        data = MakeGun(BulletTemplate("Test Bullet"), Template("Test Splash"), 10.0f); // 20 m/s
        gun = SpawnGun(data);
        // The gun refuses to shoot unless a level is being played, so Fire depends on this.
        StartPlay();
    }
    /// The projectile most recently handed out.
    ProjectileBehaviour* Fire(Vector3 direction = Vector3::forward(), bool player = true)
    {
        // The active flags are copied out before the shot, because the shot changes the pooled
        // objects themselves and the list may grow. Fire then returns the first object that is
        // active now and was not before. With flags {true, false} and both active afterwards,
        // index 1 is returned; with {true} and a pool grown to two, index 1 counts as new because
        // it lies past the copied flags.
        const auto& before = data->BulletsPool()->PooledObjects();
        std::vector<bool> wasActive;
        for (const auto& o : before)
            wasActive.push_back(o->activeSelf());
        gun->Shoot(direction, player);
        const auto& after = data->BulletsPool()->PooledObjects();
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i]->activeSelf() && (i >= wasActive.size() || !wasActive[i]))
                return after[i]->GetComponent<ProjectileBehaviour>();
        // Nothing became active, which is what a refused shot looks like.
        return nullptr;
    }
    /// A projectile launched straight from the pool, whatever the state of play (the gun would refuse).
    ProjectileBehaviour* Launch(Vector3 direction, bool player)
    {
        GameObject* bullet = data->BulletsPool()->GetPooledObject(true);
        // The same point as the muzzle of the gun made in SetUp, which stands at the origin.
        bullet->transform()->SetPosition({0, 0, MUZZLE_Z});
        auto* projectile = bullet->GetComponent<ProjectileBehaviour>();
        projectile->Shoot(data, BulletData(1, nullptr), direction, data->BulletSpeed(), player);
        return projectile;
    }
    // Gives the first active splash in pool order, or null when none shows; with several showing,
    // the others go unseen.
    GameObject* ActiveSplash() const
    {
        for (const auto& o : data->BulletSplashPool()->PooledObjects())
            if (o->activeSelf()) return o.Get();
        return nullptr;
    }

    GunData* data = nullptr;
    GunBehaviour* gun = nullptr;
};

/// Counts the hits its hit points report.
class CountingEnemy : public BaseEnemy
{
public:
    int hits = 0;
    void Die() override { isDead = true; }
    void OnCombatStart() override {}
    void OnHitPointTriggered(Vector3, Vector3, const BulletData&) override { ++hits; }
};

TEST_F(ProjectileTest, AShotThatMeetsNothingIsBackInItsPoolAfterFiveSecondsWithoutASplash)
{
    ProjectileBehaviour* shot = Fire();
    ASSERT_NE(shot, nullptr);
    // Looks at both sides of the limit: still flying 0.1 s before LIFETIME, gone 0.1 s after it.
    StepSeconds(ProjectileBehaviour::LIFETIME - 0.1f);
    EXPECT_TRUE(shot->gameObject()->activeSelf());
    StepSeconds(0.2f);
    EXPECT_FALSE(shot->gameObject()->activeSelf());
    EXPECT_TRUE(shot->projectileRigidbody->isKinematic());
    EXPECT_EQ(ActiveSplash(), nullptr);
}

TEST_F(ProjectileTest, AShotAtAWallLeavesASplashTwoUnitsBackAndHandsNoHit)
{
    GameObject* wall = Box("Wall", {0, 0, 6}, {10, 10, 0.5f});
    // The wall carries a working hit point but stays on the Environment layer, so a count of 0
    // shows that the layer keeps the hit from being handed on.
    auto* spot = wall->AddComponent<HitPoint>();
    auto* enemy = GameObject::Create("Owner")->AddComponent<CountingEnemy>();
    spot->Init(enemy);
    ProjectileBehaviour* shot = Fire();
    // The near face is at z 5.75, about 0.27 s from the muzzle at 20 m/s, so the shot has landed
    // and its splash still shows.
    StepSeconds(0.5f);
    EXPECT_FALSE(shot->gameObject()->activeSelf());
    GameObject* splash = ActiveSplash();
    ASSERT_NE(splash, nullptr);
    // A returned bullet is only deactivated, so its transform still tells where the flight ended.
    Vector3 end = shot->transform()->position();
    EXPECT_NEAR(splash->transform()->position().z, end.z - ProjectileBehaviour::SPLASH_BACK_OFFSET, 1e-4f);
    EXPECT_LT(end.z, 6.0f);
    EXPECT_EQ(enemy->hits, 0);
    // Splashes go back after three seconds.
    StepSeconds(ProjectileBehaviour::SPLASH_LIFETIME);
    EXPECT_EQ(ActiveSplash(), nullptr);
}

TEST_F(ProjectileTest, ASecondSplashWhileTheFirstShowsGrowsTheSplashPool)
{
    Box("Wall", {0, 0, 3}, {10, 10, 0.5f});
    Fire();
    StepSeconds(0.3f);
    Fire();
    StepSeconds(0.3f);
    // Two objects, both active, mean the second impact found no free splash and the pool added
    // one.
    EXPECT_EQ(Count(data->BulletSplashPool()), 2);
    EXPECT_EQ(ActiveCount(data->BulletSplashPool()), 2);
}

TEST_F(ProjectileTest, ASplashTakenBackEarlyAndReusedIsNotEndedByItsOldTimer)
{
    Box("Wall", {0, 0, 3}, {10, 10, 0.5f});
    Fire();
    StepSeconds(0.3f);
    GameObject* splash = ActiveSplash();
    ASSERT_NE(splash, nullptr);
    data->ResetBullets();
    StepSeconds(1.0f);
    Fire();
    StepSeconds(0.3f);
    // The test says something only if the pool hands out the very same object again.
    ASSERT_EQ(ActiveSplash(), splash);
    // Impact comes about 0.12 s after each shot. The first splash's timer would end near 3.1 s;
    // the second splash starts near 1.4 s and runs to about 4.4 s. The checks fall at 3.6 s, where
    // it must still show, and at 4.6 s, where it must be gone.
    StepSeconds(ProjectileBehaviour::SPLASH_LIFETIME - 1.0f); // past the first splash's three seconds
    EXPECT_TRUE(splash->activeSelf());
    StepSeconds(1.0f);
    EXPECT_FALSE(splash->activeSelf());
}

TEST_F(ProjectileTest, PlayerShotsPassThroughThePlayerAndEnemyShotsKillItOnlyDuringPlay)
{
    // The avatar around the muzzle, as in the first-person rig.
    GameObject* avatar = GameObject::Create("Player");
    avatar->tag = PhysicsHelper::TAG_PLAYER;
    avatar->SetLayer(PhysicsHelper::LAYER_INTERACTABLE);
    avatar->AddComponent<CapsuleCollider>()->SetHeight(3.0f);
    avatar->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* player = avatar->AddComponent<PlayerController>();
    player->Init();
    player->isActive = true;
    Box("Wall", {0, 0, 8}, {10, 10, 0.5f});

    ProjectileBehaviour* own = Fire(Vector3::forward(), true);
    // At 20 m/s the shot is near z 4.3 now, beyond the avatar and short of the wall's face at
    // 7.75.
    StepSeconds(0.2f);
    EXPECT_TRUE(own->gameObject()->activeSelf());
    EXPECT_TRUE(player->isActive);
    StepSeconds(0.5f);
    EXPECT_FALSE(own->gameObject()->activeSelf());
    EXPECT_GT(own->transform()->position().z, 7.0f); // it ended on the wall

    struct Case
    {
        bool playing;
        bool dies;
    };
    // The menu case has to run first: the player must survive it to be there for the case that
    // kills it. Game activity is off after both, through LevelFailed in one and through the death
    // in the other.
    for (Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.playing ? "during play" : "on the menu");
        if (c.playing)
            StartPlay();
        else
            GameController::LevelFailed();
        ProjectileBehaviour* enemyShot = Launch(Vector3::forward(), false);
        StepSeconds(0.1f);
        // The avatar stops the shot in both cases, even when the hit does not kill.
        EXPECT_FALSE(enemyShot->gameObject()->activeSelf());
        EXPECT_LT(enemyShot->transform()->position().z, 1.5f);
        EXPECT_EQ(player->isActive, !c.dies);
        EXPECT_FALSE(GameController::IsGameActive());
    }
}

TEST_F(ProjectileTest, ARelaunchedProjectileIsNotDisabledByItsEarlierFlightsTimer)
{
    Box("Wall", {0, 0, 3}, {10, 10, 0.5f});
    ProjectileBehaviour* shot = Fire();
    StepSeconds(0.4f);
    ASSERT_FALSE(shot->gameObject()->activeSelf());
    // Same object, the other way, into open space.
    StepSeconds(1.0f);
    ProjectileBehaviour* again = Fire(Vector3::back());
    ASSERT_EQ(again, shot);
    // The first flight began 1.4 s before the second, so this check falls 5.9 s after the first
    // launch but only 4.5 s into the second flight. The later one falls at 5.1 s of the second
    // flight.
    StepSeconds(ProjectileBehaviour::LIFETIME - 0.5f); // past the first flight's five seconds
    EXPECT_TRUE(again->gameObject()->activeSelf());
    StepSeconds(0.6f);
    EXPECT_FALSE(again->gameObject()->activeSelf());
}

TEST_F(ProjectileTest, TwoQuickShotsFromOneMuzzleDoNotEndEachOther)
{
    ProjectileBehaviour* first = Fire();
    StepFrames(1);
    ProjectileBehaviour* second = Fire();
    // In 0.3 s the shots cover about 6 m of empty space, so only each other could have ended them.
    StepSeconds(0.3f);
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_TRUE(second->gameObject()->activeSelf());
    EXPECT_EQ(ActiveSplash(), nullptr);
}

TEST_F(ProjectileTest, AnInactiveHittableEndsTheShotWithASplashButIsNotTold)
{
    GameObject* spotObject = Box("Spent Spot", {0, 0, 4}, {1, 1, 1}, PhysicsHelper::LAYER_INTERACTABLE);
    auto* spot = spotObject->AddComponent<HitPoint>();
    auto* enemy = GameObject::Create("Owner")->AddComponent<CountingEnemy>();
    spot->Init(enemy);
    spot->isHittableObjectActive = false;
    ProjectileBehaviour* shot = Fire();
    StepSeconds(0.4f);
    EXPECT_FALSE(shot->gameObject()->activeSelf());
    EXPECT_NE(ActiveSplash(), nullptr);
    EXPECT_EQ(enemy->hits, 0);

    // The same spot, switched on, now reports the hit, so the earlier 0 came from the flag and not
    // from the layer or the aim.
    spot->isHittableObjectActive = true;
    Fire();
    StepSeconds(0.4f);
    EXPECT_EQ(enemy->hits, 1);
}

TEST_F(ProjectileTest, AFastProjectileDoesNotPassThroughAThinBox)
{
    // The game's own projectile at 80 m/s: 1.6 m per physics step against a 5 cm limb.
    GameObject* foamBall = Assets::GetPrefab("prefabs/projectiles/foam_ball");
    ASSERT_NE(foamBall, nullptr);
    GunData* fast = MakeGun(foamBall, Template("Fast Splash"), 40.0f);
    GunBehaviour* fastGun = SpawnGun(fast, {0, 5, 0});
    // From the muzzle at z 0.3, steps of 1.6 m land at 1.9, 3.5 and 5.1. The limb fills only 4.275
    // to 4.325, between two steps, so checking overlaps at the step positions alone could miss it.
    GameObject* limbObject = Box("Limb", {0, 5, 4.3f}, {0.6f, 0.6f, 0.05f}, PhysicsHelper::LAYER_ENEMY);
    auto* limb = limbObject->AddComponent<HitPoint>();
    auto* enemy = GameObject::Create("Owner")->AddComponent<CountingEnemy>();
    limb->Init(enemy);
    fastGun->Shoot(Vector3::forward(), true);
    StepSeconds(0.3f);
    EXPECT_EQ(enemy->hits, 1);
    // Far less than LIFETIME has passed, so the bullet is back because of the hit and not its
    // timer.
    EXPECT_EQ(ActiveCount(fast->BulletsPool()), 0);
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
