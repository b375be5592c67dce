/*
 * Flies projectiles at colliders placed in their path and checks where each flight ends, who is
 * told of the hit, and when shots and splashes return to their pools. A shot starts either through
 * the gun, which fires only during play, or straight from the bullets pool. Time is then stepped
 * by hand, so an expected outcome follows from speed, distance and elapsed time. Hits are observed
 * through small receivers that count or record them. The later tests place two surfaces within one
 * physics step, so they compute their geometry from speed, radius and step length.
 */
#include "engine/content/Assets.h"
#include "engine/scene/Time.h"
#include "game/hits/HitPoint.h"
#include "game/hits/StickBehaviour.h"
#include "game/level/BaseEnemy.h"
#include "game/player/PlayerController.h"
#include "tests/game/shooting/ShootingFixture.h"

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

class ProjectileTest : public ShootingFixture
{
protected:
    // The base set-up runs first because the gun is built on top of it. Play starts last, with the
    // gun already in the scene, so that a test can call Fire at once.
    void SetUp() override
    {
        ShootingFixture::SetUp();
        data = MakeGun(BulletTemplate("Test Bullet"), Template("Test Splash"), 10.0f); // 20 m/s
        gun = SpawnGun(data);
        StartPlay();
    }
    /// The projectile most recently handed out.
    ProjectileBehaviour* Fire(Vector3 direction = Vector3::forward(), bool player = true)
    {
        // The shot is found by comparing the pool before and after firing. This is a reference to
        // the live list, so the active flags must be copied out before Shoot; read afterwards,
        // both states would look the same.
        const auto& before = data->BulletsPool()->PooledObjects();
        std::vector<bool> wasActive;
        for (const auto& o : before)
            wasActive.push_back(o->activeSelf());
        gun->Shoot(direction, player);
        const auto& after = data->BulletsPool()->PooledObjects();
        // An index past the copied flags is an object the pool added for this shot. With flags
        // {true, false} and three objects afterwards, index 0 was already flying and is passed
        // over, while 1 or 2 counts if it is active now.
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i]->activeSelf() && (i >= wasActive.size() || !wasActive[i]))
                return after[i]->GetComponent<ProjectileBehaviour>();
        // Null means that nothing new became active, as when the gun refuses the shot.
        return nullptr;
    }
    /// A projectile launched straight from the pool, whatever the state of play (the gun would refuse).
    ProjectileBehaviour* Launch(Vector3 direction, bool player)
    {
        GameObject* bullet = data->BulletsPool()->GetPooledObject(true);
        // A pooled object still stands where its last flight ended, so it has to be moved to the
        // muzzle before it is shot.
        bullet->transform()->SetPosition({0, 0, MUZZLE_Z});
        auto* projectile = bullet->GetComponent<ProjectileBehaviour>();
        projectile->Shoot(data, BulletData(1, nullptr), direction, data->BulletSpeed(), player);
        return projectile;
    }
    // Gives the first active splash in pool order, or null if none shows. It can't tell one
    // visible splash from several, so a test about two splashes has to count them instead.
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
    // Sets the flag and nothing more, so the enemy can stand in a test without a body or a level
    // around it.
    void Die() override { isDead = true; }
    void OnCombatStart() override {}
    // Reached only through a HitPoint initialised with this enemy, so the count stays at zero when
    // the hit point itself isn't told or passes nothing on.
    void OnHitPointTriggered(Vector3, Vector3, const BulletData&) override { ++hits; }
};

/// A hittable that keeps what it was handed.
class HitLog : public Behaviour, public IHittable
{
public:
    int hits = 0;
    Vector3 hitPosition;
    GameObject* HittableGameObject() const override { return gameObject(); }
    Transform* HittableTransform() const override { return transform(); }
    // Null even when the object does have a Rigidbody, as some of the pairs built below do; the
    // log only records.
    Rigidbody* ObjectRigidbody() const override { return nullptr; }
    bool IsHittableObjectActive() const override { return true; }
    void OnObjectHitted(Vector3, Vector3 position, const BulletData&) override
    {
        ++hits;
        // This is the projectile's centre at the touch, so the tests expect it one radius in front
        // of the surface that was met.
        hitPosition = position;
    }
};

