#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Time.h"
#include "tests/game/enemies/EnemyFixture.h"

#include <string>
#include <vector>

using namespace Engine;

namespace Lumora::Sudsfire::Testing {
namespace {

using Kind = BodyHitPoint::Type;

class GluedRagdollTest : public EnemyFixture
{
};

// A joint's pivot as each of its two bodies carries it, taken when the joint starts holding them: a joint
// that opens later shows as a distance between the two.
struct Pivot
{
    Transform* own;
    Transform* connected;
    Vector3 inOwn;
    Vector3 inConnected;

    float Gap() const
    {
        return (own->TransformPoint(inOwn) - connected->TransformPoint(inConnected)).magnitude();
    }
    std::string Name() const { return own->gameObject()->name + " to " + connected->gameObject()->name; }
};

Pivot PivotOf(Joint& joint)
{
    Transform* own = joint.transform();
    Transform* connected = joint.connectedBody()->transform();
    return {own, connected, joint.anchor(),
            connected->InverseTransformPoint(own->TransformPoint(joint.anchor()))};
}

struct GluedLimb
{
    Kind part;
    Vector3 wallCentre; // beside an enemy that stands at the origin facing +z
    Vector3 wallSize;
};

// A limb's foam sits on its lower bone (elbow or knee); each wall's face is just within the foam's reach.
const GluedLimb GLUED_LIMBS[] = {
    {Kind::LeftForeArm, {-0.46f, 1.5f, 0}, {0.2f, 3, 3}},
    {Kind::RightForeArm, {0.46f, 1.5f, 0}, {0.2f, 3, 3}},
    {Kind::LeftArm, {-0.46f, 1.5f, 0}, {0.2f, 3, 3}},
    {Kind::LeftLeg, {-0.34f, 0.3f, 0}, {0.2f, 0.6f, 1}},
    {Kind::RightUpLeg, {0.34f, 0.3f, 0}, {0.2f, 0.6f, 1}},
    {Kind::Head, {0, 1.5f, 0.5f}, {1, 3, 0.2f}}, // in front of the face; the shot kills at once
};

// The joint that holds a glued part to its stuck foam.
Joint* GlueOf(BodyHitPoint& part)
{
    Rigidbody* foam = part.StickBehaviour() ? part.StickBehaviour()->ObjectRigidbody() : nullptr;
    for (Joint* joint : part.gameObject()->GetComponents<Joint>())
        if (joint->enabled() && foam && joint->connectedBody() == foam) return joint;
    return nullptr;
}

TEST_F(GluedRagdollTest, ADeadEnemyHangingFromAGluedLimbKeepsItsJointsClosed)
{
    constexpr float SPACING = 10.0f; // each enemy with its own wall, out of the others' reach
    constexpr float MAX_GAP = 0.02f; // an opening the body drawn on the bones shows as a tear
    // The blob is nudged by the body it touches before it freezes, so the glue may hold its limb a little off
    // the pose the two were joined in; the blob, some 30 cm across, hides that.
    constexpr float MAX_GLUE_GAP = 0.05f;
    struct Case
    {
        const GluedLimb* limb;
        CharacterEnemy* enemy;
        std::vector<Pivot> pivots; // the ragdoll's joints
        Pivot glue{};
    };
    std::vector<Case> cases;
    for (const GluedLimb& limb : GLUED_LIMBS) {
        Vector3 at(SPACING * static_cast<float>(cases.size()), 0, 0);
        CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", at, [](CharacterEnemy& e) {
            e.hitsToKill = 3;
            e.moveOnHit = false;
            e.useRig = false; // the limb stays where the animation holds it until it meets the wall
        });
        ASSERT_NE(enemy, nullptr);
        Box("Wall", at + limb.wallCentre, limb.wallSize);
        cases.push_back({&limb, enemy, {}, {}});
    }
    StepFrames(1); // the ragdoll's joints start at the enemy's first pose
    for (Case& c : cases) {
        for (CharacterJoint* joint : c.enemy->gameObject()->GetComponentsInChildren<CharacterJoint>())
            c.pivots.push_back(PivotOf(*joint));
        BodyHitPoint* part = Part(c.enemy, c.limb->part);
        ASSERT_NE(part, nullptr);
        part->OnObjectHitted({0, 0, 1}, part->transform()->position(), BulletData{});
    }
    StepSeconds(0.3f);
    for (Case& c : cases) {
        BodyHitPoint* part = Part(c.enemy, c.limb->part);
        ASSERT_TRUE(part->IsSticked()) << "the foam met the wall";
        Joint* glue = GlueOf(*part);
        ASSERT_NE(glue, nullptr);
        c.glue = PivotOf(*glue); // the dead limb stays where it was when the enemy died
        Hit(c.enemy, Kind::Head);
    }

    StepSeconds(3.0f); // hanging
    for (Case& c : cases) {
        EXPECT_TRUE(c.enemy->IsDead());
        EXPECT_TRUE(Part(c.enemy, c.limb->part)->StickBehaviour()->IsSticked());
        const std::string glued = "glued " + Part(c.enemy, c.limb->part)->gameObject()->name + ": ";
        for (const Pivot& pivot : c.pivots)
            EXPECT_LT(pivot.Gap(), MAX_GAP) << glued << pivot.Name() << " opened";
        EXPECT_LT(c.glue.Gap(), MAX_GLUE_GAP) << glued << "the limb came off its blob";
    }
}

TEST_F(GluedRagdollTest, ABodyGluedByTheHeadSlumpsBeneathItLikeOneGluedByALimb)
{
    // The enemy stands at the origin facing a wall this far ahead; the head shot throws it at the wall, where
    // the head's foam sticks with the body still upright or leaning.
    for (float wallDistance : {0.3f, 0.4f, 0.5f, 0.6f}) {
        SCOPED_TRACE(wallDistance);
        CharacterEnemy* enemy = SpawnEnemy("prefabs/enemies/enemy_standing", {0, 0, 0});
        GameObject* floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10}, PhysicsHelper::LAYER_FLOOR);
        GameObject* wall = Box("Wall", {0, 1.5f, wallDistance + 0.1f}, {3, 3, 0.2f});
        StepFrames(1);
        BodyHitPoint* head = Part(enemy, Kind::Head);
        Transform* hips = Part(enemy, Kind::Hips)->transform();
        Hit(enemy, Kind::Head, {0, 0, 1});
        for (int i = 0; i < 50 && !head->IsSticked(); ++i)
            StepFrames(1, Time::fixedDeltaTime);
        ASSERT_TRUE(head->IsSticked()) << "the foam met the wall";
        const float glued = hips->position().y;
        const Vector3 foam = head->StickBehaviour()->transform()->position();
        auto headToSpot = [&] {
            return (head->transform()->position() - head->StickBehaviour()->StickPoint()).magnitude();
        };
        const float reach = headToSpot();
        StepSeconds(3.0f);
        EXPECT_LT(hips->position().y, glued - 0.05f) << "the body sags, knees giving, below the glued head";
        EXPECT_GT(hips->position().y, 0.5f) << "held up by the head, not fallen";
        EXPECT_LT((head->StickBehaviour()->transform()->position() - foam).magnitude(), 0.01f)
            << "still on the wall";
        EXPECT_NEAR(headToSpot(), reach, 0.05f) << "the head turns where its foam holds it, and stays there";
        for (GameObject* o : {enemy->gameObject(), floor, wall})
            Object::DestroyImmediate(o);
    }
}

} // namespace
} // namespace Lumora::Sudsfire::Testing
