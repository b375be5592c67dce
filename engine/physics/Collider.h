#pragma once

#include "engine/base/Math.h"
#include "engine/content/FieldVisitor.h"
#include "engine/scene/Component.h"

#include <memory>

class btCollisionShape;

namespace Engine {

class Rigidbody;
namespace Internal {
struct ColliderState;
class PhysicsWorld;
} // namespace Internal

/// A shape in the physics world. On an object with a rigid body, or below one, it is part of that body's
/// shape (the nearest body above it); without one it is static level geometry (moving its transform moves
/// it). A trigger does not collide: it reports OnTriggerEnter/OnTriggerExit to the behaviours of both
/// objects (and of the rigid body's object when the collider is on a child), provided at least one side
/// has a rigid body. The scale of the transform applies. Disabling the collider, or deactivating its
/// object, removes it from the world at once and ends its trigger pairs (the other side gets
/// OnTriggerExit after the next physics step).
class Collider : public Behaviour
{
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);
    /// Centre of the shape in the object's local space (before scale).
    Vector3 center() const { return center_; }
    void SetCenter(Vector3 localCenter);

    /// The rigid body this collider is part of, or null for a static collider (or one not in the world).
    Rigidbody* attachedRigidbody() const;
    /// The point of the collider nearest to a world position (the position itself when it is inside).
    Vector3 ClosestPoint(Vector3 position) const;
    /// World-space box around the collider.
    Bounds bounds() const;

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnLayerChanged() override;
    void OnTriggerReceiverAdded() override;

protected:
    Collider();
    /// Marks the shape for rebuilding after a size change.
    void ShapeChanged();

private:
    friend class Internal::PhysicsWorld;
    friend class Rigidbody;
    /// A new Bullet shape in world units for the given world scale, centred on the collider's centre.
    virtual std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const = 0;
    /// Nearest point in the collider's own unscaled local space, relative to center (inside: the point).
    virtual Vector3 ClosestLocalPoint(Vector3 localPoint, Vector3 scale) const = 0;
    /// Half size in local axes, scaled.
    virtual Vector3 HalfExtents(Vector3 scale) const = 0;
    /// Volume in cubic metres at this scale (centre of mass weighting).
    virtual float Volume(Vector3 scale) const = 0;

    bool isTrigger_ = false;
    Vector3 center_;
    std::unique_ptr<Internal::ColliderState> state_;
};

/// A box. Size in local units (default 1 x 1 x 1).
class BoxCollider : public Collider
{
public:
    Vector3 size() const { return size_; }
    void SetSize(Vector3 localSize);
    void Fields(FieldVisitor& v) override;

private:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    Vector3 ClosestLocalPoint(Vector3 localPoint, Vector3 scale) const override;
    Vector3 HalfExtents(Vector3 scale) const override;
    float Volume(Vector3 scale) const override;
    Vector3 size_ = Vector3::one();
};

/// A sphere. Under non-uniform scale the largest axis scales the radius.
class SphereCollider : public Collider
{
public:
    /// Local units. Default 0.5.
    float radius() const { return radius_; }
    void SetRadius(float localRadius);
    void Fields(FieldVisitor& v) override;

private:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    Vector3 ClosestLocalPoint(Vector3 localPoint, Vector3 scale) const override;
    Vector3 HalfExtents(Vector3 scale) const override;
    float Volume(Vector3 scale) const override;
    float radius_ = 0.5f;
};

/// A capsule along one local axis: `height` is the full length including both caps.
class CapsuleCollider : public Collider
{
public:
    enum class Direction
    {
        X = 0,
        Y = 1,
        Z = 2
    };

    /// Local units. Default 0.5.
    float radius() const { return radius_; }
    void SetRadius(float localRadius);
    /// Local units, caps included; never shorter than 2 * radius. Default 2.
    float height() const { return height_; }
    void SetHeight(float localHeight);
    Direction direction() const { return direction_; }
    void SetDirection(Direction axis);
    void Fields(FieldVisitor& v) override;

private:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;
    Vector3 ClosestLocalPoint(Vector3 localPoint, Vector3 scale) const override;
    Vector3 HalfExtents(Vector3 scale) const override;
    float Volume(Vector3 scale) const override;
    /// World radius and half the length of the core segment at a scale.
    void Dimensions(Vector3 scale, float& r, float& halfSegment) const;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Direction direction_ = Direction::Y;
};

} // namespace Engine

REGISTER_ENUM_NAMES(Engine::CapsuleCollider::Direction, "X", "Y", "Z")