TEST_F(ProjectileTest, AShotThatMeetsNothingIsBackInItsPoolAfterFiveSecondsWithoutASplash)
{
    ProjectileBehaviour* shot = Fire();
    ASSERT_NE(shot, nullptr);
    // Stops 0.1 s before the lifetime runs out; the next step of 0.2 s ends 0.1 s after it. The
    // two checks bracket the timer without depending on the exact frame.
    StepSeconds(ProjectileBehaviour::LIFETIME - 0.1f);
    EXPECT_TRUE(shot->gameObject()->activeSelf());
    StepSeconds(0.2f);
    EXPECT_FALSE(shot->gameObject()->activeSelf());
    // A shot back in the pool must be kinematic, or physics could go on moving it while it waits.
    EXPECT_TRUE(shot->projectileRigidbody->isKinematic());
    EXPECT_EQ(ActiveSplash(), nullptr);
}

TEST_F(ProjectileTest, AShotAtAWallLeavesASplashTwoUnitsBackAndHandsNoHit)
{
    GameObject* wall = Box("Wall", {0, 0, 6}, {10, 10, 0.5f});
    // The wall carries a working hit point with an owner, but the box is given neither the
    // interactable nor the enemy layer. Zero hits at the end therefore shows that having the
    // component is not enough.
    auto* spot = wall->AddComponent<HitPoint>();
    auto* enemy = GameObject::Create("Owner")->AddComponent<CountingEnemy>();
    spot->Init(enemy);
    ProjectileBehaviour* shot = Fire();
    StepSeconds(0.5f);
    EXPECT_FALSE(shot->gameObject()->activeSelf());
    GameObject* splash = ActiveSplash();
    ASSERT_NE(splash, nullptr);
    // The position can still be read after the shot is switched off, because going back to the
    // pool does not move it.
    Vector3 end = shot->transform()->position();
    EXPECT_NEAR(splash->transform()->position().z, end.z - ProjectileBehaviour::SPLASH_BACK_OFFSET, 1e-4f);
    EXPECT_LT(end.z, 6.0f);
    EXPECT_EQ(enemy->hits, 0);
    // Splashes go back after three seconds.
    StepSeconds(ProjectileBehaviour::SPLASH_LIFETIME);
    // The splash appeared during the first half second, so a further full splash lifetime is
    // certain to take it past its end.
    EXPECT_EQ(ActiveSplash(), nullptr);
}

TEST_F(ProjectileTest, ASecondSplashWhileTheFirstShowsGrowsTheSplashPool)
{
    Box("Wall", {0, 0, 3}, {10, 10, 0.5f});
    Fire();
    StepSeconds(0.3f);
    Fire();
    StepSeconds(0.3f);
    // Both splashes are younger than their three seconds here, the first at most 0.6 s old, so it
    // can't be reused and the second needs an object of its own.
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
    // Takes the splash back at 0.3 s while its timer, due before 3.3 s, is still pending. That
    // leftover timer is what the rest of the test is about.
    data->ResetBullets();
    StepSeconds(1.0f);
    Fire();
    StepSeconds(0.3f);
    // The check only means something if the pool hands out the same object again; with another one
    // the old timer would have nothing to end by mistake.
    ASSERT_EQ(ActiveSplash(), splash);
    // The clock goes from 1.6 s to 3.6 s. The first timer would have ended by 3.3 s, while the
    // second splash, born between 1.3 and 1.6 s, is due between 4.3 and 4.6 s. The last step
    // reaches 4.6 s.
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

    // At 20 m/s the shot has flown 4 m after 0.2 s, well clear of the avatar and short of the
    // wall. Another 0.5 s is enough to reach the wall's face at 7.75 m.
    ProjectileBehaviour* own = Fire(Vector3::forward(), true);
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
    // The order matters: the case outside play must leave the player alive, since the case during
    // play needs a living player to kill.
    for (Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.playing ? "during play" : "on the menu");
        if (c.playing)
            StartPlay();
        else
            GameController::LevelFailed();
        // Launched past the gun, since the gun would not fire after the level has failed and the
        // first case would then test nothing.
        ProjectileBehaviour* enemyShot = Launch(Vector3::forward(), false);
        StepSeconds(0.1f);
        EXPECT_FALSE(enemyShot->gameObject()->activeSelf());
        EXPECT_LT(enemyShot->transform()->position().z, 1.5f);
        EXPECT_EQ(player->isActive, !c.dies);
        // Holds in both cases for different reasons: in the first LevelFailed has already ended
        // play, in the second the player's death ends it.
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
    // Relaunched at 1.4 s, so the new flight is due to end at 6.4 s while the first flight's timer
    // would have run out at 5 s.
    ProjectileBehaviour* again = Fire(Vector3::back());
    ASSERT_EQ(again, shot);
    // The clock now reads 5.9 s, after the old timer and before the new one; the final 0.6 s
    // brings it to 6.5 s, past both.
    StepSeconds(ProjectileBehaviour::LIFETIME - 0.5f); // past the first flight's five seconds
    EXPECT_TRUE(again->gameObject()->activeSelf());
    StepSeconds(0.6f);
    EXPECT_FALSE(again->gameObject()->activeSelf());
}

