#pragma once

#include "engine/animation/Rig.h"
#include "engine/base/Math.h"
#include "engine/scene/Transform.h"

namespace Engine {

/// Bends a two-bone limb (upper arm, forearm, hand; thigh, shin, foot) so that its tip reaches the target.
///
/// The solve is analytic: the middle joint opens or closes until root-to-tip has the root-to-goal length,
/// turning about the normal of the plane the three bones make in the animated pose (so an elbow or knee keeps
/// bending the way it did), then the root turns the tip onto the goal. The goal is the tip's animated
/// position moved towards the target by weight × targetPositionWeight: weight 0 leaves the pose untouched,
/// 1 puts the tip on a reachable target, and a target out of reach straightens the limb towards it.
/// A limb that is straight in the pose bends about the last plane it had (or the root's right axis).
class TwoBoneIKConstraint : public Behaviour, public IRigConstraint
{
public:
    ~TwoBoneIKConstraint() override;

    float weight = 1; // 0..1
    Ref<Transform> root;
    Ref<Transform> mid;
    Ref<Transform> tip;
    Ref<Transform> target;
    float targetPositionWeight = 1; // 0..1
    float targetRotationWeight = 0; // 0..1: how far the tip turns to the target's rotation

    void Evaluate(float rigWeight) override;

    /// One solve on three bones towards a world position, blended by weight (0..1). bendAxis: the world
    /// axis the middle joint turns about when the bones are in a line (left unchanged when not needed);
    /// returns the axis used, which callers may keep for the next straight pose.
    static Vector3 Solve(Transform& root, Transform& mid, Transform& tip, Vector3 targetPosition,
                         float weight, Vector3 bendAxis = Vector3::zero());

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

private:
    void Restore();

    // What the last solve wrote and what the bones held before it: when the bones still hold what was
    // written (no animation keyed them since), they go back to the held pose before the next solve, so a
    // solve never builds on its own result.
    bool hasWritten_ = false;
    Ref<Transform> writtenRoot_, writtenMid_, writtenTip_;
    Quaternion baseRoot_, baseMid_, baseTip_;
    Quaternion wroteRoot_, wroteMid_, wroteTip_;
    Vector3 lastBendAxisLocal_; // in the root's parent space
};

} // namespace Engine
