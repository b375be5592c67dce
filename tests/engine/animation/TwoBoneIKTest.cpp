/*
 * Checks two-bone IK at two levels. The first tests call the static Solve on limbs built from bare
 * transforms, over tables of poses and goals, and compare tip, bone lengths and bend direction
 * with plain geometry; one test goes through the component instead, for a limb with no bend to
 * read. The RigTest cases then let a RigBuilder run the constraint as frames are stepped, where
 * the question is which pose each solve starts from. Solving changes the limb in place, so
 * starting values and goals are taken beforehand.
 */
#include "engine/animation/Animator.h"
#include "engine/animation/Rig.h"
#include "engine/animation/TwoBoneIKConstraint.h"
#include "tests/support/HeadlessFixture.h"

using namespace Engine;

namespace {

// With these lengths the tip can be from 0.02 (fully folded) to 0.82 (straight) away from the
// root.
constexpr float UPPER = 0.42f;
constexpr float LOWER = 0.40f;

// Plain pointers to transforms owned by the scene. They are no longer usable once the limb's
// parent object is destroyed.
struct Limb
{
    Transform* root;
    Transform* mid;
    Transform* tip;
};

// A leg-like limb hanging from `origin`, turned by rootEuler, its knee bent by bend degrees about X.
Limb MakeLimb(Transform* parent, Vector3 origin, Vector3 rootEuler, float bend)
{
    Limb limb;
    limb.root = GameObject::Create("Root", parent)->transform();
    limb.root->SetLocalPositionAndRotation(origin, Quaternion::Euler(rootEuler));
    limb.mid = GameObject::Create("Mid", limb.root)->transform();
    // The tip hangs from the mid joint, so this rotation alone folds the lower bone. A bend of 90
    // under an unrotated root puts the tip at (0, -0.42, -0.40) from it, with the knee pointing to
    // +Z.
    limb.mid->SetLocalPositionAndRotation({0, -UPPER, 0}, Quaternion::Euler(bend, 0, 0));
    limb.tip = GameObject::Create("Tip", limb.mid)->transform();
    limb.tip->SetLocalPosition({0, -LOWER, 0});
    return limb;
}

// Unit normal of the plane through the three joints; its sign tells which way the knee bends. The
// forward-kneed limb from MakeLimb gives +X when unrotated. A straight limb has a zero cross
// product and thus no usable normal, so callers need some bend.
Vector3 BendNormal(const Limb& l)
{
    return Vector3::Cross(l.mid->position() - l.root->position(), l.tip->position() - l.mid->position())
        .normalized();
}

// Exact comparison, to prove that a rotation was left or put back and not recomputed to nearly the
// same value. It is stricter than comparing orientations: q and -q turn things alike but differ
// here.
bool SameBits(Quaternion a, Quaternion b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

struct Pose
{
    Vector3 rootEuler;
    float bend;
};
// Bends run from 2 to 120 degrees. None is 0, because the tests using this table need a bend plane
// to start from.
const Pose POSES[] = {{{0, 0, 0}, 20},    {{-30, 0, 0}, 45},    {{10, 40, 0}, 5},
                      {{0, -90, 25}, 70}, {{60, 10, -20}, 120}, {{0, 180, 0}, 2}};

// Goals as direction (relative to the tip's direction from the root, up to 60 degrees off) and reach
// fraction.
struct Goal
{
    Vector3 turn; // Euler degrees applied to the root-to-tip direction
    float reach;  // fraction of UPPER + LOWER
};
// Each reach lies between the folded limit, 0.02 / 0.82 or about 0.024, and 1, so a solver has no
// excuse for missing. The extremes are 0.1 (0.082 units) and 0.97 (about 0.795).
const Goal REACHABLE[] = {{{0, 0, 0}, 0.5f},     {{20, 0, 0}, 0.9f},  {{0, 35, 0}, 0.3f},
                          {{-40, 10, 0}, 0.97f}, {{0, 0, 55}, 0.75f}, {{15, -50, 5}, 0.6f},
                          {{0, 0, 0}, 0.1f}};

Vector3 GoalPosition(const Limb& l, const Goal& g)
{
    Vector3 dir = (l.tip->position() - l.root->position()).normalized();
    // Turn about axes through the root in world space.
    Vector3 turned = Quaternion::Euler(g.turn) * dir;
    // Scales by full limb length: a reach of 0.5 puts the goal 0.41 from the root. Uses the
    // current tip direction, so it must be called before solving.
    return l.root->position() + turned * (g.reach * (UPPER + LOWER));
}

class TwoBoneIKTest : public Testing::HeadlessFixture
{
};

} // namespace

TEST_F(TwoBoneIKTest, ReachableTargetsAreReachedOverATableOfPoses)
{
    for (const Pose& pose : POSES) {
        for (const Goal& goal : REACHABLE) {
            // A fresh limb for each combination, as the previous solve has already bent the old
            // one.
            GameObject* body = GameObject::Create("Body");
            Limb limb = MakeLimb(body->transform(), {0.1f, 0.9f, 0}, pose.rootEuler, pose.bend);
            Vector3 normalBefore = BendNormal(limb);
            Vector3 target = GoalPosition(limb, goal);
            TwoBoneIKConstraint::Solve(*limb.root, *limb.mid, *limb.tip, target, 1.0f);
            float miss = Vector3::Distance(limb.tip->position(), target);
            EXPECT_LT(miss, 1e-3f) << "pose " << pose.rootEuler << " bend " << pose.bend << " goal "
                                   << goal.turn << " reach " << goal.reach;
            // The bones keep their lengths and the knee keeps bending the same way.
            EXPECT_NEAR(Vector3::Distance(limb.root->position(), limb.mid->position()), UPPER, 1e-4f);
            EXPECT_NEAR(Vector3::Distance(limb.mid->position(), limb.tip->position()), LOWER, 1e-4f);
            // Skips goals where the limb ends up nearly straight or nearly folded, since the
            // normal is unreliable there. The lower bound works out at about 0.074, so the present
            // table passes entirely.
            if (goal.reach < 0.999f && goal.reach > 0.05f + std::fabs(UPPER - LOWER) / (UPPER + LOWER)) {
                // Swinging the limb to a goal up to 60 degrees off may tilt its plane, so 0.4
                // allows about 66 degrees. A knee flipped to the other side would make the product
                // negative.
                EXPECT_GT(Vector3::Dot(BendNormal(limb), normalBefore), 0.4f)
                    << "pose " << pose.rootEuler << " goal " << goal.turn;
            }
            Object::DestroyImmediate(body);
        }
    }
}

TEST_F(TwoBoneIKTest, TargetInTheBendPlaneKeepsThePlane)
{
    for (const Pose& pose : POSES) {
        GameObject* body = GameObject::Create("Body");
        Limb limb = MakeLimb(body->transform(), {0, 0.9f, 0}, pose.rootEuler, pose.bend);
        Vector3 normal = BendNormal(limb);
        // Closer along a line inside the plane, turned about the normal.
        Vector3 dir = (limb.tip->position() - limb.root->position()).normalized();
        // The direction is perpendicular to the normal, so turning it about the normal keeps it in
        // the bend plane. The goal is 0.6 units out, within the 0.82 limit.
        Vector3 target = limb.root->position() + Quaternion::AngleAxis(25, normal) * dir * 0.6f;
        TwoBoneIKConstraint::Solve(*limb.root, *limb.mid, *limb.tip, target, 1.0f);
        EXPECT_LT(Vector3::Distance(limb.tip->position(), target), 1e-3f);
        // Nothing calls for leaving the plane here, so the tolerance is below one degree.
        EXPECT_GT(Vector3::Dot(BendNormal(limb), normal), 0.9999f) << "pose " << pose.rootEuler;
        Object::DestroyImmediate(body);
    }
}

TEST_F(TwoBoneIKTest, UnreachableTargetStraightensTheLimbTowardsIt)
{
    // Each target is at least 3 units from the root, far beyond 0.82.
    const Vector3 FAR_TARGETS[] = {
        {2.4f, 4.51f, -0.77f}, {-2.4f, 4.51f, -0.77f}, {0, -5, 0}, {3, 0.9f, 0.5f}};
    for (const Pose& pose : POSES) {
        for (Vector3 target : FAR_TARGETS) {
            GameObject* body = GameObject::Create("Body");
            Limb limb = MakeLimb(body->transform(), {0, 0.9f, 0}, pose.rootEuler, pose.bend);
            TwoBoneIKConstraint::Solve(*limb.root, *limb.mid, *limb.tip, target, 1.0f);
            Vector3 a = limb.root->position();
            Vector3 toward = (target - a).normalized();
            // For the target at (0, -5, 0) this gives a tip at y 0.08, with the mid joint expected
            // at y 0.48 on the same line.
            Vector3 expectedTip = a + toward * (UPPER + LOWER);
            EXPECT_LT(Vector3::Distance(limb.tip->position(), expectedTip), 2e-3f)
                << "pose " << pose.rootEuler << " target " << target;
            EXPECT_LT(Vector3::Distance(limb.mid->position(), a + toward * UPPER), 2e-3f);
            Object::DestroyImmediate(body);
        }
    }
}

TEST_F(TwoBoneIKTest, WeightMovesTheTipLinearlyAndZeroLeavesThePose)
{
    for (const Pose& pose : POSES) {
        for (float w : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            GameObject* body = GameObject::Create("Body");
            Limb limb = MakeLimb(body->transform(), {0, 0.9f, 0}, pose.rootEuler, pose.bend);
            Quaternion root0 = limb.root->localRotation(), mid0 = limb.mid->localRotation();
            Vector3 tip0 = limb.tip->position();
            Vector3 target = GoalPosition(limb, {{25, 15, 0}, 0.7f});
            TwoBoneIKConstraint::Solve(*limb.root, *limb.mid, *limb.tip, target, w);
            // The weight blends the tip's position along a straight line, not the joint angles,
            // which would carry the tip along a curve. At 0.25 it has covered a quarter of the way
            // to the target.
            EXPECT_LT(Vector3::Distance(limb.tip->position(), Vector3::Lerp(tip0, target, w)), 1e-3f)
                << "weight " << w << " pose " << pose.rootEuler;
            if (w == 0) {
                // The distance check would let a tiny rewrite through, so weight 0 is also held to
                // untouched rotations.
                EXPECT_TRUE(SameBits(limb.root->localRotation(), root0));
                EXPECT_TRUE(SameBits(limb.mid->localRotation(), mid0));
            }
            Object::DestroyImmediate(body);
        }
    }
}

TEST_F(TwoBoneIKTest, StraightLimbBendsAboutItsRememberedPlane)
{
    GameObject* body = GameObject::Create("Body");
    Limb limb = MakeLimb(body->transform(), {0, 0.9f, 0}, {0, 0, 0}, 0);
    GameObject* goal = GameObject::Create("Goal");
    auto* ik = body->AddComponent<TwoBoneIKConstraint>();
    ik->root = limb.root;
    ik->mid = limb.mid;
    ik->tip = limb.tip;
    ik->target = goal->transform();
    // A straight leg pulled up bends its knee about its right axis (the knee goes forward, +Z).
    goal->transform()->SetPosition({0, 0.4f, 0});
    ik->Evaluate(1);
    EXPECT_LT(Vector3::Distance(limb.tip->position(), goal->transform()->position()), 1e-3f);
    EXPECT_GT(limb.mid->position().z, 0.05f);
}

namespace {
// A slightly bent limb with a rig, one constraint and its target, all under one model. There is no
// Animator by default, so nothing but the rig moves the bones unless a test adds one.
class RigTest : public Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        model = GameObject::Create("Model");
        limb = MakeLimb(model->transform(), {0, 0.9f, 0}, {0, 0, 0}, 15);
        GameObject* rigObject = GameObject::Create("Main Rig", model->transform());
        rig = rigObject->AddComponent<Rig>();
        GameObject* ikObject = GameObject::Create("Left Leg IK", rigObject->transform());
        ik = ikObject->AddComponent<TwoBoneIKConstraint>();
        controller = GameObject::Create("Left Leg Controller", ikObject->transform())->transform();
        ik->root = limb.root;
        ik->mid = limb.mid;
        ik->tip = limb.tip;
        ik->target = controller;
        builder = model->AddComponent<RigBuilder>();
        builder->layers.push_back({rig, true});
        // About 0.62 from the limb's root, so the tip can reach it at full weight.
        controller->SetPosition({-0.3f, 0.4f, 0.2f});
        // Taken before any frame is stepped, so this is the pose without IK that the tests measure
        // against.
        rest = {limb.root->localRotation(), limb.mid->localRotation()};
        restTip = limb.tip->position();
    }

