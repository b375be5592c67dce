/*
 * Keeps a rigid body's settings as plain members and passes changes on to the physics world while
 * the body is registered there. OnEnable registers the body and OnDisable removes it; in between,
 * the setters notify the world, and before that they only store the value. Forces and velocities
 * take another path: they fetch the Bullet body through a helper that yields null for kinematic or
 * unsimulated bodies, then do nothing if it is null. Constraints are read from and written to JSON
 * as bit flags by the two functions at the top.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"

#include <algorithm>

namespace Engine {

REGISTER_COMPONENT(Rigidbody);

using Internal::PhysicsWorld;

namespace {
// The order is part of the format: entry i stands for bit 2 << i, so index 3, FreezeRotationX, is
// 16. Reordering the names would change the meaning of saved content.
constexpr const char* FLAG_NAMES[] = {"FreezePositionX", "FreezePositionY", "FreezePositionZ",
                                      "FreezeRotationX", "FreezeRotationY", "FreezeRotationZ"};
struct GroupName
{
    const char* name;
    int value;
};
// Each value is the OR of its single flags: 14 = 2 + 4 + 8, 112 = 16 + 32 + 64, and 126 is both
// together.
constexpr GroupName GROUP_NAMES[] = {
    {"None", 0}, {"FreezePosition", 14}, {"FreezeRotation", 112}, {"FreezeAll", 126}};

// Kinematic bodies ignore forces; a body that is not simulated has nothing to push.
btRigidBody* DynamicBody(Internal::BodyState* s, const Rigidbody& rb)
{
    if (rb.isKinematic()) return nullptr;
    return PhysicsWorld::Get().Ready(s);
}

// The same, to be pushed: a frozen body comes back into the simulation first.
btRigidBody* PushableBody(Internal::BodyState* s, const Rigidbody& rb)
{
    btRigidBody* b = DynamicBody(s, rb);
    if (b && s->frozen) PhysicsWorld::Get().Wake(*s);
    return b;
}
} // namespace

void FieldTraits<RigidbodyConstraints>::Read(const nlohmann::json& j, RigidbodyConstraints& v,
                                             ReadContext& ctx)
{
    if (j.is_number_integer()) {
        int value = j.get<int>();
        // Bit 0 is unused, so 1 is rejected just like 128 or a negative number.
        if (value & ~126)
            ctx.Fail("constraints " + std::to_string(value) + " has bits outside FreezeAll (126)");
        v = static_cast<RigidbodyConstraints>(value);
        return;
    }
    if (!j.is_array()) Internal::FailType(ctx, "a list of constraint names or a number", j);
    // Names are ORed together, so duplicates and overlapping groups do no harm and an empty list
    // gives None. ["FreezePositionX", "FreezeRotation"] becomes 2 | 112 = 114.
    int value = 0;
    for (const auto& item : j) {
        if (!item.is_string()) Internal::FailType(ctx, "a constraint name", item);
        std::string s = item.get<std::string>();
        bool found = false;
        for (int i = 0; i < 6 && !found; ++i) {
            if (s == FLAG_NAMES[i]) {
                value |= 2 << i;
                found = true;
            }
        }
        // "None" adds no bits but counts as found; it does not clear flags named beside it.
        for (const GroupName& g : GROUP_NAMES) {
            if (!found && s == g.name) {
                value |= g.value;
                found = true;
            }
        }
        if (!found)
            ctx.Fail("unknown constraint '" + s +
                     "', expected FreezePositionX..FreezeRotationZ, "
                     "FreezePosition, FreezeRotation, FreezeAll or None");
    }
    v = static_cast<RigidbodyConstraints>(value);
}

nlohmann::json FieldTraits<RigidbodyConstraints>::Write(RigidbodyConstraints v, WriteContext&)
{
    nlohmann::json list = nlohmann::json::array();
    int value = static_cast<int>(v);
    // Only the full set is written as a group name. 112 comes out as three FreezeRotation names
    // and 0 as an empty list, both of which Read turns back into the same value.
    if (value == 126) return nlohmann::json::array({"FreezeAll"});
    for (int i = 0; i < 6; ++i)
        if (value & (2 << i)) list.push_back(FLAG_NAMES[i]);
    return list;
}

Rigidbody::Rigidbody() : state_(std::make_unique<Internal::BodyState>())
{
    state_->owner = this;
}

// Defined here because BodyState is incomplete in the header and unique_ptr needs the full type to
// delete it. The body is removed first, while state_ is still alive.
Rigidbody::~Rigidbody()
{
    if (state_->registered) PhysicsWorld::Get().RemoveBody(*this);
}

// isHeld_ is not visited, so holding a body is runtime state and not part of its content.
void Rigidbody::Fields(FieldVisitor& v)
{
    v("mass", mass_, {.group = "Rigidbody", .help = "kilograms", .min = 0.0001});
    v("drag", drag_, {.group = "Rigidbody", .help = "linear damping per second", .min = 0});
    v("angularDrag", angularDrag_, {.group = "Rigidbody", .help = "angular damping per second", .min = 0});
    v("useGravity", useGravity_);
    v("isKinematic", isKinematic_);
    v("constraints", constraints_);
    v("collisionDetectionMode", collisionDetectionMode_);
}

void Rigidbody::OnEnable()
{
    PhysicsWorld::Get().AddBody(*this);
}
void Rigidbody::OnDisable()
{
    PhysicsWorld::Get().RemoveBody(*this);
}

void Rigidbody::OnTransformParentChanged()
{
    if (state_->registered) PhysicsWorld::Get().HierarchyChanged(*transform());
}

void Rigidbody::OnLayerChanged()
{
    if (state_->registered) PhysicsWorld::Get().LayerChanged(*gameObject());
}

void Rigidbody::OnTriggerReceiverAdded()
{
    if (state_->registered) PhysicsWorld::Get().TriggerReceiverAdded(*state_);
}

void Rigidbody::SetMass(float kilograms)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(kilograms > 0.0f)) {
        Log::Warning("Rigidbody '" + gameObject()->name + "': mass must be more than 0, keeping " +
                     std::to_string(mass_));
        return;
    }
    mass_ = kilograms;
    // Bullet's inertia depends on mass as well as shape, so this takes the shape path and not the
    // settings path.
    if (state_->registered) PhysicsWorld::Get().BodyShapeChanged(*state_);
}

void Rigidbody::SetDrag(float perSecond)
{
    // The argument order matters: with 0 first, std::max returns 0 for NaN as well as for negative
    // input.
    drag_ = std::max(0.0f, perSecond);
    if (state_->registered) PhysicsWorld::Get().BodySettingsChanged(*state_, false);
}

void Rigidbody::SetAngularDrag(float perSecond)
{
    angularDrag_ = std::max(0.0f, perSecond);
    if (state_->registered) PhysicsWorld::Get().BodySettingsChanged(*state_, false);
}

void Rigidbody::SetUseGravity(bool value)
{
    if (useGravity_ == value) return;
    useGravity_ = value;
    if (state_->registered) PhysicsWorld::Get().BodySettingsChanged(*state_, false);
}

void Rigidbody::SetIsKinematic(bool value)
{
    if (isKinematic_ == value) return;
    isKinematic_ = value;
    if (state_->registered) PhysicsWorld::Get().BodySettingsChanged(*state_, true);
}

void Rigidbody::SetHeld(bool value)
{
    if (isHeld_ == value) return;
    isHeld_ = value;
    // Mirrored into the simulation state directly, with no call to the world, so it also works
    // before the body is registered.
    state_->held = value;
}

void Rigidbody::SetConstraints(RigidbodyConstraints value)
{
    constraints_ = value;
    if (state_->registered) PhysicsWorld::Get().BodySettingsChanged(*state_, false);
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode)
{
    if (collisionDetectionMode_ == mode) return;
    collisionDetectionMode_ = mode;
    if (state_->registered) PhysicsWorld::Get().BodyShapeChanged(*state_);
}

Vector3 Rigidbody::velocity() const
{
    // Reading uses DynamicBody, so a query does not bring a frozen body back into the simulation.
    btRigidBody* b = DynamicBody(state_.get(), *this);
    return b ? Internal::FromBt(b->getLinearVelocity()) : Vector3::zero();
}

void Rigidbody::SetVelocity(Vector3 metresPerSecond)
{
    btRigidBody* b = PushableBody(state_.get(), *this);
    if (!b) return;
    // Bullet applies the linear factor to forces and impulses but not to a velocity set directly.
    // With a factor of (1, 0, 1), a velocity of (3, 5, 0) becomes (3, 0, 0).
    b->setLinearVelocity(Internal::ToBt(metresPerSecond) * b->getLinearFactor());
    // Setting a zero velocity does not activate a body that is asleep.
    if (metresPerSecond.sqrMagnitude() > 0.0f) b->activate();
}

Vector3 Rigidbody::angularVelocity() const
{
    btRigidBody* b = DynamicBody(state_.get(), *this);
    return b ? Internal::FromBt(b->getAngularVelocity()) : Vector3::zero();
}

void Rigidbody::SetAngularVelocity(Vector3 radiansPerSecond)
{
    btRigidBody* b = PushableBody(state_.get(), *this);
    if (!b) return;
    b->setAngularVelocity(Internal::ToBt(radiansPerSecond) * b->getAngularFactor());
    if (radiansPerSecond.sqrMagnitude() > 0.0f) b->activate();
}

Vector3 Rigidbody::worldCenterOfMass() const
{
    // Asks for the body directly, so kinematic bodies are answered too; without a simulated body
    // the object's origin stands in.
    if (btRigidBody* b = PhysicsWorld::Get().Ready(state_.get()))
        return Internal::FromBt(b->getCenterOfMassPosition());
    return transform()->TransformPoint(Vector3::zero());
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode)
{
    btRigidBody* b = PushableBody(state_.get(), *this);
    if (!b) return;
    btVector3 f = Internal::ToBt(force);
    switch (mode) {
    case ForceMode::Force:
        b->applyCentralForce(f);
        break;
    // Spread over the next step like a force, mass cancelled out.
    case ForceMode::Acceleration:
        // With mass 2, an acceleration of 3 becomes a force of 6, which Bullet divides by the mass
        // again.
        b->applyCentralForce(f * mass_);
        break;
    case ForceMode::Impulse:
        b->applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor());
        break;
    }
    // Bullet does not wake a sleeping body when a force is applied, so without this the push would
    // have no effect.
    b->activate();
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode)
{
    AddForce(transform()->TransformDirection(force), mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode)
{
    btRigidBody* b = PushableBody(state_.get(), *this);
    if (!b) return;
    btVector3 t = Internal::ToBt(torque);
    switch (mode) {
    case ForceMode::Force:
        b->applyTorque(t);
        break;
    case ForceMode::Acceleration:
        // Mass alone cannot cancel rotational inertia, so the request is summed here and queued
        // with the world; repeated calls add up.
        state_->pendingAngularAcceleration += torque;
        PhysicsWorld::Get().QueueAcceleration(*state_);
        break;
    case ForceMode::Impulse:
        b->applyTorqueImpulse(t);
        break;
    case ForceMode::VelocityChange:
        b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
        break;
    }
    b->activate();
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode)
{
    AddTorque(transform()->TransformDirection(torque), mode);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode)
{
    btRigidBody* b = PushableBody(state_.get(), *this);
    if (!b) return;
    btVector3 f = Internal::ToBt(force);
    // Bullet expects the point as an offset from the centre of mass; a zero offset gives no turn.
    btVector3 r = Internal::ToBt(position) - b->getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force:
        b->applyForce(f, r);
        break;
    case ForceMode::Acceleration:
        b->applyForce(f * mass_, r);
        break;
    case ForceMode::Impulse:
        b->applyImpulse(f, r);
        break;
    case ForceMode::VelocityChange:
        // Scaling by mass makes the linear velocity change equal f; the resulting turn still
        // depends on the inertia.
        b->applyImpulse(f * mass_, r);
        break;
    }
    b->activate();
}

void Rigidbody::AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier,
                                  ForceMode mode)
{
    // DynamicBody leaves a frozen body alone if the blast turns out not to reach it;
    // AddForceAtPosition wakes it otherwise.
    btRigidBody* b = DynamicBody(state_.get(), *this);
    if (!b) return;
    Vector3 com = Internal::FromBt(b->getCenterOfMassPosition());
    Vector3 nearest = com;
    // Negative means no collider measured yet. If there are none, nearest stays at the centre of
    // mass.
    float best = -1.0f;
    const auto& parts = state_->solids.empty() ? state_->colliders : state_->solids;
    for (Internal::ColliderState* c : parts) {
        Vector3 p = c->owner->ClosestPoint(position);
        float d = (p - position).sqrMagnitude();
        if (best < 0.0f || d < best) {
            best = d;
            nearest = p;
        }
    }
    float distance = (nearest - position).magnitude();
    if (radius > 0.0f && distance >= radius) return;
    // Force 100 with radius 10 at distance 4 gives 60. The distance is measured from the real
    // position, and the lowered centre below affects only the direction.
    float strength = radius > 0.0f ? force * (1.0f - distance / radius) : force;
    Vector3 centre = position - Vector3::up() * upwardsModifier;
    Vector3 direction = nearest - centre;
    // A centre inside the body pushes it away from its centre of mass.
    if (direction.sqrMagnitude() < 1e-10f) direction = com - centre;
    // Last resort when the centre of mass coincides with the centre too, so that a zero vector is
    // never normalized.
    if (direction.sqrMagnitude() < 1e-10f) direction = Vector3::up();
    AddForceAtPosition(direction.normalized() * strength, nearest, mode);
}

bool Rigidbody::IsSleeping() const
{
    // Looks at the stored body without going through Ready; an unregistered body counts as not
    // sleeping.
    if (!state_->registered || !state_->body) return false;
    return !state_->body->isActive();
}

void Rigidbody::WakeUp()
{
    if (PhysicsWorld::Get().Ready(state_.get())) PhysicsWorld::Get().Wake(*state_);
}

void Rigidbody::Sleep()
{
    btRigidBody* b = PhysicsWorld::Get().Ready(state_.get());
    if (!b) return;
    // Velocities are cleared first so that the body does not resume its old motion when something
    // wakes it.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}

} // namespace Engine