TEST_F(ProjectileTest, TwoQuickShotsFromOneMuzzleDoNotEndEachOther)
{
    ProjectileBehaviour* first = Fire();
    // One frame apart, the two shots fly close behind each other, so if projectiles counted as
    // obstacles one of them would end here.
    StepFrames(1);
    ProjectileBehaviour* second = Fire();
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
    // The collider stays in place and still stops the shot; only the report to the owner is
    // withheld. The second half turns the flag back on and fires again, to prove that the spot was
    // otherwise able to report.
    spot->isHittableObjectActive = false;
    ProjectileBehaviour* shot = Fire();
    StepSeconds(0.4f);
    EXPECT_FALSE(shot->gameObject()->activeSelf());
    EXPECT_NE(ActiveSplash(), nullptr);
    EXPECT_EQ(enemy->hits, 0);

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
    // Five metres up, in a lane of its own, clear of the gun that SetUp placed.
    GunBehaviour* fastGun = SpawnGun(fast, {0, 5, 0});
    GameObject* limbObject = Box("Limb", {0, 5, 4.3f}, {0.6f, 0.6f, 0.05f}, PhysicsHelper::LAYER_ENEMY);
    auto* limb = limbObject->AddComponent<HitPoint>();
    auto* enemy = GameObject::Create("Owner")->AddComponent<CountingEnemy>();
    limb->Init(enemy);
    fastGun->Shoot(Vector3::forward(), true);
    StepSeconds(0.3f);
    // Exactly one hit rules out both a shot that skips the box between two steps and one that
    // reports the same contact twice.
    EXPECT_EQ(enemy->hits, 1);
    EXPECT_EQ(ActiveCount(fast->BulletsPool()), 0);
}

/// Two colliders close together across a shot's path, both crossed in one physics step: the shot must end on
/// the nearer one, whichever was made first.
class ProjectileNearestContactTest : public ProjectileTest
{
protected:
    enum class Kind
    {
        SpotOnPlank,     // a thin solid spot 3 cm in front of its plank, parts of one kinematic body
        SpoutBeforeWall, // a thin static spot 3 cm in front of a wall
        TriggerBeforeEnemy,
        EnemyBeforeWall, // an enemy's limb standing 3 cm from a wall
        TwoTriggers,
        FoamOnLimb, // the sticky foam a hit left round a limb: the limb under it takes the next shot
    };
    struct Case
    {
        const char* name;
        Kind kind;
        bool backMadeFirst;
        // True only for the foam cases, where the shot has to go through the nearer collider and
        // end on the farther one.
        bool farTakesIt = false;
    };
    // The trigger reaches 3 cm further out than the solid sphere round the same centre, so a shot
    // enters the trigger first and then meets the solid foam, all before the limb.
    static constexpr float FOAM_TRIGGER_RADIUS = 0.25f;
    static constexpr float FOAM_SOLID_RADIUS = 0.22f;
    static constexpr float THIN = 0.04f;
    static constexpr float GAP = 0.03f;