    GameObject* model = nullptr;
    Limb limb{};
    Rig* rig = nullptr;
    TwoBoneIKConstraint* ik = nullptr;
    Transform* controller = nullptr;
    RigBuilder* builder = nullptr;
    std::pair<Quaternion, Quaternion> rest;
    Vector3 restTip;
};
} // namespace

TEST_F(RigTest, RigBuilderSolvesEveryFrameWithoutBuildingOnItsOwnResult)
{
    ik->weight = 0.5f;
    StepFrames(1);
    Vector3 once = limb.tip->position();
    EXPECT_LT(Vector3::Distance(once, Vector3::Lerp(restTip, controller->position(), 0.5f)), 1e-3f);
    StepFrames(10);
    // If each frame started from the last result, weight 0.5 would halve the remaining distance
    // every time: 0.75 of the way after two frames and over 0.999 after eleven.
    EXPECT_LT(Vector3::Distance(limb.tip->position(), once), 1e-5f) << "no drift across frames";
    ik->weight = 1;
    StepFrames(1);
    EXPECT_LT(Vector3::Distance(limb.tip->position(), controller->position()), 1e-3f);
    // The bones still hold the full-weight solution from the frame before, and no animation resets
    // them. Skipping the solve is therefore not enough; the earlier pose has to be put back.
    ik->weight = 0;
    StepFrames(1);
    EXPECT_TRUE(SameBits(limb.root->localRotation(), rest.first)) << "weight 0 gives the pose back";
    EXPECT_TRUE(SameBits(limb.mid->localRotation(), rest.second));
}

