// A body at rest leaves the simulation (frozen) and comes back whenever something would have moved it.
#include "engine/physics/Joint.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/scene/Object.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/engine/physics/Ragdoll.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace Engine::Testing {
namespace {

/// Counts the trigger entries its object hears.
class TriggerCounter : public Behaviour
{
public:
    int entered = 0;
    void OnTriggerEnter(Collider&) override { ++entered; }
};

/// A ragdoll lying on its back on the floor, come to rest, beside a kinematic plate that sways a centimetre
/// above its chest every step: Bullet wakes whatever an awake kinematic body's box reaches, so without
/// freezing the ragdoll would never rest.
class FreezingTest : public PhysicsFixture
{
protected:
    std::vector<GameObject*> bones;
    std::vector<Rigidbody*> bodies;
    GameObject* plate = nullptr;
    int swaySteps = 0;

    void SetUp() override
    {
        PhysicsFixture::SetUp();
        ASSERT_GT(Internal::PhysicsWorld::Get().freezeTime(), 0.0f) << "content freezes bodies at rest";
        Floor();
        GameObject* root = GameObject::Create("Lying");
        root->transform()->SetPositionAndRotation({0, 0.12f, 0}, Quaternion::Euler(-90, 0, 0));
        bones = BuildRagdoll({0, 0, 0}, false, root->transform());
        for (GameObject* bone : bones)
            bodies.push_back(bone->GetComponent<Rigidbody>());
        Step(25); // it lands
        // Above the chest, closer than the margins of the two boxes.
        plate = GameObject::Create("Swaying Plate");
        plate->transform()->SetPosition(PlateAbove(0.05f));
        plate->AddComponent<BoxCollider>()->SetSize({0.3f, 0.02f, 0.3f});
        plate->AddComponent<Rigidbody>()->SetIsKinematic(true);
    }

    Bounds Chest() const { return bones[1]->GetComponent<BoxCollider>()->bounds(); }
    /// Where the plate's middle is when its underside is `gap` above the chest's box.
    Vector3 PlateAbove(float gap) const
    {
        Bounds chest = Chest();
        return {chest.center.x, chest.max().y + gap + 0.01f, chest.center.z};
    }

    /// Steps, swaying the plate by a millimetre each step.
    void Sway(int steps)
    {
        for (int i = 0; i < steps; ++i, ++swaySteps) {
            Vector3 p = plate->transform()->position();
            p.x += (swaySteps % 2) ? 0.001f : -0.001f;
            plate->transform()->SetPosition(p);
            Step();
        }
    }

