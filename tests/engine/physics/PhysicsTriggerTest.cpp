/*
 * Tests how trigger colliders report overlaps, by building small scenes, advancing them in fixed
 * steps and comparing the calls each TriggerLog recorded. A test places its objects, attaches the
 * logs, runs Step, then checks either the exact call list or the count of one entry such as
 * "enter:Ball". Exact lists also catch repeated or stray calls, which a single count would miss.
 * Gravity is set to zero in each test, so positions follow from velocities and explicit moves
 * alone. The loops over cases destroy their objects at the end of each pass, so one case does not
 * disturb the next.
 */
#include "engine/physics/Physics.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/scene/Object.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/engine/physics/TriggerLog.h"

#include <string>
#include <vector>

namespace Engine::Testing {
namespace {

// Adds nothing to PhysicsFixture; the type gives these tests a suite name of their own.
class PhysicsTriggerTest : public PhysicsFixture
{
};

TEST_F(PhysicsTriggerTest, TriggerEnteringAStaticWallGetsOneEnterAndOneExit)
{
    Physics::SetGravity(Vector3::zero());
    GameObject* wall = StaticBox("Wall", {3, 0, 0}, {1, 4, 4});
    auto* wallLog = wall->AddComponent<TriggerLog>();
    Rigidbody* probe = Ball("Probe", {0, 0, 0}, 0.25f);
    // The probe is the trigger and the wall stays solid, yet both logs must fill: one pair is
    // reported to both sides, each naming the other.
    probe->GetComponent<Collider>()->SetIsTrigger(true);
    auto* probeLog = probe->gameObject()->AddComponent<TriggerLog>();
    probe->SetVelocity({2, 0, 0});
    // A step is 0.02 s, so 150 steps at 2 m/s carry the probe from x = 0 to 6, past the wall that
    // spans 2.5 to 3.5.
    Step(150); // 6 m: in and out of the wall
    EXPECT_EQ(probeLog->calls, (std::vector<std::string>{"enter:Wall", "exit:Wall"}));
    EXPECT_EQ(wallLog->calls, (std::vector<std::string>{"enter:Probe", "exit:Probe"}));
    EXPECT_GT(probe->transform()->position().x, 5.0f) << "a trigger passes through";

    // Two static colliders never trigger each other.
    GameObject* zone = StaticBox("Zone", {3, 0, 0}, {1, 1, 1});
    // The zone sits inside the wall, while the probe is already near x = 6, so the wall is the
    // only thing that could call the zone here.
    zone->GetComponent<Collider>()->SetIsTrigger(true);
    auto* zoneLog = zone->AddComponent<TriggerLog>();
    Step(5);
    EXPECT_TRUE(zoneLog->calls.empty());
}

TEST_F(PhysicsTriggerTest, ABodyPutOutOfATriggerLeavesItAtTheNextStep)
{
    // The ball sits deep inside the trigger, then is put far away by hand, turned or not.
    struct Case
    {
        const char* name;
        bool onKinematicBody;
        bool turned;
    };
    const Case cases[] = {{"static trigger", false, false},
                          {"trigger on a kinematic body", true, false},
                          {"trigger on a kinematic body, ball turned", true, true}};
    Physics::SetGravity(Vector3::zero());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* carrier = GameObject::Create("Carrier");
        // Without a Rigidbody on the carrier the zone below counts as a static collider; with one,
        // it rides on a kinematic body. The same exit is expected either way.
        if (c.onKinematicBody) carrier->AddComponent<Rigidbody>()->SetIsKinematic(true);
        GameObject* zone = GameObject::Create("Zone", carrier->transform());
        zone->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
        zone->GetComponent<Collider>()->SetIsTrigger(true);
        auto* log = zone->AddComponent<TriggerLog>();
        Rigidbody* ball = Ball("Ball", {0, 0, 0}, 0.25f);
        Step(3);
        // ASSERT stops the test here, because an exit means nothing unless the pair was formed
        // first. Three steps of overlap must give a single enter.
        ASSERT_EQ(log->calls, (std::vector<std::string>{"enter:Ball"}));
        if (c.turned)
            ball->transform()->SetPositionAndRotation({5, 0, 0}, Quaternion::Euler(0, 90, 0));
        else
            ball->transform()->SetPosition({5, 0, 0});
        // One step only: the ball was moved without any velocity, so the exit has to come from its
        // new pose, and an exit that arrived a step late would fail.
        Step();
        EXPECT_EQ(log->calls, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
        Object::DestroyImmediate(carrier);
        Object::DestroyImmediate(ball->gameObject());
        Step();
    }
}

TEST_F(PhysicsTriggerTest, TriggerCallsReachTheBodyObjectOfAChildCollider)
{
    Physics::SetGravity(Vector3::zero());
    GameObject* player = GameObject::Create("Player");
    auto* rb = player->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    auto* playerLog = player->AddComponent<TriggerLog>();
    GameObject* volume = GameObject::Create("Volume", player->transform());
    volume->transform()->SetLocalPosition({0, 1, 0});
    volume->AddComponent<SphereCollider>()->SetIsTrigger(true);
    auto* volumeLog = volume->AddComponent<TriggerLog>();
    // The volume has no Rigidbody of its own, so its collider must attach to the one on its
    // parent. That link is what lets the player's log hear the child's trigger.
    EXPECT_EQ(volume->GetComponent<Collider>()->attachedRigidbody(), rb);

    GameObject* enemy = GameObject::Create("Enemy");
    enemy->transform()->SetPosition({0, 1, 5});
    enemy->AddComponent<BoxCollider>();
    auto* enemyBody = enemy->AddComponent<Rigidbody>();
    enemyBody->SetIsKinematic(true);
    Step();
    for (int i = 0; i < 10; ++i) {
        // Moves the enemy along z from 5 (i = 0) to 0.5 (i = 9), one step per position. It ends
        // near the volume's centre and never leaves, so a repeated enter during the overlap would
        // raise the counts above 1.
        enemy->transform()->SetPosition({0, 1, 5.0f - 0.5f * i});
        Step();
    }
    EXPECT_EQ(volumeLog->Count("enter:Enemy"), 1);
    EXPECT_EQ(playerLog->Count("enter:Enemy"), 1) << "kinematic against kinematic still triggers";
}

TEST_F(PhysicsTriggerTest, DeactivatingEndsPairsWithoutAnEnterStorm)
{
    Physics::SetGravity(Vector3::zero());
    GameObject* zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4});
    zone->GetComponent<Collider>()->SetIsTrigger(true);
    auto* zoneLog = zone->AddComponent<TriggerLog>();
    Rigidbody* ball = Ball("Ball", {0, 0, 0}, 0.5f);
    auto* ballLog = ball->gameObject()->AddComponent<TriggerLog>();
    Step(3);
    ASSERT_EQ(zoneLog->calls, (std::vector<std::string>{"enter:Ball"}));