TEST_F(RigTest, RigWeightAndLayerFlagScaleTheConstraint)
{
    rig->weight = 0.5f;
    StepFrames(1);
    EXPECT_LT(Vector3::Distance(limb.tip->position(), Vector3::Lerp(restTip, controller->position(), 0.5f)),
              1e-3f);
    // Switching the layer off freezes the half-way pose from the last solve, whereas a weight of 0
    // on an active layer, tested next, returns the bones to rest.
    builder->layers[0].active = false;
    StepFrames(1);
    EXPECT_LT(Vector3::Distance(limb.tip->position(), Vector3::Lerp(restTip, controller->position(), 0.5f)),
              1e-3f)
        << "an inactive layer leaves the bones as they are";
    builder->layers[0].active = true;
    rig->weight = 0;
    StepFrames(1);
    EXPECT_LT(Vector3::Distance(limb.tip->position(), restTip), 1e-5f);
}

TEST_F(RigTest, DisabledAnimatorStopsTheRigsToo)
{
    auto* animator = model->AddComponent<Animator>();
    StepFrames(1);
    // An animator with no controller does not hold the rig back; only disabling it does.
    EXPECT_LT(Vector3::Distance(limb.tip->position(), controller->position()), 1e-3f);
    animator->SetEnabled(false);
    limb.root->SetLocalRotation(Quaternion::Euler(0, 0, 40)); // the ragdoll moved it
    Quaternion moved = limb.root->localRotation();
    StepFrames(3);
    // Compared exactly, because a rig still running would either solve from this pose or restore
    // the older one over it.
    EXPECT_TRUE(SameBits(limb.root->localRotation(), moved));
}

