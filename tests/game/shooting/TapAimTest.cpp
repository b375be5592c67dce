// Where a tap's shot goes: the enemy under the finger or within its reach, everything else where the
// tapped pixel shows it, and open sky at the tap's reach.
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Screen.h"
#include "game/hits/HitPoint.h"
#include "tests/game/enemies/EnemyFixture.h"

#include <string>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

constexpr float FLOOR_Y = -1.5f; // the camera is at head height above the floor
constexpr float FLIGHT = 0.6f;   // seconds: long enough for a shot to reach the back wall

class TapAimTest : public EnemyFixture
{
public:
    /// A controller on a camera at the origin looking along +z, a floor under it, a wall at the back and
    /// shooting on.
    void Ready()
    {
        data = MakeGun(30.0f);
        controller = MakeController(data);
        Box("Floor", {0, FLOOR_Y - 0.25f, 10}, {20, 0.5f, 40}, PhysicsHelper::LAYER_FLOOR);
        backWall = Box("Back Wall", {0, 0, 14}, {20, 10, 0.5f});
        StepFrames(1);
        StartPlay();
        ShootingController::SetShootingState(true);
        StepFrames(1);
    }

    /// A standing enemy facing the camera that a body hit does not kill.
    CharacterEnemy* Enemy(Vector3 at)
    {
        CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", at, [](CharacterEnemy& e) {
            e.hitsToKill = 5;
            e.moveOnHit = false;
        });
        enemy->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
        StepFrames(2);
        return enemy;
    }

    /// A box prop on the Interactable layer whose hit point counts the hits it takes.
    CountingEnemy* Prop(const char* name, Vector3 at, Vector3 size)
    {
        GameObject* box = Box(name, at, size, PhysicsHelper::LAYER_INTERACTABLE);
        CountingEnemy* owner = MakeEnemy();
        box->AddComponent<HitPoint>()->Init(owner);
        return owner;
    }

    Vector2 ScreenOf(Vector3 world) const
    {
        Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    Vector3 Middle(CharacterEnemy* enemy, BodyHitPoint::Type type) const
    {
        return Part(enemy, type)->ObjectCollider()->bounds().center;
    }
    /// The first pixel left of `from` whose thin ray misses the enemy.
    Vector2 LeftEdge(CharacterEnemy* enemy, Vector2 from) const
    {
        for (Vector2 p = from; p.x > 0; p.x -= 1.0f) {
            RaycastHit hit;
            Ray ray = camera->ScreenPointToRay(Vector3(p, 0));
            if (!Physics::Raycast(ray, hit, 100.0f) || !hit.transform()->IsChildOf(enemy->transform()))
                return p;
        }
        return from;
    }
    static bool WasHit(const CharacterEnemy* enemy) { return enemy->IsDead() || enemy->lastBodyPart; }

    GunData* data = nullptr;
    ShootingController* controller = nullptr;
    GameObject* backWall = nullptr;
};

TEST_F(TapAimTest, WhatATapHits)
{
    enum class Expect
    {
        Enemy,      // the shot hits the enemy
        EnemyDead,  // and kills it (a head hit)
        Prop,       // the shot hits the prop, not the enemy
        NotTheEnemy // the enemy is left alone
    };
    struct Case
    {
        const char* name;
        Vector3 propAt, propSize; // a prop beside or in front of the enemy (zero size: none)
        // Where the tap goes, worked out from the scene.
        Vector2 (*tap)(TapAimTest&, CharacterEnemy*);
        Expect expect;
    };
    const Case CASES[] = {
        {"a tap on the head of an enemy beside a barrel",
         {0.75f, -1.0f, 6.3f},
         {0.6f, 1.0f, 0.6f},
         [](TapAimTest& t, CharacterEnemy* e) { return t.ScreenOf(t.Middle(e, BodyHitPoint::Type::Head)); },
         Expect::EnemyDead},
        {"a tap on the feet with the floor in front",
         {},
         {},
         [](TapAimTest& t, CharacterEnemy* e) {
             return t.ScreenOf(t.Middle(e, BodyHitPoint::Type::LeftLeg));
         },
         Expect::Enemy},
        {"a tap on a barrel well away from the enemy",
         {2.2f, -1.0f, 6.0f},
         {0.6f, 1.0f, 0.6f},
         [](TapAimTest& t, CharacterEnemy*) {
             return t.ScreenOf({2.2f, -1.0f, 5.7f});
         },
         Expect::Prop},
        {"a near miss within a fingertip of the body",
         {},
         {},
         [](TapAimTest& t, CharacterEnemy* e) {
             Vector2 edge = t.LeftEdge(e, t.ScreenOf(t.Middle(e, BodyHitPoint::Type::Spine)));
             return edge - Vector2(ShootingController::FingerReachPixels() * 0.5f, 0);
         },
         Expect::Enemy},
        {"a tap on the wall two fingertips beside the body",
         {},
         {},
         [](TapAimTest& t, CharacterEnemy* e) {
             Vector2 edge = t.LeftEdge(e, t.ScreenOf(t.Middle(e, BodyHitPoint::Type::Spine)));
             return edge - Vector2(ShootingController::FingerReachPixels() * 2.0f, 0);
         },
         Expect::NotTheEnemy},
        {"a tap on a wall that hides the enemy",
         {0.0f, 0.0f, 5.0f},
         {3.0f, 4.0f, 0.2f},
         [](TapAimTest& t, CharacterEnemy* e) { return t.ScreenOf(t.Middle(e, BodyHitPoint::Type::Spine)); },
         Expect::Prop},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        Ready();
        CharacterEnemy* enemy = Enemy({0, FLOOR_Y, 7});
        CountingEnemy* prop = c.propSize.x > 0 ? Prop("Prop", c.propAt, c.propSize) : nullptr;
        StepFrames(1);
        Vector2 at = c.tap(*this, enemy);
        Tap(at);
        StepSeconds(FLIGHT);
        switch (c.expect) {
        case Expect::EnemyDead:
            EXPECT_TRUE(enemy->IsDead()) << "tap at " << at.x << ", " << at.y;
            break;
        case Expect::Enemy:
            EXPECT_TRUE(WasHit(enemy)) << "tap at " << at.x << ", " << at.y;
            break;
        case Expect::Prop:
            EXPECT_FALSE(WasHit(enemy));
            ASSERT_NE(prop, nullptr);
            EXPECT_EQ(prop->hits, 1);
            break;
        case Expect::NotTheEnemy:
            EXPECT_FALSE(WasHit(enemy)) << "tap at " << at.x << ", " << at.y;
            break;
        }
        if (prop && c.expect != Expect::Prop) EXPECT_EQ(prop->hits, 0) << "the prop beside it";
        TearDown();
        SetUp();
    }
}