    int Frozen() const { return Internal::PhysicsWorld::Get().GetStatistics().frozen; }
    bool AllAsleep() const
    {
        for (Rigidbody* b : bodies)
            if (!b->IsSleeping()) return false;
        return true;
    }
    /// Steps (swaying) until every bone sleeps; false after `seconds`.
    bool SwayUntilFrozen(float seconds)
    {
        for (float t = 0; t < seconds; t += Time::fixedDeltaTime) {
            if (AllAsleep() && Frozen() >= static_cast<int>(bodies.size())) return true;
            Sway(1);
        }
        return false;
    }
    Vector3 Hips() const { return bones[0]->transform()->position(); }
};

TEST_F(FreezingTest, ARagdollAtRestFreezesWhereItLiesAndStaysFrozenBesideASwayingBody)
{
    ASSERT_TRUE(SwayUntilFrozen(6.0f)) << "frozen " << Frozen() << " of " << bodies.size();
    const Vector3 hips = Hips();
    for (int i = 0; i < 100; ++i) {
        Sway(1);
        ASSERT_TRUE(AllAsleep()) << "woken at step " << i;
    }
    EXPECT_EQ(Internal::PhysicsWorld::Get().GetStatistics().dynamicAwake, 0);
    EXPECT_EQ(Internal::PhysicsWorld::Get().GetStatistics().joints, 0) << "its joints leave the solver";
    EXPECT_EQ(Hips(), hips);
    // Queries still meet it where it lies.
    RaycastHit hit;
    const Vector3 spine = bones[1]->GetComponent<BoxCollider>()->bounds().center;
    ASSERT_TRUE(Physics::Raycast(Ray(spine + Vector3(0.1f, 2, 0), Vector3::down()), hit));
    ASSERT_NE(hit.rigidbody(), nullptr);
    EXPECT_NE(std::find(bodies.begin(), bodies.end(), hit.rigidbody()), bodies.end());
    EXPECT_TRUE(hit.rigidbody()->IsSleeping());
}

TEST_F(FreezingTest, AFrozenRagdollWakesAndReactsWhenSomethingMeetsIt)
{
    struct Case
    {
        const char* what;
        bool moves; // pushed out of place, not only woken
        std::function<void()> hit;
    };
    const Case CASES[] = {
        {"a projectile's trigger flying through it", false,
         [this] {
             GameObject* shot = GameObject::Create("Shot");
             shot->transform()->SetPosition(Chest().center + Vector3(-2, 0, 0));
             auto* sphere = shot->AddComponent<SphereCollider>();
             sphere->SetRadius(0.1f);
             sphere->SetIsTrigger(true);
             auto* body = shot->AddComponent<Rigidbody>();
             body->SetUseGravity(false);
             body->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
             shot->AddComponent<TriggerCounter>();
             body->SetVelocity({20, 0, 0});
         }},
        {"a shock wave's volume swept through it", false,
         [this] {
             GameObject* wave = GameObject::Create("Wave");
             const Vector3 chest = Chest().center;
             wave->transform()->SetPosition(chest + Vector3(-3, 0, 0));
             auto* box = wave->AddComponent<BoxCollider>();
             box->SetSize({0.5f, 1, 3});
             box->SetIsTrigger(true);
             wave->AddComponent<Rigidbody>()->SetIsKinematic(true);
             wave->AddComponent<TriggerCounter>();
             for (int i = 0; i < 30; ++i) {
                 wave->transform()->SetPosition(chest + Vector3(-3.0f + 0.2f * static_cast<float>(i), 0, 0));
                 Step();
             }
         }},
        {"a thrown body", true,
         [this] {
             Rigidbody* ball = Ball("Thrown", Chest().center + Vector3(-1.5f, 0.05f, 0), 0.15f, 3.0f);
             ball->SetVelocity({8, 0, 0});
         }},
        {"a push from code", true,
         [this] {
             bodies[1]->AddForce({0, 0, 60}, ForceMode::Impulse);
         }},
        {"a kinematic body pressed into it", true,
         [this] {
             const Vector3 start = PlateAbove(0.0f);
             for (int i = 1; i <= 10; ++i) {
                 plate->transform()->SetPosition(start - Vector3(0, 0.02f * static_cast<float>(i), 0));
                 Step();
             }
         }},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        TearDown();
        bones.clear();
        bodies.clear();
        swaySteps = 0;
        SetUp();
        ASSERT_TRUE(SwayUntilFrozen(6.0f));
        const Vector3 hips = Hips(), spine = bones[1]->transform()->position();
        c.hit();
        bool woken = false;
        for (int i = 0; i < 30 && !woken; ++i) {
            woken = !AllAsleep();
            Step();
        }
        EXPECT_TRUE(woken);
        Step(25);
        if (c.moves)
            EXPECT_GT((bones[1]->transform()->position() - spine).magnitude() + (Hips() - hips).magnitude(),
                      0.02f);
        // It comes to rest again, and freezes again.
        plate->transform()->SetPosition({0, 5, 0});
        EXPECT_TRUE(SwayUntilFrozen(8.0f)) << "frozen " << Frozen();
    }
}

TEST_F(FreezingTest, AGluedRagdollFreezesAndThawsStillHeldByItsGlue)
{
    // The head glued to a blob held in place, as foam stuck to a wall holds it; the body hangs below.
    GameObject* blob = GameObject::Create("Glue");
    Vector3 head = bones[2]->transform()->position();
    blob->transform()->SetPosition(head + Vector3(0, 0.2f, 0));
    blob->AddComponent<SphereCollider>()->SetRadius(0.05f);
    auto* glue = blob->AddComponent<Rigidbody>();
    glue->SetConstraints(RigidbodyConstraints::FreezeAll);
    auto* joint = bones[2]->AddComponent<FixedJoint>();
    joint->SetConnectedBody(glue);
    plate->transform()->SetPosition({0, 5, 0});
    auto gap = [&] {
        return (bones[2]->transform()->position() - blob->transform()->position()).magnitude();
    };
    ASSERT_TRUE(SwayUntilFrozen(8.0f)) << "frozen " << Frozen();
    const float held = gap();
    EXPECT_LT(held, 0.25f);
    Rigidbody* ball = Ball("Thrown", Chest().center + Vector3(-1.5f, 0, 0), 0.15f, 3.0f);
    ball->SetVelocity({8, 0, 0});
    Step(100);
    // Let go, the head would lie wherever the hit threw it; held, it stays within the joint's give.
    EXPECT_LT(gap(), held + 0.05f) << "still glued after the hit";
    EXPECT_TRUE(SwayUntilFrozen(8.0f));
    EXPECT_LT(gap(), held + 0.05f);
}

} // namespace
} // namespace Engine::Testing
