#include "engine/physics/Joint.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/scene/Object.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/engine/physics/Ragdoll.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Engine::Testing {
namespace {

/// Bodies moved by their transforms (kinematic ones, animated bones, bodies let go) and bodies held by
/// joints.
class KinematicAndJointsTest : public PhysicsFixture
{
};

TEST_F(KinematicAndJointsTest, KinematicSwitchFreezesWhereItIsAndDynamicResumes)
{
    Rigidbody* ball = Ball("Ball", {0, 10, 0});
    Step(25);
    float y = ball->transform()->position().y;
    ASSERT_LT(y, 9.0f);
    ball->SetIsKinematic(true);
    Step(25);
    EXPECT_FLOAT_EQ(ball->transform()->position().y, y);
    EXPECT_EQ(ball->velocity(), Vector3::zero());
    ball->SetIsKinematic(false);
    Step();
    EXPECT_LT(ball->transform()->position().y, y);
    // Resumes from rest: one step of gravity, not the speed it had before.
    EXPECT_NEAR(ball->velocity().y, -9.81f * 0.02f, 1e-3f);
}

TEST_F(KinematicAndJointsTest, AKinematicBodyMovedByItsTransformStartsAtRestWhenLetGo)
{
    // Moved 0.25 m along x and turned 10 degrees per step (12.5 m/s), as a pushed, animated bone is.
    for (bool reshaped : {false, true}) {
        SCOPED_TRACE(reshaped ? "let go while its shape changes" : "let go");
        Rigidbody* ball = Ball("Ball", {0, 10, 0});
        ball->SetIsKinematic(true);
        for (int i = 1; i <= 10; ++i) {
            ball->transform()->SetPositionAndRotation({0.25f * static_cast<float>(i), 10, 0},
                                                      Quaternion::Euler(0, 10.0f * static_cast<float>(i), 0));
            Step();
        }
        ball->SetIsKinematic(false);
        if (reshaped) ball->GetComponent<SphereCollider>()->SetRadius(0.6f);
        Step();
        EXPECT_NEAR(ball->velocity().x, 0.0f, 1e-4f) << "not the speed it was moved at";
        EXPECT_NEAR(ball->velocity().y, -9.81f * 0.02f, 1e-3f) << "one step of gravity";
        EXPECT_NEAR(ball->angularVelocity().magnitude(), 0.0f, 1e-4f);
        Object::DestroyImmediate(ball->gameObject());
    }
}

TEST_F(KinematicAndJointsTest, ABodyJointedBelowAKinematicOneRidesItWithoutRunningAhead)
{
    // A blob on a bone: a dynamic ball, child of a kinematic box and held to it by a fixed joint, while the
    // box is moved 0.25 m a step (12.5 m/s) and then stops. The joint alone carries the ball: it keeps up
    // with the box's speed, which puts it at most one step's move ahead.
    GameObject* bone = GameObject::Create("Bone");
    bone->AddComponent<BoxCollider>()->SetSize({0.2f, 0.5f, 0.2f});
    bone->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Rigidbody* blob = Ball("Blob", {0, 0.3f, 0}, 0.15f);
    blob->SetUseGravity(false);
    blob->transform()->SetParent(bone->transform(), true);
    bone->AddComponent<FixedJoint>()->SetConnectedBody(blob);
    Step();
    auto offPlace = [&] {
        return (blob->transform()->position() - bone->transform()->position() - Vector3(0, 0.3f, 0))
            .magnitude();
    };
    float farthest = 0;
    for (int i = 1; i <= 20; ++i) {
        bone->transform()->SetPosition({0.25f * static_cast<float>(i), 0, 0});
        Step();
        farthest = std::max(farthest, offPlace());
    }
    EXPECT_LT(farthest, 0.26f) << "not carried twice, by the joint and by its parent";
    Step(25);
    EXPECT_LT(offPlace(), 0.01f) << "back in its place once the bone stops";
}

TEST_F(KinematicAndJointsTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes)
{
    Physics::SetGravity(Vector3::zero());
    Rigidbody* pusher = Ball("Pusher", {-2, 0, 0});
    pusher->SetIsKinematic(true);
    Rigidbody* ball = Ball("Ball", {0, 0, 0});
    for (int i = 0; i < 60; ++i) {
        pusher->transform()->SetPosition({-2.0f + 0.05f * i, 0, 0});
        Step();
    }
    EXPECT_NEAR(pusher->worldCenterOfMass().x, -2.0f + 0.05f * 59, 1e-4f);
    EXPECT_GT(ball->transform()->position().x, 0.5f);
}

TEST_F(KinematicAndJointsTest, FixedJointKeepsTwoBodiesAtTheirOffset)
{
    GameObject* anchor = GameObject::Create("Anchor");
    anchor->transform()->SetPosition({0, 5, 0});
    anchor->AddComponent<BoxCollider>();
    anchor->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Rigidbody* weight = Ball("Weight", {1.5f, 5, 0});
    auto* joint = weight->gameObject()->AddComponent<FixedJoint>();
    joint->SetConnectedBody(anchor->GetComponent<Rigidbody>());
    Rigidbody* tail = Ball("Tail", {1.5f, 3.5f, 0}, 0.3f);
    // Without automatic configuration a fixed joint still keeps the pose it starts with.
    auto* tailJoint = tail->gameObject()->AddComponent<FixedJoint>();
    tailJoint->SetAutoConfigureConnectedAnchor(false);
    tailJoint->SetEnableCollision(true);
    tailJoint->SetConnectedBody(weight);
    Step(100);
    EXPECT_LT((weight->transform()->position() - Vector3(1.5f, 5, 0)).magnitude(), 0.03f);
    EXPECT_LT(
        (tail->transform()->position() - weight->transform()->position() - Vector3(0, -1.5f, 0)).magnitude(),
        0.03f);

    // Destroying the connected body breaks the joint for good: the weight falls.
    Object::Destroy(anchor);
    Step(30);
    EXPECT_TRUE(joint->isBroken());
    EXPECT_LT(weight->transform()->position().y, 4.0f);
    EXPECT_LT(
        (tail->transform()->position() - weight->transform()->position() - Vector3(0, -1.5f, 0)).magnitude(),
        0.03f);
}

TEST_F(KinematicAndJointsTest, HangingBodyKeepsSwingingAwake)
{
    // A limb glued to a wall: a frozen body with a chain hanging from it, pushed sideways.
    GameObject* glued = GameObject::Create("Glued");
    glued->transform()->SetPosition({0, 3, 0});
    glued->AddComponent<BoxCollider>()->SetSize({0.1f, 0.1f, 0.1f});
    auto* gluedBody = glued->AddComponent<Rigidbody>();
    gluedBody->SetConstraints(RigidbodyConstraints::FreezeAll);
    GameObject* arm = GameObject::Create("Arm");
    arm->transform()->SetPosition({0, 3, 0});
    auto* box = arm->AddComponent<BoxCollider>();
    box->SetSize({0.1f, 0.6f, 0.1f});
    box->SetCenter({0, -0.3f, 0});
    auto* armBody = arm->AddComponent<Rigidbody>();
    auto* joint = arm->AddComponent<CharacterJoint>();
    joint->SetConnectedBody(gluedBody);
    joint->SetSwingLimits(80, 80);
    joint->SetEnableCollision(false);
    Step();
    armBody->AddForce({0.8f, 0, 0}, ForceMode::Impulse);
    float lowestSpeed = 1e9f;
    for (int i = 0; i < 150; ++i) {
        Step();
        EXPECT_FALSE(armBody->IsSleeping()) << "step " << i;
        if (i > 100) lowestSpeed = std::min(lowestSpeed, armBody->velocity().magnitude());
    }
    EXPECT_FLOAT_EQ(glued->transform()->position().y, 3.0f);
    EXPECT_LT(lowestSpeed, 0.2f) << "the arm swings through its turning points";
}

TEST_F(KinematicAndJointsTest, AnimatedPartsFollowTheirBody)
{
    // A kinematic enemy whose hand and sensor hang from an arm bone that the animation turns.
    GameObject* enemy = GameObject::Create("Enemy");
    enemy->AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* arm = GameObject::Create("Arm", enemy->transform());
    GameObject* hand = GameObject::Create("Hand", arm->transform());
    hand->transform()->SetLocalPosition({2, 0, 0});
    hand->AddComponent<BoxCollider>();
    GameObject* sensor = GameObject::Create("Sensor", arm->transform());
    sensor->transform()->SetLocalPosition({-2, 0, 0});
    sensor->AddComponent<BoxCollider>()->SetIsTrigger(true);
    Step();
    RaycastHit hit;
    Ray down({0, 5, 0}, {0, -1, 0}), up({0, -5, 0}, {0, 1, 0});
    EXPECT_FALSE(Physics::Raycast(down, hit, 10.0f, LayerMask::ALL));
    EXPECT_FALSE(Physics::Raycast(up, hit, 10.0f, LayerMask::ALL));

    arm->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 90)); // hand up, sensor down
    Step();
    ASSERT_TRUE(Physics::Raycast(down, hit, 10.0f, LayerMask::ALL));
    EXPECT_EQ(hit.collider->gameObject(), hand);
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast(up, hit, 10.0f, LayerMask::ALL));
    EXPECT_EQ(hit.collider->gameObject(), sensor);
    EXPECT_NEAR(hit.point.y, -2.5f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast(Ray({2, 5, 0}, {0, -1, 0}), hit, 10.0f, LayerMask::ALL))
        << "not left behind";

    // Scaled, the parts grow as well as move; moving the enemy carries the turned parts along.
    arm->transform()->SetLocalScale({2, 2, 2});
    enemy->transform()->SetPosition({1, 0, 0});
    Step();
    ASSERT_TRUE(Physics::Raycast(Ray({1, 10, 0}, {0, -1, 0}), hit, 20.0f, LayerMask::ALL));
    EXPECT_EQ(hit.collider->gameObject(), hand);
    EXPECT_NEAR(hit.point.y, 5.0f, 1e-3f);
}

