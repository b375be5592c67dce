/*
 * Joint components keep their settings as plain members and mirror them into the physics world.
 * Enabling creates the joint state and adds the joint to the world, and disabling or destroying
 * takes it out again. Setters store the value first and then go through SettingsChanged, which
 * tells the world about it. Fields writes the members directly, past the clamping and ordering in
 * the setters.
 */
#include "engine/physics/Joint.h"

#include "engine/content/Registry.h"
#include "engine/physics/internal/PhysicsWorld.h"

#include <algorithm>

namespace Engine {

REGISTER_COMPONENT(FixedJoint);
REGISTER_COMPONENT(CharacterJoint);

using Internal::PhysicsWorld;

Joint::Joint() = default;

Joint::~Joint()
{
    // A joint that was never enabled has no state_. One still registered has to leave the world
    // here, because state_ is freed right after this body and its owner points at this joint.
    if (state_ && state_->registered) PhysicsWorld::Get().RemoveJoint(*this);
}

void Joint::Fields(FieldVisitor& v)
{
    v("connectedBody", connectedBody_);
    v("anchor", anchor_, {"Joint", nullptr, "local units"});
    v("autoConfigureConnectedAnchor", autoConfigureConnectedAnchor_);
    v("connectedAnchor", connectedAnchor_, {"Joint", "autoConfigureConnectedAnchor == false", nullptr});
    v("enableCollision", enableCollision_);
}

void Joint::OnEnable()
{
    // Made on the first enable; OnDisable leaves it in place, so a later enable finds it again.
    if (!state_) {
        state_ = std::make_unique<Internal::JointState>();
        state_->owner = this;
    }
    PhysicsWorld::Get().AddJoint(*this);
}

void Joint::OnDisable()
{
    if (state_) PhysicsWorld::Get().RemoveJoint(*this);
}

void Joint::SettingsChanged()
{
    // Before the first enable, or while unregistered, the new value just stays in its member.
    if (state_ && state_->registered) PhysicsWorld::Get().JointChanged(*state_);
}

void Joint::SetConnectedBody(Rigidbody* body)
{
    connectedBody_ = body;
    // Cleared before SettingsChanged, because JointChanged is handed this same state. The anchor
    // setters keep the same order.
    if (state_) state_->configured = false;
    SettingsChanged();
}

void Joint::SetAnchor(Vector3 localPoint)
{
    anchor_ = localPoint;
    if (state_) state_->configured = false;
    SettingsChanged();
}

void Joint::SetConnectedAnchor(Vector3 point)
{
    connectedAnchor_ = point;
    if (state_) state_->configured = false;
    SettingsChanged();
}

void Joint::SetAutoConfigureConnectedAnchor(bool value)
{
    autoConfigureConnectedAnchor_ = value;
    if (state_) state_->configured = false;
    SettingsChanged();
}

void Joint::SetEnableCollision(bool value)
{
    enableCollision_ = value;
    SettingsChanged();
}

void Joint::SetSolverIterations(int passes)
{
    // 0 means the world's own count. Clamping before the comparison means that 250 on a joint
    // already at 100 rebuilds nothing.
    passes = std::clamp(passes, 0, 100);
    if (passes == solverIterations_) return;
    solverIterations_ = passes;
    SettingsChanged();
}

void Joint::SetPivotCorrection(float share)
{
    share = std::clamp(share, 0.0f, 1.0f);
    if (share == pivotCorrection_) return;
    pivotCorrection_ = share;
    SettingsChanged();
}

bool Joint::isBroken() const
{
    // A body that was set and has since been destroyed.
    return connectedBody_.raw() != nullptr && !connectedBody_.alive();
}

void CharacterJoint::SetAxis(Vector3 localAxis)
{
    axis_ = localAxis;
    SettingsChanged();
}

void CharacterJoint::SetSwingAxis(Vector3 localAxis)
{
    swingAxis_ = localAxis;
    SettingsChanged();
}

void CharacterJoint::SetTwistLimits(float lowDegrees, float highDegrees)
{
    // Arguments may come in either order: (70, -200) is stored as low -180 and high 70.
    lowTwistLimit_ = std::clamp(std::min(lowDegrees, highDegrees), -180.0f, 180.0f);
    highTwistLimit_ = std::clamp(std::max(lowDegrees, highDegrees), -180.0f, 180.0f);
    SettingsChanged();
}

void CharacterJoint::SetSwingLimits(float swing1Degrees, float swing2Degrees)
{
    swing1Limit_ = std::clamp(swing1Degrees, 0.0f, 177.0f);
    swing2Limit_ = std::clamp(swing2Degrees, 0.0f, 177.0f);
    SettingsChanged();
}

void CharacterJoint::Awake()
{
    // A low limit above the high one would leave the twist axis free.
    if (lowTwistLimit_ > highTwistLimit_) std::swap(lowTwistLimit_, highTwistLimit_);
}

void CharacterJoint::Fields(FieldVisitor& v)
{
    // Without this call the shared settings, such as connectedBody and anchor, would not be
    // visited for a character joint.
    Joint::Fields(v);
    v("axis", axis_);
    v("swingAxis", swingAxis_);
    v("lowTwistLimit", lowTwistLimit_, {.group = "Limits", .help = "degrees", .min = -180, .max = 180});
    v("highTwistLimit", highTwistLimit_, {.group = "Limits", .help = "degrees", .min = -180, .max = 180});
    v("swing1Limit", swing1Limit_, {.group = "Limits", .help = "degrees", .min = 0, .max = 177});
    v("swing2Limit", swing2Limit_, {.group = "Limits", .help = "degrees", .min = 0, .max = 177});
}

} // namespace Engine