    ball->gameObject()->SetActive(false);
    // Ten steps rather than one, so that a pair which kept ending and forming again would show up
    // as extra entries.
    Step(10);
    EXPECT_EQ(zoneLog->calls, (std::vector<std::string>{"enter:Ball", "exit:Ball"}));
    EXPECT_EQ(ballLog->calls, (std::vector<std::string>{"enter:Zone"})) << "an inactive object hears nothing";

    ball->gameObject()->SetActive(true);
    Step(10);
    EXPECT_EQ(zoneLog->Count("enter:Ball"), 2);
    // The three entries are enter, exit, enter: coming back gives one new enter, however many
    // steps follow.
    EXPECT_EQ(zoneLog->calls.size(), 3u);

    // Disabling the collider ends the pair at once; the ball no longer meets anything.
    ball->GetComponent<Collider>()->SetEnabled(false);
    Step(5);
    EXPECT_EQ(zoneLog->Count("exit:Ball"), 2);
    // The ray runs along z through the ball's place at the origin. The zone is there too, but as a
    // trigger it is ignored, so only a ball collider still in the world could be hit.
    EXPECT_FALSE(
        Physics::Raycast(Ray({0, 0, -3}, {0, 0, 1}), 10.0f, LayerMask::ALL, QueryTriggerInteraction::Ignore));
}

