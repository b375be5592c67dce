/*
 * Tween cases that scale, turn and move a transform, with the functions that start them. A case
 * captures its starting pose in the constructor, Invoke computes the present pose from that start
 * and the tween's progress, and DefaultComplete writes the final pose directly. Because steps work
 * from the stored start, they don't drift, but they overwrite changes made to the same property
 * meanwhile. The look-at and follow cases work out their goal again at each step, and the two
 * Bezier cases share the curve helpers. The DO functions turn a component into its transform and
 * hand the case to StartTweenCase.
 */
#include "core/tween/TransformTweens.h"

#include "engine/base/Random.h"

#include <cmath>

namespace Lumora {

using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector3;
namespace Mathf = Engine::Mathf;

namespace {
// Fraction of a phase; 0 for an empty phase.
float Fraction(float elapsed, float length)
{
    // The clamp holds a phase at its end when the elapsed time runs past it, and the length test
    // avoids dividing by zero. For example, 0.15 of a 0.3 phase gives 0.5, and 0.4 gives 1.
    return length > 0 ? Mathf::Clamp01(elapsed / length) : 0.0f;
}
} // namespace

// ---- push scale ----

TweenCaseTransfomPushScale::TweenCaseTransfomPushScale(Transform* object, Vector3 firstScale_,
                                                       Vector3 secondScale_, float firstScaleTime_,
                                                       float secondScaleTime_, Ease::Type firstScaleEasing_,
                                                       Ease::Type secondScaleEasing_)
    : TweenCaseFunction(object, secondScale_), firstScale(firstScale_), secondScale(secondScale_),
      firstScaleTime(firstScaleTime_), secondScaleTime(secondScaleTime_), firstScaleEasing(firstScaleEasing_),
      secondScaleEasing(secondScaleEasing_)
{
    if (object) startValue = object->localScale();
}

void TweenCaseTransfomPushScale::Invoke(float)
{
    // Both phases share one progress value, so the time is rebuilt from it. With phases of 0.1 and
    // 0.3 the duration is 0.4; state 0.5 gives 0.2 elapsed, which is 0.1 into the second phase, a
    // fraction of one third.
    float elapsed = duration * state;
    if (elapsed <= firstScaleTime) {
        // Each phase is shaped by its own easing type, so the easing of the case itself has no
        // effect here.
        float p = Ease::Interpolate(Fraction(elapsed, firstScaleTime), firstScaleEasing);
        TargetObject().SetLocalScale(TweenValue::Lerp(startValue, firstScale, p));
    } else {
        // The length is what remains of the duration, not secondScaleTime, so the second phase
        // ends exactly with the tween.
        float p = Ease::Interpolate(Fraction(elapsed - firstScaleTime, duration - firstScaleTime),
                                    secondScaleEasing);
        // Starts from firstScale, where the first phase ended, so the scale is continuous between
        // the phases.
        TargetObject().SetLocalScale(TweenValue::Lerp(firstScale, secondScale, p));
    }
}

void TweenCaseTransfomPushScale::DefaultComplete()
{
    TargetObject().SetLocalScale(secondScale);
}

// ---- ping-pong scale ----

TweenCaseTransfomPingPongScale::TweenCaseTransfomPingPongScale(Transform* object, float minValue_,
                                                               float maxValue_,
                                                               Ease::Type positiveScaleEasing_,
                                                               Ease::Type negativeScaleEasing_)
    : TweenCaseFunction(object, minValue_), minValue(minValue_), maxValue(maxValue_),
      positiveScaleEasing(positiveScaleEasing_), negativeScaleEasing(negativeScaleEasing_)
{
    // The object's present scale is not read: the cycle starts at minValue, and an object of
    // another size jumps to it.
    startValue = minValue_;
}

void TweenCaseTransfomPingPongScale::Invoke(float deltaTime)
{
    // This case counts time from the deltas it is given instead of using state, so setting state
    // alone does not move it.
    elapsed += deltaTime;
    // One cycle is up, then down, in equal halves. With duration 1, scales 1 to 1.2 and linear
    // easing, 0.75 elapsed is halfway through the second half and gives 1.1.
    float half = duration * 0.5f;
    float scale;
    if (elapsed < half) {
        scale = TweenValue::Lerp(minValue, maxValue,
                                 Ease::Interpolate(Fraction(elapsed, half), positiveScaleEasing));
    } else {
        scale = TweenValue::Lerp(maxValue, minValue,
                                 Ease::Interpolate(Fraction(elapsed - half, half), negativeScaleEasing));
    }
    // The three axes get the same value, so a non-uniform scale is lost at the first step.
    TargetObject().SetLocalScale(Vector3(scale, scale, scale));
}

void TweenCaseTransfomPingPongScale::DefaultComplete()
{
    // The end is minValue, not the scale the object had before the tween.
    TargetObject().SetLocalScale(Vector3(minValue, minValue, minValue));
}

// ---- look at ----

TweenCaseTransfomLookAt::TweenCaseTransfomLookAt(Transform* object, Vector3 point)
    : TweenCaseFunction(object, point)
{
    if (object) startRotation = object->rotation();
}

Quaternion TweenCaseTransfomLookAt::Aim() const
{
    // Measured from the object's present position, so the aim stays right while something else
    // moves the object.
    Vector3 direction = resultValue - TargetObject().position();
    // Closer than about a millionth of a unit there is no usable direction, so the present
    // rotation is kept.
    if (direction.sqrMagnitude() < 1e-12f) return TargetObject().rotation();
    return Quaternion::LookRotation(direction);
}

void TweenCaseTransfomLookAt::Invoke(float)
{
    // The unclamped slerp lets easings that leave 0..1, such as back and elastic, turn past the
    // target and return.
    TargetObject().SetRotation(Quaternion::SlerpUnclamped(startRotation, Aim(), Interpolate(state)));
}

void TweenCaseTransfomLookAt::DefaultComplete()
{
    TargetObject().SetRotation(Aim());
}

TweenCaseTransfomLookAt2D::TweenCaseTransfomLookAt2D(Transform* object, Vector3 point, LookAtAxis axis_)
    : TweenCaseFunction(object, point), axis(axis_), startAngle(0)
{
    // The axis value doubles as the index of the Euler component, here and in Apply, so LookAtAxis
    // must keep the order x, y, z.
    if (object) startAngle = object->eulerAngles()[static_cast<int>(axis)];
}

float TweenCaseTransfomLookAt2D::TargetAngle() const
{
    // Each axis uses the two components of this offset that lie in its plane of rotation and
    // ignores the third.
    Vector3 d = resultValue - TargetObject().position();
    switch (axis) {
    case LookAtAxis::X:
        // +90 about x turns +Z to -Y.
        return std::atan2(-d.y, d.z) * Mathf::Rad2Deg;
    case LookAtAxis::Y:
        // Turns +Z towards the point: an offset along +Z gives 0, one along +X gives 90.
        return std::atan2(d.x, d.z) * Mathf::Rad2Deg;
    case LookAtAxis::Z:
        // Z leaves the switch for the return below, which also gives the function a result for any
        // other value.
        break;
    }
    // About z it is +X that is aimed, not +Z: an offset along +X gives 0, one along +Y gives 90.
    return std::atan2(d.y, d.x) * Mathf::Rad2Deg;
}

void TweenCaseTransfomLookAt2D::Apply(float angle)
{
    // The angles are read afresh and one is replaced, so turns about the other two axes made
    // between steps are kept.
    Vector3 euler = TargetObject().eulerAngles();
    euler[static_cast<int>(axis)] = angle;
    TargetObject().SetEulerAngles(euler);
}

void TweenCaseTransfomLookAt2D::Invoke(float)
{
    // DeltaAngle gives the signed shortest turn. From 350 to a target of 10 it is +20, so halfway
    // the angle is 360; a plain blend would swing back through 340 degrees.
    Apply(startAngle + Mathf::DeltaAngle(startAngle, TargetAngle()) * Interpolate(state));
}

void TweenCaseTransfomLookAt2D::DefaultComplete()
{
    Apply(TargetAngle());
}

// ---- shake ----

TweenCaseTransfomShake::TweenCaseTransfomShake(Transform* object, float magnitude)
    : TweenCaseFunction(object, magnitude)
{
    // The resting place: steps offset from it and completion returns to it.
    if (object) startPosition = object->position();
}

void TweenCaseTransfomShake::Invoke(float)
{
    // The direction is random at each step, while the distance is the magnitude times eased
    // progress, so with linear easing the shake grows over time. A magnitude of 0.5 at progress
    // 0.2 displaces by 0.1. Offsetting from startPosition, not from the last position, keeps the
    // object from wandering off.
    TargetObject().SetPosition(startPosition +
                               Engine::Random::onUnitSphere() * (resultValue * Interpolate(state)));
}

void TweenCaseTransfomShake::DefaultComplete()
{
    // The last step leaves the object displaced, often by nearly the full magnitude, so it has to
    // be put back.
    TargetObject().SetPosition(startPosition);
}

// ---- curves and paths ----

Vector3 BezierControlPoint(Vector3 a, Vector3 b, float upOffset, float rightOffset)
{
    // The horizontal direction to the right of travel: going along +Z it is +X. If b is straight
    // above or below a, the cross product is zero and there is no side to offset towards.
    Vector3 right = Vector3::Cross(Vector3::up(), b - a).normalized();
    // The offsets apply to the midpoint. From (0,0,0) to (0,0,10) with up 2 and right 1 the
    // control point is (1,2,5). The curve passes halfway to it, through (0.5,1,5), so the offsets
    // are twice the actual bulge.
    return (a + b) * 0.5f + Vector3::up() * upOffset + right * rightOffset;
}

Vector3 BezierPoint(Vector3 a, Vector3 control, Vector3 b, float t)
{
    float u = 1.0f - t;
    // The three weights add up to 1; at t 0.5 they are 0.25, 0.5 and 0.25. t is not clamped, so
    // below 0 or above 1 the point runs on along the curve beyond its ends.
    return a * (u * u) + control * (2.0f * u * t) + b * (t * t);
}

TweenCaseBezierTransfomPosition::TweenCaseBezierTransfomPosition(Transform* object, Vector3 resultValue_,
                                                                 float upOffset_, float rightOffset_)
    : TweenCaseFunction(object, resultValue_), upOffset(upOffset_), rightOffset(rightOffset_)
{
    if (object) startValue = object->position();
}

void TweenCaseBezierTransfomPosition::Invoke(float)
{
    // Derived at each step instead of stored, so it stays in line with both end points.
    Vector3 control = BezierControlPoint(startValue, resultValue, upOffset, rightOffset);
    TargetObject().SetPosition(BezierPoint(startValue, control, resultValue, Interpolate(state)));
}

void TweenCaseBezierTransfomPosition::DefaultComplete()
{
    TargetObject().SetPosition(resultValue);
}

TweenCaseBezierTransfomFollow::TweenCaseBezierTransfomFollow(Transform* object, Transform* target_,
                                                             float upOffset_, float rightOffset_)
    : TweenCaseFunction(object, target_ ? target_->position() : Vector3()), target(target_),
      upOffset(upOffset_), rightOffset(rightOffset_)
{
    // The constructor has already taken the target's position as the end, or a default Vector3
    // when there is no target.
    if (object) startValue = object->position();
}

void TweenCaseBezierTransfomFollow::Invoke(float)
{
    // When there is no target to read, the last known end stays in use and the move still
    // finishes.
    if (target) resultValue = target->position();
    // The control point is built from the new end, so the whole curve bends along as the target
    // moves.
    Vector3 control = BezierControlPoint(startValue, resultValue, upOffset, rightOffset);
    TargetObject().SetPosition(BezierPoint(startValue, control, resultValue, Interpolate(state)));
}

void TweenCaseBezierTransfomFollow::DefaultComplete()
{
    // The target may have moved since the last step, so its position is read once more and the
    // object lands on it.
    if (target) resultValue = target->position();
    TargetObject().SetPosition(resultValue);
}

TweenCaseTransfomDoPath::TweenCaseTransfomDoPath(Transform* object, std::vector<Vector3> path_)
    : TweenCaseFunction(object, Vector3()), path(std::move(path_))
{
    if (object) startValue = object->position();
    // An empty path ends where it starts: the length stays 0 and the object keeps its position.
    resultValue = path.empty() ? startValue : path.back();
    Vector3 from = startValue;
    // The length includes the stretch from the object to the first point. From (0,0,0) through
    // (3,0,0) and (3,4,0) it is 3 + 4 = 7.
    for (const Vector3& p : path) {
        totalLength_ += Vector3::Distance(from, p);
        from = p;
    }
}

Vector3 TweenCaseTransfomDoPath::PointAt(float distance) const
{
    // Walks the segments, taking off the length of those already passed. On the path of length 7
    // above, distance 5 passes the first segment, leaves 2 of the second segment's 4 and gives
    // (3,2,0).
    Vector3 from = startValue;
    for (const Vector3& p : path) {
        float length = Vector3::Distance(from, p);
        // The length test skips repeated points, where the division would be 0 by 0.
        if (distance <= length && length > 0) return Vector3::LerpUnclamped(from, p, distance / length);
        distance -= length;
        from = p;
    }
    // Reached for an empty path, or when rounding leaves the distance slightly past the last
    // segment.
    return resultValue;
}

void TweenCaseTransfomDoPath::Invoke(float)
{
    // Progress is clamped because there is no path beyond its ends, so easings that overshoot
    // pause there. Scaling by length gives even speed under linear easing, however the points are
    // spaced.
    TargetObject().SetPosition(PointAt(Mathf::Clamp(Interpolate(state), 0.0f, 1.0f) * totalLength_));
}

void TweenCaseTransfomDoPath::DefaultComplete()
{
    TargetObject().SetPosition(resultValue);
}

TweenCaseTransfomFollow::TweenCaseTransfomFollow(Transform* object, Transform* target_)
    : TweenCaseFunction(object, target_ ? target_->position() : Vector3()), target(target_)
{
    if (object) startValue = object->position();
}

void TweenCaseTransfomFollow::Invoke(float)
{
    if (target) resultValue = target->position();
    // Blends from the fixed start to wherever the target is now, so the gap closes as eased
    // progress reaches 1, even if the target keeps moving.
    TargetObject().SetPosition(TweenValue::Lerp(startValue, resultValue, Interpolate(state)));
}

void TweenCaseTransfomFollow::DefaultComplete()
{
    // Taken again for the landing, since completion can come after the target's last move.
    if (target) resultValue = target->position();
    TargetObject().SetPosition(resultValue);
}

// ---- extension operations ----

TweenCaseRef<TweenCaseTransfomPushScale> DOPushScale(Engine::Component* tweenObject, Vector3 firstScale,
                                                     Vector3 secondScale, float firstScaleTime,
                                                     float secondScaleTime, Ease::Type firstScaleEasing,
                                                     Ease::Type secondScaleEasing, TweenOptions options)
{
    // The time must be the sum of both phases, because Invoke splits the duration at
    // firstScaleTime.
    return StartTweenCase<TweenCaseTransfomPushScale>(
        firstScaleTime + secondScaleTime, options, Internal::TransformOf(tweenObject), firstScale,
        secondScale, firstScaleTime, secondScaleTime, firstScaleEasing, secondScaleEasing);
}

TweenCaseRef<TweenCaseTransfomPushScale> DOPushScale(Engine::Component* tweenObject, float firstScale,
                                                     float secondScale, float firstScaleTime,
                                                     float secondScaleTime, Ease::Type firstScaleEasing,
                                                     Ease::Type secondScaleEasing, TweenOptions options)
{
    // Uniform scales are expanded to vectors and passed on, so both overloads start the same case.
    return DOPushScale(tweenObject, Vector3(firstScale, firstScale, firstScale),
                       Vector3(secondScale, secondScale, secondScale), firstScaleTime, secondScaleTime,
                       firstScaleEasing, secondScaleEasing, options);
}

TweenCaseRef<TweenCaseTransfomPingPongScale> DOPingPongScale(Engine::Component* tweenObject, float minValue,
                                                             float maxValue, float time,
                                                             Ease::Type positiveScaleEasing,
                                                             Ease::Type negativeScaleEasing, float delay,
                                                             bool unscaledTime)
{
    // Delay and clock are separate parameters here, and the case runs in the Update list.
    return StartTweenCase<TweenCaseTransfomPingPongScale>(time, {delay, unscaledTime, TweenType::Update},
                                                          Internal::TransformOf(tweenObject), minValue,
                                                          maxValue, positiveScaleEasing, negativeScaleEasing);
}

TweenCaseRef<TweenCaseTransfomLookAt> DOLookAt(Engine::Component* tweenObject, Vector3 resultValue,
                                               float time, TweenOptions options)
{
    return StartTweenCase<TweenCaseTransfomLookAt>(time, options, Internal::TransformOf(tweenObject),
                                                   resultValue);
}

TweenCaseRef<TweenCaseTransfomLookAt2D> DOLookAt2D(Engine::Component* tweenObject, Vector3 resultValue,
                                                   LookAtAxis axis, float time, TweenOptions options)
{
    return StartTweenCase<TweenCaseTransfomLookAt2D>(time, options, Internal::TransformOf(tweenObject),
                                                     resultValue, axis);
}

TweenCaseRef<TweenCaseTransfomShake> DOShake(Engine::Component* tweenObject, float magnitude, float time,
                                             TweenOptions options)
{
    return StartTweenCase<TweenCaseTransfomShake>(time, options, Internal::TransformOf(tweenObject),
                                                  magnitude);
}

TweenCaseRef<TweenCaseBezierTransfomPosition> DOBezierMove(Engine::Component* tweenObject,
                                                           Vector3 resultValue, float upOffset,
                                                           float rightOffset, float time,
                                                           TweenOptions options)
{
    return StartTweenCase<TweenCaseBezierTransfomPosition>(time, options, Internal::TransformOf(tweenObject),
                                                           resultValue, upOffset, rightOffset);
}

TweenCaseRef<TweenCaseBezierTransfomFollow> DOBezierFollow(Engine::Component* tweenObject, Transform* target,
                                                           float upOffset, float rightOffset, float time,
                                                           TweenOptions options)
{
    return StartTweenCase<TweenCaseBezierTransfomFollow>(time, options, Internal::TransformOf(tweenObject),
                                                         target, upOffset, rightOffset);
}

TweenCaseRef<TweenCaseTransfomDoPath> DoPath(Engine::Component* tweenObject, std::vector<Vector3> path,
                                             float time, TweenOptions options)
{
    // The path was taken by value, so moving it hands the points over without another copy.
    return StartTweenCase<TweenCaseTransfomDoPath>(time, options, Internal::TransformOf(tweenObject),
                                                   std::move(path));
}

TweenCaseRef<TweenCaseTransfomFollow> DoFollow(Engine::Component* tweenObject, Transform* target, float time,
                                               TweenOptions options)
{
    return StartTweenCase<TweenCaseTransfomFollow>(time, options, Internal::TransformOf(tweenObject), target);
}

} // namespace Lumora
