/*
 * Implements the colliders' authored fields, their geometry and their link to PhysicsWorld. The
 * base class owns a ColliderState that it shares with the world, and reports enabling, disabling
 * and changes there. Each shape supplies HalfExtents, CreateShape, ClosestLocalPoint and Volume
 * for a given world scale, and derives them from one size calculation so that the Bullet shape and
 * the queries agree. Setters that alter geometry must end in ShapeChanged, or the world keeps
 * using the old shape.
 */
#include "engine/physics/Collider.h"

#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Engine {

REGISTER_COMPONENT(BoxCollider);
REGISTER_COMPONENT(SphereCollider);
REGISTER_COMPONENT(CapsuleCollider);

using Internal::PhysicsWorld;

namespace {
float MaxAbs(float a, float b)
{
    return std::max(std::fabs(a), std::fabs(b));
}
Vector3 Abs(Vector3 v)
{
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
// Bullet wants sizes above zero; a flattened collider stays a very thin one.
constexpr float MIN_SIZE = 1e-4f;
} // namespace

Collider::Collider() : state_(std::make_unique<Internal::ColliderState>())
{
    // A raw back pointer, valid because the collider owns the state.
    state_->owner = this;
}

// Both calls need state_ alive, so they run here, before the members are destroyed. The ignored
// list is checked separately because it may be filled while the collider is not registered.
Collider::~Collider()
{
    if (state_->registered) PhysicsWorld::Get().RemoveCollider(*this);
    if (!state_->ignored.empty()) PhysicsWorld::Get().ForgetIgnored(*state_);
}

void Collider::Fields(FieldVisitor& v)
{
    v("isTrigger", isTrigger_);
    v("center", center_, {"Collider", nullptr, "local units"});
}

void Collider::OnEnable()
{
    PhysicsWorld::Get().AddCollider(*this);
}
void Collider::OnDisable()
{
    PhysicsWorld::Get().RemoveCollider(*this);
}

void Collider::OnTransformParentChanged()
{
    // Until the collider is registered the world is told nothing; the same guard protects the
    // other change notices.
    if (state_->registered) PhysicsWorld::Get().HierarchyChanged(*transform());
}

void Collider::OnLayerChanged()
{
    if (state_->registered) PhysicsWorld::Get().LayerChanged(*gameObject());
}

void Collider::OnTriggerReceiverAdded()
{
    if (state_->registered) PhysicsWorld::Get().TriggerReceiverAdded(*state_);
}

void Collider::SetIsTrigger(bool value)
{
    if (isTrigger_ == value) return;
    isTrigger_ = value;
    if (state_->registered) PhysicsWorld::Get().ColliderChanged(*state_, true);
}

void Collider::SetCenter(Vector3 localCenter)
{
    center_ = localCenter;
    ShapeChanged();
}

void Collider::ShapeChanged()
{
    // Marked even when unregistered, so a change made while the collider is out of the world is
    // still on record.
    state_->shapeDirty = true;
    if (state_->registered) PhysicsWorld::Get().ColliderChanged(*state_, false);
}

Rigidbody* Collider::attachedRigidbody() const
{
    if (!state_->registered) return nullptr;
    // Pending world changes are processed before body is read, so this can cost more than a plain
    // getter. The result is null when unregistered or without a body.
    PhysicsWorld::Get().Flush();
    return state_->body ? state_->body->owner : nullptr;
}

// Works in a frame that is centred and rotated with the collider but keeps world units, which is
// why the scale is passed on separately. An unrotated box of size 2 with scale (3, 1, 1) at the
// origin has half extents (3, 1, 1), so (5, 0.5, 0) gives (3, 0.5, 0). A point inside comes back
// unchanged, apart from rounding.
Vector3 Collider::ClosestPoint(Vector3 position) const
{
    const Transform* t = transform();
    const Matrix4x4& m = t->localToWorldMatrix();
    Vector3 scale = m.lossyScale();
    Vector3 worldCenter = m.MultiplyPoint3x4(center_);
    Quaternion rotation = t->rotation();
    Vector3 local = Quaternion::Inverse(rotation) * (position - worldCenter);
    return worldCenter + rotation * ClosestLocalPoint(local, scale);
}

Bounds Collider::bounds() const
{
    const Transform* t = transform();
    const Matrix4x4& m = t->localToWorldMatrix();
    Vector3 half = HalfExtents(m.lossyScale());
    Quaternion r = t->rotation();
    // The rotated box's extent along each world axis.
    Vector3 ax = Abs(r * Vector3(half.x, 0, 0)), ay = Abs(r * Vector3(0, half.y, 0)),
            az = Abs(r * Vector3(0, 0, half.z));
    Bounds b;
    b.center = m.MultiplyPoint3x4(center_);
    // Half extents (2, 1, 1) turned 45 degrees about y give about (2.12, 1, 2.12). For a rotated
    // sphere or capsule this encloses the box around the shape, so it can be larger than the shape
    // needs.
    b.extents = ax + ay + az;
    return b;
}

// ---- box ----

void BoxCollider::SetSize(Vector3 localSize)
{
    size_ = localSize;
    ShapeChanged();
}

void BoxCollider::Fields(FieldVisitor& v)
{
    Collider::Fields(v);
    v("size", size_, {.group = "Collider", .help = "local units", .min = 0});
}

Vector3 BoxCollider::HalfExtents(Vector3 scale) const
{
    // The absolute value makes mirrored scales work: size (2, 0, 4) with scale (-1, 1, 0.5) gives
    // (1, 0.0001, 1).
    Vector3 h = Abs(Vector3::Scale(size_, scale)) * 0.5f;
    return Vector3::Max(h, Vector3(MIN_SIZE, MIN_SIZE, MIN_SIZE));
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(Vector3 scale) const
{
    Vector3 h = HalfExtents(scale);
    auto shape = std::make_unique<btBoxShape>(Internal::ToBt(h));
    // The margin lies inside the box; keep it below a third of the thinnest side.
    float thinnest = std::min(h.x, std::min(h.y, h.z));
    // Half extents are compared here: a thinnest one of 0.1 gives a margin of 0.03, while 0.5
    // reaches the 0.04 cap.
    shape->setMargin(std::min(0.04f, thinnest * 0.3f));
    return shape;
}

Vector3 BoxCollider::ClosestLocalPoint(Vector3 p, Vector3 scale) const
{
    Vector3 h = HalfExtents(scale);
    return Vector3::Min(Vector3::Max(p, -h), h);
}

float BoxCollider::Volume(Vector3 scale) const
{
    Vector3 h = HalfExtents(scale);
    return 8.0f * h.x * h.y * h.z;
}

// ---- sphere ----

void SphereCollider::SetRadius(float localRadius)
{
    radius_ = localRadius;
    ShapeChanged();
}

void SphereCollider::Fields(FieldVisitor& v)
{
    Collider::Fields(v);
    v("radius", radius_, {.group = "Collider", .help = "local units", .min = 0});
}

namespace {
// The largest scale axis wins, so a sphere stays round under uneven scale: radius 0.5 with scale
// (1, 3, 2) gives 1.5.
float SphereRadius(float radius, Vector3 scale)
{
    float s = std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
    return std::max(std::fabs(radius) * s, MIN_SIZE);
}
} // namespace

Vector3 SphereCollider::HalfExtents(Vector3 scale) const
{
    float r = SphereRadius(radius_, scale);
    return {r, r, r};
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(Vector3 scale) const
{
    return std::make_unique<btSphereShape>(SphereRadius(radius_, scale));
}

Vector3 SphereCollider::ClosestLocalPoint(Vector3 p, Vector3 scale) const
{
    float r = SphereRadius(radius_, scale);
    float d = p.magnitude();
    // The radius is at least MIN_SIZE, so a point at the centre takes the first branch and d is
    // never zero in the division.
    return d <= r ? p : p * (r / d);
}

float SphereCollider::Volume(Vector3 scale) const
{
    float r = SphereRadius(radius_, scale);
    return 4.18879f * r * r * r;
}

// ---- capsule ----

void CapsuleCollider::SetRadius(float localRadius)
{
    radius_ = localRadius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float localHeight)
{
    height_ = localHeight;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(Direction axis)
{
    direction_ = axis;
    ShapeChanged();
}

void CapsuleCollider::Fields(FieldVisitor& v)
{
    Collider::Fields(v);
    v("radius", radius_, {.group = "Collider", .help = "local units", .min = 0});
    v("height", height_, {.group = "Collider", .help = "local units, caps included", .min = 0});
    v("direction", direction_);
}

// Gives the world radius and half the length of the straight part between the caps. Along Y,
// radius 0.5 and height 2 with scale (1, 2, 3) give r = 0.5 * 3 = 1.5 and half a height of 2,
// leaving halfSegment 0.5. With height 1 the half height is 1, less than r, so halfSegment clamps
// to 0 and the capsule becomes a sphere taller than its height asks for.
void CapsuleCollider::Dimensions(Vector3 scale, float& r, float& halfSegment) const
{
    int axis = static_cast<int>(direction_);
    float along = std::fabs(scale[axis]);
    float across = axis == 0 ? MaxAbs(scale.y, scale.z)
                             : (axis == 1 ? MaxAbs(scale.x, scale.z) : MaxAbs(scale.x, scale.y));
    r = std::max(std::fabs(radius_) * across, MIN_SIZE);
    float half = std::fabs(height_) * along * 0.5f;
    halfSegment = std::max(half - r, 0.0f);
}

Vector3 CapsuleCollider::HalfExtents(Vector3 scale) const
{
    float r, hs;
    Dimensions(scale, r, hs);
    Vector3 h{r, r, r};
    h[static_cast<int>(direction_)] = r + hs;
    return h;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(Vector3 scale) const
{
    float r, hs;
    Dimensions(scale, r, hs);
    // Bullet has a class per axis, the plain one lying along Y. Its height excludes the caps,
    // hence twice the half segment.
    switch (direction_) {
    case Direction::X:
        return std::make_unique<btCapsuleShapeX>(r, 2.0f * hs);
    case Direction::Z:
        return std::make_unique<btCapsuleShapeZ>(r, 2.0f * hs);
    case Direction::Y:
        break;
    }
    return std::make_unique<btCapsuleShape>(r, 2.0f * hs);
}

Vector3 CapsuleCollider::ClosestLocalPoint(Vector3 p, Vector3 scale) const
{
    float r, hs;
    Dimensions(scale, r, hs);
    int axis = static_cast<int>(direction_);
    Vector3 onSegment;
    // The nearest point on the capsule's inner segment; the other two components have to be zero.
    // From there it is the sphere case: with r 0.5 and hs 1 along Y, (2, 3, 0) is measured from
    // (0, 1, 0) and lands near (0.35, 1.35, 0).
    onSegment[axis] = std::clamp(p[axis], -hs, hs);
    Vector3 d = p - onSegment;
    float len = d.magnitude();
    return len <= r ? p : onSegment + d * (r / len);
}

float CapsuleCollider::Volume(Vector3 scale) const
{
    float r, hs;
    Dimensions(scale, r, hs);
    // The two caps make one full sphere, and the cylinder between them is 2 * hs long.
    return 4.18879f * r * r * r + 3.14159265f * r * r * 2.0f * hs;
}

} // namespace Engine
