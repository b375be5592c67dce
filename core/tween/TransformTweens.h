#pragma once

// Tween cases on transforms and the extension operations that start them:
//     DOMove(enemy, target, 0.4f)->SetEasing(Ease::Type::QuadOut);
//     DOScale(button, 1.1f, 0.2f, /*delay*/ 0.5f);
// Every operation takes the target (any component: its transform is animated), the result value and the
// time in seconds, then delay (0), unscaled time (false) and the update list (every frame), creates its
// case, applies SetDelay, SetTime, SetUnscaledMode and SetType, starts it and returns it. A null target
// is logged and returns none.

#include "core/tween/TweenCaseFunction.h"
#include "engine/scene/Transform.h"

#include <vector>

namespace Lumora {

// ---- properties ----

namespace TransformProperty {
using Engine::Quaternion;
using Engine::Transform;
using Engine::Vector2;
using Engine::Vector3;

struct Position
{
    using Target = Transform;
    using Value = Vector3;
    static Value Get(Target& t) { return t.position(); }
    static void Set(Target& t, Value v) { t.SetPosition(v); }
};
/// One axis of the world position (0 x, 1 y, 2 z); the other axes follow the object.
template <int AXIS> struct PositionAxis
{
    using Target = Transform;
    using Value = float;
    static Value Get(Target& t) { return t.position()[AXIS]; }
    static void Set(Target& t, Value v)
    {
        Vector3 p = t.position();
        p[AXIS] = v;
        t.SetPosition(p);
    }
};
/// x and z of the world position, as (x, z).
struct PositionXZ
{
    using Target = Transform;
    using Value = Vector2;
    static Value Get(Target& t) { return {t.position().x, t.position().z}; }
    static void Set(Target& t, Value v)
    {
        Vector3 p = t.position();
        t.SetPosition({v.x, p.y, v.y});
    }
};
struct LocalPosition
{
    using Target = Transform;
    using Value = Vector3;
    static Value Get(Target& t) { return t.localPosition(); }
    static void Set(Target& t, Value v) { t.SetLocalPosition(v); }
};
template <int AXIS> struct LocalPositionAxis
{
    using Target = Transform;
    using Value = float;
    static Value Get(Target& t) { return t.localPosition()[AXIS]; }
    static void Set(Target& t, Value v)
    {
        Vector3 p = t.localPosition();
        p[AXIS] = v;
        t.SetLocalPosition(p);
    }
};
/// World Euler angles in degrees.
struct EulerAngles
{
    using Target = Transform;
    using Value = Vector3;
    static Value Get(Target& t) { return t.eulerAngles(); }
    static void Set(Target& t, Value v) { t.SetEulerAngles(v); }
};
struct Rotation
{
    using Target = Transform;
    using Value = Quaternion;
    static Value Get(Target& t) { return t.rotation(); }
    static void Set(Target& t, Value v) { t.SetRotation(v); }
};
struct LocalRotation
{
    using Target = Transform;
    using Value = Quaternion;
    static Value Get(Target& t) { return t.localRotation(); }
    static void Set(Target& t, Value v) { t.SetLocalRotation(v); }
};
/// Local Euler angles in degrees.
struct LocalEulerAngles
{
    using Target = Transform;
    using Value = Vector3;
    static Value Get(Target& t) { return t.localEulerAngles(); }
    static void Set(Target& t, Value v) { t.SetLocalEulerAngles(v); }
};
struct LocalScale
{
    using Target = Transform;
    using Value = Vector3;
    static Value Get(Target& t) { return t.localScale(); }
    static void Set(Target& t, Value v) { t.SetLocalScale(v); }
};
template <int AXIS> struct LocalScaleAxis
{
    using Target = Transform;
    using Value = float;
    static Value Get(Target& t) { return t.localScale()[AXIS]; }
    static void Set(Target& t, Value v)
    {
        Vector3 s = t.localScale();
        s[AXIS] = v;
        t.SetLocalScale(s);
    }
};
} // namespace TransformProperty

// ---- cases ----

using TweenCaseTransfomPosition = TweenCaseProperty<TransformProperty::Position>;
using TweenCaseTransfomPositionX = TweenCaseProperty<TransformProperty::PositionAxis<0>>;
using TweenCaseTransfomPositionY = TweenCaseProperty<TransformProperty::PositionAxis<1>>;
using TweenCaseTransfomPositionZ = TweenCaseProperty<TransformProperty::PositionAxis<2>>;
using TweenCaseTransfomPositionXZ = TweenCaseProperty<TransformProperty::PositionXZ>;
using TweenCaseTransfomLocalMove = TweenCaseProperty<TransformProperty::LocalPosition>;
using TweenCaseTransfomLocalPositionX = TweenCaseProperty<TransformProperty::LocalPositionAxis<0>>;
using TweenCaseTransfomLocalPositionY = TweenCaseProperty<TransformProperty::LocalPositionAxis<1>>;
using TweenCaseTransfomLocalPositionZ = TweenCaseProperty<TransformProperty::LocalPositionAxis<2>>;
using TweenCaseTransfomRotateAngle = TweenCaseProperty<TransformProperty::EulerAngles>;
using TweenCaseTransfomRotateQuaternion = TweenCaseProperty<TransformProperty::Rotation>;
using TweenCaseTransfomLocalRotate = TweenCaseProperty<TransformProperty::LocalRotation>;
using TweenCaseTransfomScale = TweenCaseProperty<TransformProperty::LocalScale>;
using TweenCaseTransfomScaleX = TweenCaseProperty<TransformProperty::LocalScaleAxis<0>>;
using TweenCaseTransfomScaleY = TweenCaseProperty<TransformProperty::LocalScaleAxis<1>>;
using TweenCaseTransfomScaleZ = TweenCaseProperty<TransformProperty::LocalScaleAxis<2>>;

/// Local Euler angles; also stops while its object is inactive.
class TweenCaseTransfomLocalRotateAngle final : public TweenCaseProperty<TransformProperty::LocalEulerAngles>
{
public:
    using TweenCaseProperty::TweenCaseProperty;
    bool Validate() override { return TweenCaseProperty::Validate() && parentObject->activeInHierarchy(); }
};

/// Local scale in two phases: to firstScale over firstScaleTime with firstEasing, then to secondScale over
/// the rest of the duration with secondEasing. The duration is firstScaleTime + secondScaleTime.
class TweenCaseTransfomPushScale final : public TweenCaseFunction<Engine::Transform, Engine::Vector3>
{
public:
    Engine::Vector3 firstScale;
    Engine::Vector3 secondScale;
    float firstScaleTime;
    float secondScaleTime;
    Ease::Type firstScaleEasing;
    Ease::Type secondScaleEasing;