TEST_F(KinematicAndJointsTest, PartsBelowAMovedBoneLeaveTheirBody)
{
    // The part hangs from a bone without a collider of its own; the bone is moved under a static root while
    // the body falls.
    GameObject* body = GameObject::Create("Body");
    body->AddComponent<Rigidbody>();
    GameObject* bone = GameObject::Create("Bone", body->transform());
    GameObject* part = GameObject::Create("Part", bone->transform());
    part->transform()->SetLocalPosition({3, 0, 0});
    part->AddComponent<BoxCollider>();
    Step();
    bone->transform()->SetParent(GameObject::Create("Shelf")->transform());
    Step(30);
    EXPECT_LT(body->transform()->position().y, -1.0f) << "the body fell";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({3, 5, 0}, {0, -1, 0}), hit, 10.0f, LayerMask::ALL));
    EXPECT_EQ(hit.collider->gameObject(), part);
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-2f) << "the part stays on the shelf";
}

TEST_F(KinematicAndJointsTest, KinematicRagdollTurnedDynamicKeepsItsJoints)
{
    Floor();
    std::vector<GameObject*> bones = BuildRagdoll({0, 1.2f, 0}, true);
    Step(10);
    for (GameObject* bone : bones)
        bone->GetComponent<Rigidbody>()->SetIsKinematic(false);
    bones[0]->GetComponent<Rigidbody>()->AddForce({0, 0, 20}, ForceMode::Impulse);
    Step(150);
    const auto& layout = RagdollBones();
    for (size_t i = 1; i < bones.size(); ++i) {
        Transform* parent = bones[layout[i].parent]->transform();
        Vector3 attached = layout[i].joint - layout[layout[i].parent].joint;
        Vector3 now = Quaternion::Inverse(parent->rotation()) *
                      (bones[i]->transform()->position() - parent->position());
        EXPECT_LT((now - attached).magnitude(), 0.05f) << layout[i].name;
    }
    EXPECT_LT(bones[2]->transform()->position().y, 0.6f) << "the ragdoll fell";
}