    static GameObject* Solid(const char* name, Vector3 at, Vector3 size, int layer, bool trigger = false)
    {
        GameObject* box = Box(name, at, size, layer);
        box->GetComponent<Collider>()->SetIsTrigger(trigger);
        return box;
    }
    // Returns its argument so that a body can be added in the middle of an expression.
    static GameObject* KinematicBody(GameObject* o)
    {
        o->AddComponent<Rigidbody>()->SetIsKinematic(true);
        return o;
    }

    /// Builds the pair with the near face at z = face in the lane at x; returns {near, far} and the z of
    /// the far one's face.
    static std::pair<GameObject*, GameObject*> Build(Kind kind, bool backFirst, float x, float face,
                                                     float& farFace)
    {
        const int interactable = PhysicsHelper::LAYER_INTERACTABLE, enemy = PhysicsHelper::LAYER_ENEMY,
                  environment = PhysicsHelper::LAYER_ENVIRONMENT;
        float thinCentre = face + THIN * 0.5f;
        // With THIN 0.04 and GAP 0.03 the far face lies 0.07 m behind the near one. The limb and
        // foam cases are thicker or overlap, so they set farFace for themselves.
        float behind = face + THIN + GAP; // near face of the far one, behind a thin near one
        GameObject* nearObject = nullptr;
        GameObject* farObject = nullptr;
        farFace = behind;
        auto makeNear = [&] {
            switch (kind) {
            case Kind::SpotOnPlank:
                break; // a part of the plank, made with it
            case Kind::SpoutBeforeWall:
                nearObject = Solid("Spout", {x, 0, thinCentre}, {0.5f, 0.5f, THIN}, interactable);
                break;
            case Kind::TriggerBeforeEnemy:
            case Kind::TwoTriggers:
                nearObject =
                    Solid("Near Trigger", {x, 0, thinCentre}, {0.5f, 0.5f, THIN}, interactable, true);
                break;
            case Kind::EnemyBeforeWall:
                nearObject = KinematicBody(Solid("Limb", {x, 0, face + 0.06f}, {0.3f, 0.3f, 0.12f}, enemy));
                break;
            case Kind::FoamOnLimb: {
                nearObject = GameObject::Create("Foam");
                nearObject->transform()->SetPosition({x, 0, face + FOAM_TRIGGER_RADIUS});
                auto* trigger = nearObject->AddComponent<SphereCollider>();
                trigger->SetRadius(FOAM_TRIGGER_RADIUS);
                trigger->SetIsTrigger(true);
                nearObject->AddComponent<SphereCollider>()->SetRadius(FOAM_SOLID_RADIUS);
                KinematicBody(nearObject)->AddComponent<StickBehaviour>();
                break;
            }
            }
        };
        auto makeFar = [&] {
            switch (kind) {
            case Kind::SpotOnPlank: {
                farObject =
                    KinematicBody(Solid("Plank", {x, 0, behind + 0.08f}, {2, 0.36f, 0.16f}, environment));
                // A child of the plank, so its collider belongs to the plank's body and contacts
                // with either part come from the same body. The plank must therefore exist first.
                nearObject = GameObject::Create("Spot", farObject->transform());
                nearObject->SetLayer(interactable);
                nearObject->transform()->SetPosition({x, 0, thinCentre});
                nearObject->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, THIN});
                break;
            }
            case Kind::SpoutBeforeWall:
                farObject = Solid("Wall", {x, 0, behind + 0.25f}, {4, 4, 0.5f}, environment);
                break;
            case Kind::TriggerBeforeEnemy:
                farObject = KinematicBody(Solid("Limb", {x, 0, behind + 0.06f}, {0.3f, 0.3f, 0.12f}, enemy));
                break;
            case Kind::EnemyBeforeWall:
                farFace = face + 0.12f + GAP;
                farObject = Solid("Wall", {x, 0, farFace + 0.25f}, {4, 4, 0.5f}, environment);
                break;
            case Kind::FoamOnLimb:
                // The limb shares the foam's centre. With a trigger radius of 0.25 and a limb half
                // depth of 0.06, its face lies 0.19 m behind the foam's outer edge, the widest
                // spacing of all kinds.
                farFace = face + FOAM_TRIGGER_RADIUS - 0.06f;
                farObject = KinematicBody(Solid("Limb", {x, 0, farFace + 0.06f}, {0.3f, 0.3f, 0.12f}, enemy));
                break;
            case Kind::TwoTriggers:
                farObject = Solid("Far Trigger", {x, 0, behind + THIN * 0.5f}, {0.5f, 0.5f, THIN},
                                  interactable, true);
                break;
            }
        };
        // The spot can't be made before its parent, so that kind ignores the flag. For the others
        // the order is varied because physics may report contacts in creation order, and the
        // result must not depend on it.
        if (backFirst || kind == Kind::SpotOnPlank) {
            makeFar();
            makeNear();
        } else {
            makeNear();
            makeFar();
        }
        return {nearObject, farObject};
    }
};