// Checked at compile time: a component type with trigger handlers is told apart from built-in ones
// without them, which is what decides whether someone hears a pair.
static_assert(Internal::HasTriggerCalls<TriggerLog>());
static_assert(!Internal::HasTriggerCalls<BoxCollider>() && !Internal::HasTriggerCalls<Rigidbody>());

TEST_F(PhysicsTriggerTest, TriggerPairsFormOnlyWhereSomeoneHearsThem)
{
    // A kinematic body carries a trigger on a child; a ball rests inside it. Who hears the pair varies.
    enum class Hearer
    {
        Nobody,
        Trigger,     // the trigger's own object
        Body,        // the object of the body the trigger rides on
        Ball,        // the other side
        BallLater,   // the other side, once the two already overlap
        TriggerLater // the trigger's own object, once they overlap
    };
    struct Case
    {
        const char* name;
        Hearer hearer;
    };
    const Case cases[] = {{"nobody", Hearer::Nobody},
                          {"trigger", Hearer::Trigger},
                          {"body", Hearer::Body},
                          {"ball", Hearer::Ball},
                          {"ball later", Hearer::BallLater},
                          {"trigger later", Hearer::TriggerLater}};
    Physics::SetGravity(Vector3::zero());
    auto& bullet = Internal::PhysicsWorld::Get().bullet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* carrier = GameObject::Create("Carrier");
        carrier->AddComponent<Rigidbody>()->SetIsKinematic(true);
        GameObject* zone = GameObject::Create("Zone", carrier->transform());
        zone->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
        zone->GetComponent<Collider>()->SetIsTrigger(true);
        Rigidbody* ball = Ball("Ball", {0, 0, 0}, 0.25f);
        TriggerLog* log = nullptr;
        // For Nobody this falls through to the ball's object, which does no harm: no log is added,
        // so log stays null and the checks on it are skipped.
        GameObject* hearer = c.hearer == Hearer::Trigger || c.hearer == Hearer::TriggerLater ? zone
                             : c.hearer == Hearer::Body                                      ? carrier
                                                        : ball->gameObject();
        const bool later = c.hearer == Hearer::BallLater || c.hearer == Hearer::TriggerLater;
        if (c.hearer != Hearer::Nobody && !later) log = hearer->AddComponent<TriggerLog>();
        Step(3);
        if (c.hearer == Hearer::Nobody) {
            // The manifold count covers the whole world, so zero also relies on no other colliders
            // touching in this scene.
            EXPECT_EQ(bullet.getDispatcher()->getNumManifolds(), 0)
                << "no contact work for a pair no one hears";
        }
        if (later) {
            // The two have overlapped for three steps by now, so the enter must come from the new
            // listener and not from any movement.
            log = hearer->AddComponent<TriggerLog>();
            Step(2);
        }
        if (log) {
            // A log names the opposite collider's object. The carrier therefore hears "Ball", just
            // as the zone does, and only the ball hears "Zone".
            const std::string other = hearer == ball->gameObject() ? "Zone" : "Ball";
            EXPECT_EQ(log->calls, (std::vector<std::string>{"enter:" + other}));
            // At 50 m/s the ball moves 1 m a step, so three steps take it to x = 3, well beyond
            // the box face at x = 1.
            ball->SetVelocity({50, 0, 0});
            Step(3);
            EXPECT_EQ(log->calls, (std::vector<std::string>{"enter:" + other, "exit:" + other}));
        }
        Object::DestroyImmediate(carrier);
        Object::DestroyImmediate(ball->gameObject());
        Step();
    }
}

/// Destroys another object the first time its trigger fires.
class DestroyOnEnter : public Behaviour
{
public:
    GameObject* victim = nullptr;
    void OnTriggerEnter(Collider&) override
    {
        // Destroy waits until the end of the frame, so the other calls of the same step still
        // reach living objects. The collider argument is ignored: whichever enter comes first,
        // even A's, dooms the victim.
        if (victim) Object::Destroy(victim);
        // Cleared so that a later enter does not use a pointer to an object that is already gone.
        victim = nullptr;
    }
};