    TweenCaseTransfomPushScale(Engine::Transform* object, Engine::Vector3 firstScale_,
                               Engine::Vector3 secondScale_, float firstScaleTime_, float secondScaleTime_,
                               Ease::Type firstScaleEasing_, Ease::Type secondScaleEasing_);
    void Invoke(float deltaTime) override;
    void DefaultComplete() override;
};

/// Uniform local scale from minValue up to maxValue over the first half of the duration and back down
/// over the second half, by its own elapsed time; ends at minValue.
class TweenCaseTransfomPingPongScale final : public TweenCaseFunction<Engine::Transform, float>
{
public:
    float minValue;
    float maxValue;
    Ease::Type positiveScaleEasing;
    Ease::Type negativeScaleEasing;
    float elapsed = 0; // seconds

    TweenCaseTransfomPingPongScale(Engine::Transform* object, float minValue_, float maxValue_,
                                   Ease::Type positiveScaleEasing_, Ease::Type negativeScaleEasing_);
    void Invoke(float deltaTime) override;
    void DefaultComplete() override;
};

/// Turns the world rotation to face a point (spherical, unclamped), re-aimed from the current position
/// every step.
class TweenCaseTransfomLookAt final : public TweenCaseFunction<Engine::Transform, Engine::Vector3>
{
public:
    Engine::Quaternion startRotation;

    TweenCaseTransfomLookAt(Engine::Transform* object, Engine::Vector3 point);
    void Invoke(float deltaTime) override;
    void DefaultComplete() override;

private:
    Engine::Quaternion Aim() const;
};

/// The axis a 2D look-at turns about; the facing direction is +X for Z, +Z for Y and +Z for X.
enum class LookAtAxis
{
    X,
    Y,
    Z
};

/// Turns about one world axis (the Euler angle of that axis) to face a point.
class TweenCaseTransfomLookAt2D final : public TweenCaseFunction<Engine::Transform, Engine::Vector3>
{
public:
    LookAtAxis axis;
    float startAngle; // degrees