TEST_F(TapAimTest, AnEnemyTappedWhereTheMuzzleCannotReachIsShotWhereItCan)
{
    Ready();
    CharacterEnemy* enemy = Enemy({0, FLOOR_Y, 7});
    // A crate whose top the eye just sees the chest over; from the gun, lower down, the chest is behind it.
    Vector3 chest = Middle(enemy, BodyHitPoint::Type::Spine);
    float top = chest.y * 5.0f / chest.z - 0.03f;
    CountingEnemy* crate = Prop("Crate", {0, top - 0.5f, 5}, {3, 1, 0.4f});
    StepFrames(1);
    ShootingController::TapAim aim = controller->AimTap(ScreenOf(chest));
    EXPECT_EQ(aim.enemy.Get(), enemy);
    Tap(ScreenOf(chest));
    StepSeconds(FLIGHT);
    EXPECT_TRUE(WasHit(enemy));
    EXPECT_EQ(crate->hits, 0);
}

TEST_F(TapAimTest, AFlightMeetsABoardAcrossItHoweverNearTheMuzzle)
{
    // A board below the eye's line, across the gun's: a tap at the middle of the screen sees the back wall
    // over it, and the shot ends on the board. Its face `gap` metres ahead of the muzzle: nearer than the
    // shot's radius and the slack the flight check adds, a sweep that wide starts inside it.
    for (float gap : {0.15f, 0.5f, 3.0f}) {
        SCOPED_TRACE(gap);
        Ready();
        ShootingController::Muzzle muzzle;
        ASSERT_TRUE(controller->GunMuzzle(muzzle));
        const float top = -0.03f; // the eye is at 0, the muzzle lower
        ASSERT_LT(muzzle.position.y, top);
        Vector3 at(muzzle.position.x, (top - 1.0f) * 0.5f, muzzle.position.z + gap + 0.1f);
        CountingEnemy* board = Prop("Board", at, {1.2f, top + 1.0f, 0.2f});
        StepFrames(1);
        ShootingController::TapAim aim = controller->AimTap(ScreenCentre());
        ASSERT_EQ(aim.collider.Get(), backWall->GetComponent<Collider>());
        Collider* first = ShootingController::FirstInFlight(muzzle, aim.point);
        EXPECT_TRUE(first && first->gameObject()->name == "Board")
            << "the flight check meets " << (first ? first->gameObject()->name : "nothing");
        Tap(ScreenCentre());
        StepSeconds(FLIGHT);
        EXPECT_EQ(board->hits, 1) << "the game's shot";
        TearDown();
        SetUp();
    }
}

TEST_F(TapAimTest, ATapOnOpenSkyFiresAtTheTapsReach)
{
    Ready();
    camera->transform()->SetRotation(Quaternion::Euler(-90, 0, 0)); // straight up
    Tap(ScreenCentre());
    ASSERT_EQ(ActiveCount(data->BulletsPool()), 1);
    GameObject* bullet = nullptr;
    for (const auto& o : data->BulletsPool()->PooledObjects())
        if (o->activeSelf()) bullet = o.Get();
    ASSERT_NE(bullet, nullptr);
    EXPECT_GT(bullet->GetComponent<ProjectileBehaviour>()->direction.y, 0.99f);
    EXPECT_GT((controller->targetHandRotation * Vector3::forward()).y, 0.99f) << "the hand turns up";
    StepSeconds(0.05f);
    EXPECT_LT(controller->handContainer->localPosition().z, 0.0f) << "and kicks";
    ShootingController::TapAim aim = controller->AimTap(ScreenCentre());
    EXPECT_FALSE(aim.collider);
    EXPECT_NEAR(aim.point.y, ShootingController::CAST_DISTANCE, 1.0f);
}

TEST_F(TapAimTest, TheFingersReachIsTheSameFingertipOnEveryScreen)
{
    struct Case
    {
        int width, height;
        float dpi, reach;
    };
    // 8 mm: 50 px at 160 dpi, 132 px at 420 dpi; a screen that claims an absurd density is held to a share of
    // its shorter side.
    const Case CASES[] = {{540, 960, 160, 50.4f}, {1080, 1920, 420, 132.3f}, {1080, 1920, 4000, 162.0f}};
    for (const Case& c : CASES) {
        Screen::Override(c.width, c.height, c.dpi);
        EXPECT_NEAR(ShootingController::FingerReachPixels(), c.reach, 0.1f) << c.width << " at " << c.dpi;
    }
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