TEST_F(ProjectileNearestContactTest, EveryGunsShotEndsOnTheNearerOfTwoCollidersCrossedInOneStep)
{
    auto database = Assets::Load<GunsDatabase>(GunsDatabase::ASSET_NAME);
    ASSERT_TRUE(database) << database.error().ToString();
    std::vector<GunData*> allGuns = database.value()->Guns();
    auto enemyPistol = Assets::Load<GunData>("databases/guns/enemy_pistol");
    ASSERT_TRUE(enemyPistol) << enemyPistol.error().ToString();
    allGuns.push_back(enemyPistol.value());

    const Case CASES[] = {
        {"spot on its plank", Kind::SpotOnPlank, true},
        {"spout before a wall", Kind::SpoutBeforeWall, false},
        {"spout before a wall made first", Kind::SpoutBeforeWall, true},
        {"trigger before an enemy", Kind::TriggerBeforeEnemy, false},
        {"trigger before an enemy made first", Kind::TriggerBeforeEnemy, true},
        {"enemy before a wall", Kind::EnemyBeforeWall, false},
        {"enemy before a wall made first", Kind::EnemyBeforeWall, true},
        {"two triggers", Kind::TwoTriggers, false},
        {"two triggers, far one made first", Kind::TwoTriggers, true},
        {"foam on a limb", Kind::FoamOnLimb, false, true},
        {"foam on a limb made first", Kind::FoamOnLimb, true, true},
    };
    float lane = 0.0f;
    for (GunData* gunData : allGuns) {
        ASSERT_NE(gunData, nullptr);
        gunData->Init();
        GameObject* bulletTemplate = gunData->BulletTemplate();
        float mass = bulletTemplate->GetComponent<Rigidbody>()->mass();
        float radius = bulletTemplate->GetComponent<SphereCollider>()->radius();
        // The launch value acts as an impulse, so dividing by the mass gives the velocity: 10 with
        // a mass of 0.5 is 20 m/s, or 0.4 m in a step of 0.02 s.
        float perStep = gunData->BulletSpeed() / mass * Time::fixedDeltaTime;
        for (const Case& c : CASES) {
            SCOPED_TRACE(bulletTemplate->name + " at " + std::to_string(perStep) + " m a step: " + c.name);
            // Lanes are 6 m apart and the widest object is 4 m, so pairs left standing from
            // earlier cases stay out of the way.
            lane += 6.0f;
            // The near face is met a fifth into the fourth step, the far one in the same step.
            float face = 3.0f * perStep + radius + 0.2f * perStep;
            // With 0.4 m a step and a radius of 0.1 the near face is at 1.38, touched with the
            // centre at 1.28, and the step would end at 1.6. For the foam's 0.19 m spacing to fit
            // in the remaining 0.8 of a step, a step must be longer than about 0.24 m.
            float farFace = 0.0f;
            auto [nearObject, farObject] = Build(c.kind, c.backMadeFirst, lane, face, farFace);
            auto* nearLog = nearObject->AddComponent<HitLog>();
            auto* farLog = farObject->AddComponent<HitLog>();
            HitLog* taker = c.farTakesIt ? farLog : nearLog;
            HitLog* passed = c.farTakesIt ? nearLog : farLog;

            GameObject* bullet = gunData->BulletsPool()->GetPooledObject(true);
            bullet->transform()->SetPosition({lane, 0, 0});
            auto* shot = bullet->GetComponent<ProjectileBehaviour>();
            shot->Shoot(gunData, BulletData(1, nullptr), Vector3::forward(), gunData->BulletSpeed(), true);
            // The frame limit keeps a shot that never ends from hanging the test; the check after
            // the loop then fails instead.
            for (int frame = 0; frame < 60 && bullet->activeSelf(); ++frame)
                StepFrames(1);

            EXPECT_FALSE(bullet->activeSelf());
            EXPECT_EQ(taker->hits, 1);
            EXPECT_EQ(passed->hits, 0);
            // Handed where it touched, not where the step left it.
            EXPECT_NEAR(taker->hitPosition.z, (c.farTakesIt ? farFace : face) - radius, 0.01f);
            EXPECT_NEAR(taker->hitPosition.x, lane, 1e-3f);
        }
    }
}