    TweenCaseTransfomLookAt2D(Engine::Transform* object, Engine::Vector3 point, LookAtAxis axis_);
    void Invoke(float deltaTime) override;
    void DefaultComplete() override;

private:
    float TargetAngle() const;
    void Apply(float angle);
};

/// Jitters the world position around its start by a random point on the unit sphere x magnitude x eased
/// progress; back at the start on completion.
class TweenCaseTransfomShake final : public TweenCaseFunction<Engine::Transform, float>
{
public:
    Engine::Vector3 startPosition;

    TweenCaseTransfomShake(Engine::Transform* object, float magnitude);
    void Invoke(float deltaTime) override;
    void DefaultComplete() override;
};

/// The control point of a quadratic Bezier from a to b: their midpoint raised by upOffset and moved
/// sideways (to the right of a -> b) by rightOffset.
Engine::Vector3 BezierControlPoint(Engine::Vector3 a, Engine::Vector3 b, float upOffset, float rightOffset);
/// A point of the quadratic Bezier a, control, b at t.
Engine::Vector3 BezierPoint(Engine::Vector3 a, Engine::Vector3 control, Engine::Vector3 b, float t);

/// World position along a quadratic Bezier curve to a point.
class TweenCaseBezierTransfomPosition final : public TweenCaseFunction<Engine::Transform, Engine::Vector3>
{
public:
    float upOffset;
    float rightOffset;

    TweenCaseBezierTransfomPosition(Engine::Transform* object, Engine::Vector3 resultValue_, float upOffset_,
                                    float rightOffset_);
    void Invoke(float deltaTime) override;
    void DefaultComplete() override;
};

/// World position along a quadratic Bezier curve to a moving target (its last position if it is
/// destroyed meanwhile).
class TweenCaseBezierTransfomFollow final : public TweenCaseFunction<Engine::Transform, Engine::Vector3>
{
public:
    Engine::Ref<Engine::Transform> target;
    float upOffset;
    float rightOffset;

    TweenCaseBezierTransfomFollow(Engine::Transform* object, Engine::Transform* target_, float upOffset_,
                                  float rightOffset_);
    void Invoke(float deltaTime) override;
    void DefaultComplete() override;
};

/// World position along a path of points (from the start position through each point), at constant
/// speed along the path.
class TweenCaseTransfomDoPath final : public TweenCaseFunction<Engine::Transform, Engine::Vector3>
{
public:
    std::vector<Engine::Vector3> path;

    TweenCaseTransfomDoPath(Engine::Transform* object, std::vector<Engine::Vector3> path_);
    void Invoke(float deltaTime) override;
    void DefaultComplete() override;

private:
    Engine::Vector3 PointAt(float distance) const;
    float totalLength_ = 0;
};

/// World position from its start towards a moving target (its last position if it is destroyed
/// meanwhile).
class TweenCaseTransfomFollow final : public TweenCaseFunction<Engine::Transform, Engine::Vector3>
{
public:
    Engine::Ref<Engine::Transform> target;