TEST_F(KinematicAndJointsTest, AJointRemadeRightAfterAnAnimatedMoveHoldsItsBodiesAsTheyStand)
{
    // An arm: the upper part kinematic (as a bone under an animation), the lower part hanging from it.
    GameObject* upper = GameObject::Create("Upper");
    upper->transform()->SetPosition({0, 3, 0});
    auto* upperBox = upper->AddComponent<BoxCollider>();
    upperBox->SetSize({0.1f, 0.3f, 0.1f});
    upperBox->SetCenter({0, -0.15f, 0});
    upper->AddComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* lower = GameObject::Create("Lower", upper->transform());
    lower->transform()->SetPosition({0, 2.7f, 0});
    auto* lowerBox = lower->AddComponent<BoxCollider>();
    lowerBox->SetSize({0.09f, 0.3f, 0.09f});
    lowerBox->SetCenter({0, -0.15f, 0});
    auto* lowerBody = lower->AddComponent<Rigidbody>();
    lowerBody->SetIsKinematic(true);
    auto* elbow = lower->AddComponent<CharacterJoint>();
    elbow->SetConnectedBody(upper->GetComponent<Rigidbody>());
    Step(2);

    // A frame of animation swings the arm from the shoulder; the lower part's joint is remade before the
    // next step (its collider changed) and the part goes limp.
    upper->transform()->SetRotation(Quaternion::Euler(0, 0, 40));
    Vector3 elbowInUpper = upper->transform()->InverseTransformPoint(lower->transform()->position());
    lowerBox->SetSize({0.08f, 0.3f, 0.08f});
    lowerBody->SetIsKinematic(false);
    lowerBody->SetUseGravity(false);
    Step(50);
    EXPECT_LT((lower->transform()->position() - upper->transform()->TransformPoint(elbowInUpper)).magnitude(),
              0.01f)
        << "the elbow stays on the upper part";
}

} // namespace
} // namespace Engine::Testing
