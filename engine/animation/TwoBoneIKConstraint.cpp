/*
 * Solves a two-bone limb in closed form and keeps the result from feeding back into the next
 * frame. Each evaluation first undoes its previous write where the bones still hold it, records
 * the pose, solves, then stores what the bones now hold for the next comparison. The bend axis is
 * carried from one solve to the next so that a straight limb still knows which way to fold.
 * Lifecycle events bump the shared rig generation, which makes rigs gather their constraints
 * again.
 */
#include "engine/animation/TwoBoneIKConstraint.h"

#include "engine/content/Registry.h"

#include <algorithm>
#include <cmath>

namespace Engine {

REGISTER_COMPONENT(TwoBoneIKConstraint);

namespace {
constexpr float MIN_BONE_LENGTH = 1e-5f;
constexpr float MIN_AXIS_SQR = 1e-10f;

// The angle opposite side `a` of a triangle with sides a, b, c (radians).
float TriangleAngle(float a, float b, float c)
{
    // Law of cosines: sides 1, 1, 1 give a cosine of 0.5, so 60 degrees. Both b and c are
    // divisors, so Solve rejects tiny bones before calling this.
    float cosine = (b * b + c * c - a * a) / (2.0f * b * c);
    // Rounding can push the cosine of a flat triangle just past 1, where acos returns NaN.
    return std::acos(std::clamp(cosine, -1.0f, 1.0f));
}

bool SameBits(Quaternion a, Quaternion b)
{
    // Exact comparison is intended: any difference means something else has posed the bone since.
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
} // namespace

TwoBoneIKConstraint::~TwoBoneIKConstraint()
{
    ++Internal::RigConstraintGeneration();
}

void TwoBoneIKConstraint::OnEnable()
{
    ++Internal::RigConstraintGeneration();
}

void TwoBoneIKConstraint::OnDisable()
{
    // Hands the bones back before the constraint goes idle, or the last solved pose would stay on
    // bones that nothing animates.
    Restore();
    ++Internal::RigConstraintGeneration();
}

void TwoBoneIKConstraint::OnTransformParentChanged()
{
    ++Internal::RigConstraintGeneration();
}

void TwoBoneIKConstraint::Fields(FieldVisitor& v)
{
    v("weight", weight, FieldMeta::Range(0, 1));
    v("root", root);
    v("mid", mid);
    v("tip", tip);
    v("target", target);
    v("targetPositionWeight", targetPositionWeight, FieldMeta::Range(0, 1));
    v("targetRotationWeight", targetRotationWeight, FieldMeta::Range(0, 1));
}

Vector3 TwoBoneIKConstraint::Solve(Transform& root, Transform& mid, Transform& tip, Vector3 targetPosition,
                                   float weight, Vector3 bendAxis)
{
    weight = std::clamp(weight, 0.0f, 1.0f);
    Vector3 a = root.position(), b = mid.position(), c = tip.position();
    Vector3 ab = b - a, bc = c - b, ac = c - a;
    Vector3 at = Vector3::LerpUnclamped(c, targetPosition, weight) - a;
    float abLen = ab.magnitude(), bcLen = bc.magnitude(), acLen = ac.magnitude(), atLen = at.magnitude();
    Vector3 axis = Vector3::Cross(ab, bc);
    // Nearly parallel bones give a cross product too short to define a plane, so the caller's axis
    // is used, then the root's right.
    if (axis.sqrMagnitude() < MIN_AXIS_SQR * abLen * bcLen) axis = bendAxis;
    if (axis.sqrMagnitude() < MIN_AXIS_SQR) axis = root.right();
    axis = axis.normalized();
    if (weight <= 0 || abLen < MIN_BONE_LENGTH || bcLen < MIN_BONE_LENGTH) return axis;

    // Open or close the middle joint until root-to-tip has the root-to-goal length (clamped to what the
    // bones can span), turning in the limb's own bend plane.
    float reach = std::clamp(atLen, std::fabs(abLen - bcLen), abLen + bcLen);
    // Positive delta folds the joint further. With bones of length 1 and 1, a straight limb (180
    // degrees) and a goal at distance 1 (60 degrees) turn it by 120 degrees.
    float delta = TriangleAngle(acLen, abLen, bcLen) - TriangleAngle(reach, abLen, bcLen);
    if (delta != 0) mid.SetRotation(Quaternion::AngleAxis(delta * Mathf::Rad2Deg, axis) * mid.rotation());

    // Then swing the whole limb from the root so that the tip lies on the line to the goal.
    Vector3 newAc = tip.position() - a;
    // The tip is read again because the middle joint has just moved it. A goal or tip on top of
    // the root gives no direction to swing along.
    if (atLen > MIN_BONE_LENGTH && newAc.sqrMagnitude() > MIN_BONE_LENGTH * MIN_BONE_LENGTH)
        root.SetRotation(Quaternion::FromToRotation(newAc, at) * root.rotation());
    return axis;
}

void TwoBoneIKConstraint::Restore()
{
    if (!hasWritten_) return;
    hasWritten_ = false;
    // Each bone is checked separately, so one that was keyed since keeps its new pose while the
    // others go back.
    if (Transform* r = writtenRoot_.Get(); r && SameBits(r->localRotation(), wroteRoot_))
        r->SetLocalRotation(baseRoot_);
    if (Transform* m = writtenMid_.Get(); m && SameBits(m->localRotation(), wroteMid_))
        m->SetLocalRotation(baseMid_);
    if (Transform* t = writtenTip_.Get(); t && SameBits(t->localRotation(), wroteTip_))
        t->SetLocalRotation(baseTip_);
}

void TwoBoneIKConstraint::Evaluate(float rigWeight)
{
    // Comes before the early returns, so a constraint with zero weight or a lost target also
    // releases the pose.
    Restore();
    if (!isActiveAndEnabled()) return;
    Transform *r = root.Get(), *m = mid.Get(), *t = tip.Get(), *goal = target.Get();
    if (!r || !m || !t || !goal) return;
    float w = std::clamp(weight, 0.0f, 1.0f) * std::clamp(rigWeight, 0.0f, 1.0f);
    if (w <= 0) return;

    baseRoot_ = r->localRotation();
    baseMid_ = m->localRotation();
    baseTip_ = t->localRotation();
    // Taken before Solve turns the root: the axis must leave and re-enter the root's space through
    // the same rotation.
    Quaternion rootRotation = r->rotation();
    Vector3 remembered =
        lastBendAxisLocal_.sqrMagnitude() > 0 ? rootRotation * lastBendAxisLocal_ : Vector3::zero();
    Vector3 axis =
        Solve(*r, *m, *t, goal->position(), w * std::clamp(targetPositionWeight, 0.0f, 1.0f), remembered);
    lastBendAxisLocal_ = Quaternion::Inverse(rootRotation) * axis;
    // Applied after the solve, since turning the parent bones also carries the tip's world
    // rotation along.
    float rotationWeight = w * std::clamp(targetRotationWeight, 0.0f, 1.0f);
    if (rotationWeight > 0)
        t->SetRotation(Quaternion::Slerp(t->rotation(), goal->rotation(), rotationWeight));

    writtenRoot_ = r;
    writtenMid_ = m;
    writtenTip_ = t;
    // Read back from the transforms rather than computed, so the exact comparison in Restore
    // matches what they really hold.
    wroteRoot_ = r->localRotation();
    wroteMid_ = m->localRotation();
    wroteTip_ = t->localRotation();
    hasWritten_ = true;
}

} // namespace Engine