    TweenCaseTransfomFollow(Engine::Transform* object, Engine::Transform* target_);
    void Invoke(float deltaTime) override;
    void DefaultComplete() override;
};

// ---- extension operations ----

namespace Internal {
inline Engine::Transform* TransformOf(Engine::Component* c)
{
    return c ? c->transform() : nullptr;
}
} // namespace Internal

/// World position.
inline TweenCaseRef<TweenCaseTransfomPosition>
DOMove(Engine::Component* tweenObject, Engine::Vector3 resultValue, float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseTransfomPosition>(time, options, Internal::TransformOf(tweenObject),
                                                     resultValue);
}
/// The same as DOMove.
inline TweenCaseRef<TweenCaseTransfomPosition> DOMoveDelay(Engine::Component* tweenObject,
                                                           Engine::Vector3 resultValue, float time,
                                                           TweenOptions options = {})
{
    return DOMove(tweenObject, resultValue, time, options);
}
inline TweenCaseRef<TweenCaseTransfomPositionX> DOMoveX(Engine::Component* tweenObject, float resultValue,
                                                        float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseTransfomPositionX>(time, options, Internal::TransformOf(tweenObject),
                                                      resultValue);
}
inline TweenCaseRef<TweenCaseTransfomPositionY> DOMoveY(Engine::Component* tweenObject, float resultValue,
                                                        float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseTransfomPositionY>(time, options, Internal::TransformOf(tweenObject),
                                                      resultValue);
}
inline TweenCaseRef<TweenCaseTransfomPositionZ> DOMoveZ(Engine::Component* tweenObject, float resultValue,
                                                        float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseTransfomPositionZ>(time, options, Internal::TransformOf(tweenObject),
                                                      resultValue);
}
/// x and z of the world position.
inline TweenCaseRef<TweenCaseTransfomPositionXZ>
DOMoveXZ(Engine::Component* tweenObject, float resultX, float resultZ, float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseTransfomPositionXZ>(time, options, Internal::TransformOf(tweenObject),
                                                       Engine::Vector2(resultX, resultZ));
}
/// Local position.
inline TweenCaseRef<TweenCaseTransfomLocalMove> DOLocalMove(Engine::Component* tweenObject,
                                                            Engine::Vector3 resultValue, float time,
                                                            TweenOptions options = {})
{
    return StartTweenCase<TweenCaseTransfomLocalMove>(time, options, Internal::TransformOf(tweenObject),
                                                      resultValue);
}
inline TweenCaseRef<TweenCaseTransfomLocalPositionX>
DOLocalMoveX(Engine::Component* tweenObject, float resultValue, float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseTransfomLocalPositionX>(time, options, Internal::TransformOf(tweenObject),
                                                           resultValue);
}
inline TweenCaseRef<TweenCaseTransfomLocalPositionY>
DOLocalMoveY(Engine::Component* tweenObject, float resultValue, float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseTransfomLocalPositionY>(time, options, Internal::TransformOf(tweenObject),
                                                           resultValue);
}
inline TweenCaseRef<TweenCaseTransfomLocalPositionZ>
DOLocalMoveZ(Engine::Component* tweenObject, float resultValue, float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseTransfomLocalPositionZ>(time, options, Internal::TransformOf(tweenObject),
                                                           resultValue);
}
/// World rotation.
inline TweenCaseRef<TweenCaseTransfomRotateQuaternion> DORotate(Engine::Component* tweenObject,
                                                                Engine::Quaternion resultValue, float time,
                                                                TweenOptions options = {})
{
    return StartTweenCase<TweenCaseTransfomRotateQuaternion>(time, options,
                                                             Internal::TransformOf(tweenObject), resultValue);
}
/// World Euler angles in degrees (interpolated angle by angle, so 0 -> 270 turns the long way).
inline TweenCaseRef<TweenCaseTransfomRotateAngle>
DORotate(Engine::Component* tweenObject, Engine::Vector3 resultValue, float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseTransfomRotateAngle>(time, options, Internal::TransformOf(tweenObject),
                                                        resultValue);
}
/// Local rotation.
inline TweenCaseRef<TweenCaseTransfomLocalRotate> DOLocalRotate(Engine::Component* tweenObject,
                                                                Engine::Quaternion resultValue, float time,
                                                                TweenOptions options = {})
{
    return StartTweenCase<TweenCaseTransfomLocalRotate>(time, options, Internal::TransformOf(tweenObject),
                                                        resultValue);
}
/// Local Euler angles in degrees; stops while the object is inactive.
inline TweenCaseRef<TweenCaseTransfomLocalRotateAngle> DOLocalRotate(Engine::Component* tweenObject,
                                                                     Engine::Vector3 resultValue, float time,
                                                                     TweenOptions options = {})
{
    return StartTweenCase<TweenCaseTransfomLocalRotateAngle>(time, options,
                                                             Internal::TransformOf(tweenObject), resultValue);
}
/// Local scale.
inline TweenCaseRef<TweenCaseTransfomScale>
DOScale(Engine::Component* tweenObject, Engine::Vector3 resultValue, float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseTransfomScale>(time, options, Internal::TransformOf(tweenObject),
                                                  resultValue);
}
/// Uniform local scale (s, s, s).
inline TweenCaseRef<TweenCaseTransfomScale> DOScale(Engine::Component* tweenObject, float resultValue,
                                                    float time, TweenOptions options = {})
{
    return DOScale(tweenObject, Engine::Vector3(resultValue, resultValue, resultValue), time, options);
}
inline TweenCaseRef<TweenCaseTransfomScaleX> DOScaleX(Engine::Component* tweenObject, float resultValue,
                                                      float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseTransfomScaleX>(time, options, Internal::TransformOf(tweenObject),
                                                   resultValue);
}
inline TweenCaseRef<TweenCaseTransfomScaleY> DOScaleY(Engine::Component* tweenObject, float resultValue,
                                                      float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseTransfomScaleY>(time, options, Internal::TransformOf(tweenObject),
                                                   resultValue);
}
inline TweenCaseRef<TweenCaseTransfomScaleZ> DOScaleZ(Engine::Component* tweenObject, float resultValue,
                                                      float time, TweenOptions options = {})
{
    return StartTweenCase<TweenCaseTransfomScaleZ>(time, options, Internal::TransformOf(tweenObject),
                                                   resultValue);
}
/// Scales to firstScale in firstScaleTime, then to secondScale in secondScaleTime.
TweenCaseRef<TweenCaseTransfomPushScale>
DOPushScale(Engine::Component* tweenObject, Engine::Vector3 firstScale, Engine::Vector3 secondScale,
            float firstScaleTime, float secondScaleTime, Ease::Type firstScaleEasing = Ease::Type::Linear,
            Ease::Type secondScaleEasing = Ease::Type::Linear, TweenOptions options = {});
TweenCaseRef<TweenCaseTransfomPushScale>
DOPushScale(Engine::Component* tweenObject, float firstScale, float secondScale, float firstScaleTime,
            float secondScaleTime, Ease::Type firstScaleEasing = Ease::Type::Linear,
            Ease::Type secondScaleEasing = Ease::Type::Linear, TweenOptions options = {});
/// Uniform scale up to maxValue and back to minValue over time; always on the every-frame list.
TweenCaseRef<TweenCaseTransfomPingPongScale>
DOPingPongScale(Engine::Component* tweenObject, float minValue, float maxValue, float time,
                Ease::Type positiveScaleEasing = Ease::Type::Linear,
                Ease::Type negativeScaleEasing = Ease::Type::Linear, float delay = 0,
                bool unscaledTime = false);
/// Turns to face a world point.
TweenCaseRef<TweenCaseTransfomLookAt> DOLookAt(Engine::Component* tweenObject, Engine::Vector3 resultValue,
                                               float time, TweenOptions options = {});
/// Turns about one axis to face a world point.
TweenCaseRef<TweenCaseTransfomLookAt2D> DOLookAt2D(Engine::Component* tweenObject,
                                                   Engine::Vector3 resultValue, LookAtAxis axis, float time,
                                                   TweenOptions options = {});
/// Shakes the world position by up to magnitude world units.
TweenCaseRef<TweenCaseTransfomShake> DOShake(Engine::Component* tweenObject, float magnitude, float time,
                                             TweenOptions options = {});
/// Moves along a quadratic Bezier curve to resultValue (see BezierControlPoint).
TweenCaseRef<TweenCaseBezierTransfomPosition> DOBezierMove(Engine::Component* tweenObject,
                                                           Engine::Vector3 resultValue, float upOffset,
                                                           float rightOffset, float time,
                                                           TweenOptions options = {});
/// Moves along a quadratic Bezier curve to a moving target.
TweenCaseRef<TweenCaseBezierTransfomFollow> DOBezierFollow(Engine::Component* tweenObject,
                                                           Engine::Transform* target, float upOffset,
                                                           float rightOffset, float time,
                                                           TweenOptions options = {});
/// Moves through the points of path.
TweenCaseRef<TweenCaseTransfomDoPath> DoPath(Engine::Component* tweenObject,
                                             std::vector<Engine::Vector3> path, float time,
                                             TweenOptions options = {});
/// Moves to a moving target, arriving at its position when the time is up.
TweenCaseRef<TweenCaseTransfomFollow> DoFollow(Engine::Component* tweenObject, Engine::Transform* target,
                                               float time, TweenOptions options = {});

} // namespace Lumora