TEST_F(PhysicsTriggerTest, DestroyingAnObjectMidContactCallsNothingOnTheDead)
{
    Physics::SetGravity(Vector3::zero());
    GameObject* zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4});
    zone->GetComponent<Collider>()->SetIsTrigger(true);
    auto* zoneLog = zone->AddComponent<TriggerLog>();
    Rigidbody* a = Ball("A", {0, 0, 0});
    Rigidbody* b = Ball("B", {1, 0, 0});
    auto* aLog = a->gameObject()->AddComponent<TriggerLog>();
    auto* killer = zone->AddComponent<DestroyOnEnter>();
    killer->victim = b->gameObject();
    Step(3);
    // B died at the end of the frame of its enter; nothing was said about it afterwards.
    EXPECT_EQ(aLog->callsWhileDead, 0);
    EXPECT_EQ(zoneLog->callsWhileDead, 0);
    // Exactly one, whether B's enter was the one that set off the killer or came after A's in the
    // same frame.
    EXPECT_EQ(zoneLog->Count("enter:B"), 1);
    EXPECT_EQ(zoneLog->Count("exit:B"), 0);

    // Destroyed while in contact, by a script, between steps.
    Object::Destroy(a->gameObject());
    Step(5);
    EXPECT_EQ(zoneLog->callsWhileDead, 0);
    // Destroying differs from deactivating, where the zone does get an exit: here the pair ends in
    // silence.
    EXPECT_EQ(zoneLog->Count("exit:A"), 0);
}

TEST_F(PhysicsTriggerTest, ContinuousBodiesDoNotSkipThinTriggers)
{
    Physics::SetGravity(Vector3::zero());
    struct Case
    {
        CollisionDetectionMode mode;
        bool sphereIsTrigger;
        // Expected number of enters, and of exits too, since the shot ends up far beyond the box.
        int enters;
    };
    const Case CASES[] = {{CollisionDetectionMode::Discrete, false, 0},
                          {CollisionDetectionMode::Continuous, false, 1},
                          {CollisionDetectionMode::Discrete, true, 0},
                          {CollisionDetectionMode::Continuous, true, 1}};
    int index = 0;
    for (const Case& c : CASES) {
        // 60 m/s is 1.2 m a step: the discrete sphere is seen at x = 0 and 1.2, either side of the box.
        GameObject* box = StaticBox("Box", {0.6f, 0, index * 10.0f}, {0.2f, 2, 2});
        box->GetComponent<Collider>()->SetIsTrigger(true);
        auto* log = box->AddComponent<TriggerLog>();
        Rigidbody* shot = Ball("Shot", {0, 0, index * 10.0f}, 0.1f, 0.05f);
        shot->GetComponent<Collider>()->SetIsTrigger(c.sphereIsTrigger);
        shot->SetCollisionDetectionMode(c.mode);
        shot->SetVelocity({60, 0, 0});
        Step(5);
        EXPECT_EQ(log->Count("enter:Shot"), c.enters) << "case " << index;
        EXPECT_EQ(log->Count("exit:Shot"), c.enters) << "case " << index;
        // Five steps of 1.2 m reach x = 6. This holds for the continuous cases as well: detecting
        // a trigger on the way must not stop or slow the shot.
        EXPECT_GT(shot->transform()->position().x, 5.0f);
        Object::DestroyImmediate(box);
        Object::DestroyImmediate(shot->gameObject());
        ++index;
    }
    // Against a thin solid wall a continuous ball stops instead of tunnelling.
    StaticBox("Wall", {0.6f, 0, 100}, {0.2f, 2, 2});
    Rigidbody* shot = Ball("Shot", {0, 0, 100}, 0.1f, 0.05f);
    shot->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    shot->SetVelocity({60, 0, 0});
    Step(5);
    // Unhindered, the ball would be at x = 6; staying below the wall's centre shows it was held on
    // the near side.
    EXPECT_LT(shot->transform()->position().x, 0.6f);
}

} // namespace
} // namespace Engine::Testing
