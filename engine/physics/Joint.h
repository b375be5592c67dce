#pragma once

#include "engine/base/Math.h"
#include "engine/content/FieldVisitor.h"
#include "engine/scene/Component.h"

#include <memory>

namespace Engine {

class Rigidbody;
namespace Internal {
struct JointState;
class PhysicsWorld;
} // namespace Internal

/// Links the rigid body on this object to `connectedBody` (none: to a fixed point in the world). The
/// joint works while it is enabled on an active object and both bodies are simulated; it breaks for good
/// when either body is destroyed.
class Joint : public Behaviour
{
public:
    ~Joint() override;

    Rigidbody* connectedBody() const { return connectedBody_.Get(); }
    void SetConnectedBody(Rigidbody* body);
    /// Joint point in this object's local space (scaled by its transform).
    Vector3 anchor() const { return anchor_; }
    void SetAnchor(Vector3 localPoint);
    /// Joint point in the connected body's local space (world space without a connected body). Ignored
    /// while autoConfigureConnectedAnchor is on: the joint then keeps the bodies where they are when it
    /// starts working. With it off, a character joint pulls `anchor` onto this point; a fixed joint always
    /// keeps the relative pose the bodies have when it starts.
    Vector3 connectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(Vector3 point);
    bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
    void SetAutoConfigureConnectedAnchor(bool value);
    /// Whether the two linked bodies still collide with each other. Default false.
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool value);
    /// True once a linked body has been destroyed.
    bool isBroken() const;
    /// Solver passes for this joint alone (0: the world's). A chain that hangs a heavy body on light links
    /// needs more to keep together.
    int solverIterations() const { return solverIterations_; }
    void SetSolverIterations(int passes);
    /// Share of the joint point's drift pulled back each step, 0..1 (0: the default, 0.2). Firmer keeps a
    /// loaded joint closed where something pushes the bodies apart.
    float pivotCorrection() const { return pivotCorrection_; }
    void SetPivotCorrection(float share);

    void Fields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    Joint(); // out of line: the joint state is only complete in Joint.cpp
    /// Rebuilds the constraint after a setting changed.
    void SettingsChanged();

private:
    friend class Internal::PhysicsWorld;
    Ref<Rigidbody> connectedBody_;
    Vector3 anchor_;
    Vector3 connectedAnchor_;
    bool autoConfigureConnectedAnchor_ = true;
    bool enableCollision_ = false;
    int solverIterations_ = 0;
    float pivotCorrection_ = 0.0f;
    std::unique_ptr<Internal::JointState> state_;
};

/// Holds the two bodies rigidly together.
class FixedJoint : public Joint
{
};

/// A ball joint with twist and swing limits, for ragdoll limbs. The twist axis is `axis`, the first swing
/// is about `swingAxis` and the second about their cross product; all in this object's local space.
class CharacterJoint : public Joint
{
public:
    Vector3 axis() const { return axis_; }
    void SetAxis(Vector3 localAxis);
    Vector3 swingAxis() const { return swingAxis_; }
    void SetSwingAxis(Vector3 localAxis);
    /// Degrees. Twist between low and high (-180..180), swings within +-limit (0..177).
    float lowTwistLimit() const { return lowTwistLimit_; }
    float highTwistLimit() const { return highTwistLimit_; }
    float swing1Limit() const { return swing1Limit_; }
    float swing2Limit() const { return swing2Limit_; }
    void SetTwistLimits(float lowDegrees, float highDegrees);
    void SetSwingLimits(float swing1Degrees, float swing2Degrees);
    /// Orders twist limits read from content the way SetTwistLimits does.
    void Awake() override;

    void Fields(FieldVisitor& v) override;

private:
    friend class Internal::PhysicsWorld;
    Vector3 axis_ = Vector3::right();
    Vector3 swingAxis_ = Vector3::up();
    float lowTwistLimit_ = -20.0f;
    float highTwistLimit_ = 70.0f;
    float swing1Limit_ = 40.0f;
    float swing2Limit_ = 40.0f;
};

} // namespace Engine