TEST_F(RigTest, AnimatedBonesAreSolvedFromTheFramesPose)
{
    // A clip keys the upper bone every frame; IK lands the tip on the target from that pose each frame.
    AnimationClip clip;
    clip.length = 1;
    clip.loop = true;
    BoneTrack track;
    // Tracks find their bone by name; this is the name MakeLimb gives the upper bone.
    track.bone = "Root";
    track.rotation = {{0, Quaternion::Euler(-20, 0, 0)}, {0.5f, Quaternion::Euler(20, 0, 0)}};
    clip.tracks.push_back(track);
    AnimatorController c;
    AnimatorControllerLayer layer;
    AnimatorState swing;
    swing.name = "Swing";
    swing.motion = &clip;
    layer.states.push_back(swing);
    c.layers.push_back(layer);
    ASSERT_EQ(c.Prepare().message, "");
    auto* animator = model->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(&c);
    for (int i = 0; i < 30; ++i) {
        StepFrames(1);
        ASSERT_LT(Vector3::Distance(limb.tip->position(), controller->position()), 1e-3f) << "frame " << i;
    }
    // With the rig out of the way, the bone shows the clip's own pose, proving that the animation
    // was driving it.
    builder->SetEnabled(false);
    animator->Play("Swing", 0, 0.25f);
    StepFrames(1);
    // Time 0.25 is midway between the keys at 0 and 0.5, so -20 and 20 degrees average to 0. The
    // clip turns 80 degrees per second there, so even a sixtieth of a second of extra playback
    // would be 1.3 degrees off and fail.
    EXPECT_NEAR(Quaternion::Angle(limb.root->localRotation(), Quaternion::identity()), 0, 1e-2f);
}
