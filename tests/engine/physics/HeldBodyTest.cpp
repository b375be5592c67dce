#include "engine/physics/internal/PhysicsWorld.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace Engine::Testing {
namespace {

/// Kinematic bodies held at rest: animated far from play, they sleep and stop waking what they touch, while
/// queries and continuous bodies still meet them where their transforms are.
class HeldBodyTest : public PhysicsFixture
{
protected:
    static int KinematicAwake() { return Internal::PhysicsWorld::Get().GetStatistics().kinematicAwake; }

    /// A kinematic box swaying along x every step, as an animated bone does.
    Rigidbody* SwayingBox(Vector3 at)
    {
        GameObject* go = GameObject::Create("Bone");
        go->transform()->SetPosition(at);
        go->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        auto* body = go->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
        return body;
    }

    void Sway(Rigidbody* body, int steps, float dx = 0.01f)
    {
        for (int i = 0; i < steps; ++i) {
            body->transform()->SetPosition(body->transform()->position() + Vector3(dx, 0, 0));
            Step();
        }
    }
};

TEST_F(HeldBodyTest, AHeldSwayingBodyRestsAndIsFoundWhereItsTransformIs)
{
    Rigidbody* bone = SwayingBox({0, 1, 0});
    Sway(bone, 5);
    ASSERT_EQ(KinematicAwake(), 1);
    bone->SetHeld(true);
    Sway(bone, 5);
    EXPECT_EQ(KinematicAwake(), 0) << "held, it stops waking what it touches";
    EXPECT_TRUE(bone->IsSleeping());

    // Moved 3 m: after the next step a tap finds it where it stands now, and not where it was.
    bone->transform()->SetPosition({3, 1, 0});
    Step();
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast(Ray({3, 1, -5}, {0, 0, 1}), hit, 10.0f));
    EXPECT_NEAR(hit.point.z, -0.25f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast(Ray({0.1f, 1, -5}, {0, 0, 1}), hit, 10.0f));
    EXPECT_TRUE(bone->IsSleeping()) << "placed, not woken";

    bone->SetHeld(false);
    Sway(bone, 1);
    EXPECT_EQ(KinematicAwake(), 1);
    EXPECT_NEAR(bone->worldCenterOfMass().x, 3.01f, 1e-4f);
}

TEST_F(HeldBodyTest, AContinuousBodyInFlightMeetsAHeldBodyWhereItsTransformIs)
{
    Physics::SetGravity(Vector3::zero());
    Rigidbody* bone = SwayingBox({0, 1, 0});
    bone->SetHeld(true);
    Sway(bone, 5);
    ASSERT_TRUE(bone->IsSleeping());
    bone->transform()->SetPosition({2, 1, 0}); // the animation has moved it since it last was placed

    Rigidbody* shot = Ball("Shot", {2, 1, -4}, 0.1f, 0.1f);
    shot->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
    shot->SetVelocity({0, 0, 20});
    Step(25);
    EXPECT_LT(shot->transform()->position().z, 0.0f) << "the shot stops at the body, not passes where it was";
}

TEST_F(HeldBodyTest, ADynamicBodyIsNeverHeld)
{
    Rigidbody* ball = Ball("Ball", {0, 5, 0});
    ball->SetHeld(true);
    Step(10);
    EXPECT_LT(ball->transform()->position().y, 4.9f) << "it falls as ever";
}

} // namespace
} // namespace Engine::Testing
