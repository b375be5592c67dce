#pragma once

#include "engine/base/Math.h"
#include "engine/content/FieldVisitor.h"
#include "engine/scene/Component.h"

#include <memory>

namespace Engine {

namespace Internal {
struct BodyState;
class PhysicsWorld;
} // namespace Internal

/// How AddForce and AddTorque change the motion of a body.
enum class ForceMode
{
    Force,          // newtons, spread over the next physics step (mass counts)
    Acceleration,   // metres per second squared over the next physics step (mass ignored)
    Impulse,        // newton seconds, at once (mass counts)
    VelocityChange, // metres per second, at once (mass ignored)
};

/// Axes a body may not move along or turn about (world axes). Flags; combine with |.
enum class RigidbodyConstraints : int
{
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b)
{
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag)
{
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

/// How contacts of a fast body are found.
enum class CollisionDetectionMode
{
    Discrete,   // overlaps at each step's poses; fast small bodies can pass thin colliders
    Continuous, // swept along each step's motion: contacts and trigger entries are not skipped
};

/// A body moved by the physics simulation. The colliders on its object and on child objects (up to the
/// next rigid body below) form its shape; its centre of mass is the centroid of those colliders.
/// A dynamic body writes its transform after every physics step; a kinematic one follows its transform
/// (the physics world reads it before every step) and pushes dynamic bodies out of its way.
/// The body exists in the simulation while the component is enabled on an active object; operations on a
/// body that is not simulated only change its settings.
class Rigidbody : public Behaviour
{
public:
    Rigidbody();
    ~Rigidbody() override;

    /// Kilograms, more than 0. Default 1.
    float mass() const { return mass_; }
    void SetMass(float kilograms);
    /// Linear damping per second (0: none). Default 0.
    float drag() const { return drag_; }
    void SetDrag(float perSecond);
    /// Angular damping per second. Default 0.05.
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float perSecond);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value);
    /// Switchable at any time: the body stays where it is, with zero velocity when it becomes dynamic again.
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool value);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints value);
    CollisionDetectionMode collisionDetectionMode() const { return collisionDetectionMode_; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode);
    /// Held (kinematic bodies only): the body sleeps, at rest, while its transform moves. Each step still
    /// places it where its transform is, so queries, triggers and moving bodies meet it there; but it stops
    /// waking and pushing what it touches, and Bullet spends nothing on it until something awake comes near.
    /// Released, it follows its transform awake again from the next step. For bodies animated far from play
    /// (an enemy of a stage not reached yet). Default false.
    bool isHeld() const { return isHeld_; }
    void SetHeld(bool value);

    /// Metres per second of the centre of mass. Zero while not simulated or kinematic.
    Vector3 velocity() const;
    void SetVelocity(Vector3 metresPerSecond);
    /// Radians per second about world axes.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 radiansPerSecond);
    /// World position of the centre of mass.
    Vector3 worldCenterOfMass() const;

    /// Forces in world axes (Relative: in the body's own axes). Ignored on kinematic bodies.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    /// A force applied at a world point (it also turns the body).
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    /// A blast centred at `position`: the force falls off linearly from `force` at the centre to zero at
    /// `radius` (radius 0: full force at any distance), pushes along the line from the centre (lowered by
    /// `upwardsModifier` metres) to the nearest point of the body's colliders, and is applied at that point.
    void AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    /// The body rests and is not simulated until something wakes it.
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnLayerChanged() override;
    void OnTriggerReceiverAdded() override;

private:
    friend class Internal::PhysicsWorld;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    CollisionDetectionMode collisionDetectionMode_ = CollisionDetectionMode::Discrete;
    bool isHeld_ = false;
    // Simulation state; never copied.
    std::unique_ptr<Internal::BodyState> state_;
};

} // namespace Engine

namespace Engine {
/// Constraints in content: a number, or a list of flag names (["FreezePositionX", "FreezeRotation"]).
template <> struct FieldTraits<RigidbodyConstraints>
{
    static std::string Name() { return "constraints (list of FreezePositionX..FreezeAll)"; }
    static void Read(const nlohmann::json& j, RigidbodyConstraints& v, ReadContext& ctx);
    static nlohmann::json Write(RigidbodyConstraints v, WriteContext& ctx);
};
} // namespace Engine

REGISTER_ENUM_NAMES(Engine::CollisionDetectionMode, "Discrete", "Continuous")
REGISTER_ENUM_NAMES(Engine::ForceMode, "Force", "Acceleration", "Impulse", "VelocityChange")