TEST_F(ProjectileNearestContactTest, TheSplashOfAShotEndedEarlyInItsStepIsTwoUnitsBackFromWhereItTouched)
{
    // 20 m/s: 0.4 m a step; the wall is met a quarter into the fourth step.
    float face = MUZZLE_Z + 3 * 0.4f + 0.1f + 0.1f;
    // The face is at MUZZLE_Z + 1.4 and is touched with the centre at MUZZLE_Z + 1.3, while the
    // whole step would have ended at MUZZLE_Z + 1.6. The 0.3 m between them is far more than the
    // tolerance, so a splash measured from the end of the step would fail.
    Box("Wall", {0, 0, face + 0.25f}, {4, 4, 0.5f});
    ProjectileBehaviour* shot = Launch(Vector3::forward(), true);
    StepSeconds(0.2f);
    ASSERT_FALSE(shot->gameObject()->activeSelf());
    EXPECT_NEAR(shot->transform()->position().z, face - 0.1f, 0.01f);
    GameObject* splash = ActiveSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_NEAR(splash->transform()->position().z, face - 0.1f - ProjectileBehaviour::SPLASH_BACK_OFFSET,
                0.01f);
}

TEST_F(ProjectileNearestContactTest, APlayerShotPassesItsOwnColliderAndEndsOnTheNextOneInTheSameStep)
{
    // The player's collider and a spot behind it, both crossed in the shot's first step.
    GameObject* spot =
        Solid("Spot", {0, 0, MUZZLE_Z + 0.35f}, {0.5f, 0.5f, THIN}, PhysicsHelper::LAYER_INTERACTABLE);
    auto* spotLog = spot->AddComponent<HitLog>();
    GameObject* avatar =
        Solid("Player", {0, 0, MUZZLE_Z + 0.2f}, {0.5f, 0.5f, 0.1f}, PhysicsHelper::LAYER_INTERACTABLE);
    // The tag alone marks this box as the player; it has no PlayerController, and its log shows
    // whether the shot took it as a target.
    avatar->tag = PhysicsHelper::TAG_PLAYER;
    auto* avatarLog = avatar->AddComponent<HitLog>();
    ProjectileBehaviour* own = Launch(Vector3::forward(), true);
    StepSeconds(0.1f);
    EXPECT_FALSE(own->gameObject()->activeSelf());
    // With a radius of 0.1 the shot touches the avatar after 0.05 m and the spot after 0.23 m,
    // both within the first 0.4 m step. Passing the player must therefore not use up the step's
    // search for a contact.
    EXPECT_EQ(spotLog->hits, 1);
    EXPECT_EQ(avatarLog->hits, 0);

    // An enemy's shot ends on the player first.
    ProjectileBehaviour* enemyShot = Launch(Vector3::forward(), false);
    StepSeconds(0.1f);
    EXPECT_FALSE(enemyShot->gameObject()->activeSelf());
    EXPECT_EQ(avatarLog->hits, 1);
    // Still one from the player's own shot: the enemy's shot stopped at the avatar and went no
    // further.
    EXPECT_EQ(spotLog->hits, 1);
}

TEST_F(ProjectileNearestContactTest, ASlantedShotWhoseStepEndsJustShortOfASpotEndsOnTheSpotNotItsPlank)
{
    // The barrier's lit spot: 5 cm deep, 5 mm before its plank, both parts of the plank's kinematic body,
    // shot at from the lowered gun at the right of the view. A step ends with the shot's front a little
    // short of the spot, so the next one crosses the spot and the plank.
    auto database = Assets::Load<GunsDatabase>(GunsDatabase::ASSET_NAME);
    ASSERT_TRUE(database) << database.error().ToString();
    constexpr float SPOT_DEPTH = 0.05f, SPOT_GAP = 0.005f;
    constexpr int STEPS_BEFORE = 3;
    const Vector3 slant = Vector3(0.21f, -0.05f, 0.98f).normalized();
    float lane = 0.0f;
    for (GunData* gunData : database.value()->Guns()) {
        ASSERT_NE(gunData, nullptr);
        gunData->Init();
        GameObject* bulletTemplate = gunData->BulletTemplate();
        Vector3 scale = bulletTemplate->transform()->lossyScale();
        // A sphere collider's size in the world follows the largest of its object's axis scales,
        // and the millimetre gaps below need the true radius.
        float radius = bulletTemplate->GetComponent<SphereCollider>()->radius() *
                       std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
        auto launch = [&](float x) {
            GameObject* bullet = gunData->BulletsPool()->GetPooledObject(true);
            bullet->transform()->SetPosition({x, 0, 0});
            bullet->GetComponent<ProjectileBehaviour>()->Shoot(gunData, BulletData(1, nullptr), slant,
                                                               gunData->BulletSpeed(), true);
            return bullet;
        };
        // Where a free shot's steps end.
        GameObject* free = launch(-6.0f);
        // A frame as long as the physics step gives exactly one step per frame. Measuring a real
        // flight avoids working out by hand where the slanted shot stands after three steps.
        StepFrames(STEPS_BEFORE, Time::fixedDeltaTime);
        const float stepEnd = free->transform()->position().z;
        free->SetActive(false);
        for (float short_ : {0.05f, 0.1f, 0.15f}) {
            SCOPED_TRACE(bulletTemplate->name + ", a step ending " + std::to_string(short_ * radius * 1000.0f) +
                         " mm short of the spot");
            lane += 6.0f;
            // At the end of the third step the front is at stepEnd + radius. For a radius of 0.1
            // and a factor of 0.05 that leaves 5 mm to the spot, a gap easily mistaken for
            // contact.
            float face = stepEnd + radius * (1.0f + short_);
            float plankFace = face + SPOT_DEPTH + SPOT_GAP;
            // Shifted 1 m to the right because the slant carries the shot that way, about 0.21 m
            // for each 0.98 m forward.
            GameObject* plank = KinematicBody(Solid("Plank", {lane + 1.0f, 0, plankFace + 0.08f}, {4, 2, 0.16f},
                                                    PhysicsHelper::LAYER_ENVIRONMENT));
            GameObject* spot = GameObject::Create("Spot", plank->transform());
            spot->SetLayer(PhysicsHelper::LAYER_INTERACTABLE);
            spot->transform()->SetPosition({lane + 1.0f, 0, face + SPOT_DEPTH * 0.5f});
            spot->AddComponent<BoxCollider>()->SetSize({3, 1.5f, SPOT_DEPTH});
            auto* spotLog = spot->AddComponent<HitLog>();

            GameObject* bullet = launch(lane);
            for (int step = 0; step < 60 && bullet->activeSelf(); ++step)
                StepFrames(1, Time::fixedDeltaTime);

            EXPECT_FALSE(bullet->activeSelf());
            EXPECT_EQ(spotLog->hits, 1);
            // The plank's face is 5.5 cm behind the spot's, so a tolerance of 1 cm tells clearly
            // which of the two ended the shot.
            EXPECT_NEAR(bullet->transform()->position().z, face - radius, 0.01f);
        }
    }
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
