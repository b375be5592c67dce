// Joints between bodies, as Bullet constraints.
#include "engine/physics/internal/PhysicsWorld.h"

#include "engine/physics/internal/PhysicsWorldParts.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>

namespace Engine::Internal {

namespace {

btTransform PoseOf(const Transform& t)
{
    return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

// Where the body stands by its transform. A kinematic body is only moved onto its transform at the next
// step, after the joints are made: frames taken from the body itself would carry the animation of the last
// frame as an offset, and the joint would pull its bones apart by that much once they fall.
btTransform BodyPoseOf(const BodyState& b)
{
    const Transform& t = *b.owner->transform();
    Quaternion r = t.rotation();
    return btTransform(ToBt(r), ToBt(t.position() + r * b.localCom));
}

} // namespace

// Only registers the joint. The constraint is made in a later Flush, once the bodies at its ends
// are ready.
void PhysicsWorld::AddJoint(Joint& j)
{
    JointState& s = *j.state_;
    if (s.registered) return;
    s.registered = true;
    s.owner = &j;
    joints_.push_back(&s);
    jointsPending_ = true;
}

// Takes the joint out but leaves its configured frame alone, so adding it again does not by itself
// choose a new one.
void PhysicsWorld::RemoveJoint(Joint& j)
{
    JointState& s = *j.state_;
    if (!s.registered) return;
    s.registered = false;
    DestroyConstraint(s);
    std::erase(joints_, &s);
}

// Drops the constraint and lets the next Flush make another from the joint's current values.
void PhysicsWorld::JointChanged(JointState& j)
{
    DestroyConstraint(j);
    jointsPending_ = true;
}

void PhysicsWorld::DestroyConstraint(JointState& j)
{
    if (!j.constraint) return;
    if (j.inBullet) world_->removeConstraint(j.constraint.get());
    j.inBullet = false;
    j.constraint.reset();
    BodyState* ends[2] = {j.a, j.b};
    j.a = j.b = nullptr;
    for (BodyState* b : ends) {
        if (!b) continue;
        std::erase(b->joints, &j);
        Wake(*b);
        // Triggers of the two bodies may meet again.
        if (b->inWorld)
            for (ColliderState* t : b->triggers) {
                RemoveOwnObject(*t);
                AddOwnObject(*t, btCollisionObject::CF_KINEMATIC_OBJECT);
            }
        if (b->inWorld) SyncTriggers(*b);
    }
}

void PhysicsWorld::TryCreateJoint(JointState& j)
{
    if (j.constraint) return;
    Joint& joint = *j.owner;
    if (joint.isBroken()) return;
    BodyState* a = FindBody(joint.transform());
    if (!a || a->owner->gameObject() != joint.gameObject()) return; // waits for its own body
    BodyState* b = nullptr;
    Rigidbody* connected = joint.connectedBody();
    if (connected) {
        b = connected->state_.get();
        if (!b->registered || b == a) return;
    }
    if (!Ready(a) || (b && !Ready(b))) return;

    // The joint frame in world space: at the anchor, axes from the joint (a fixed joint uses the object's).
    Transform& ta = *a->owner->transform();
    Vector3 anchorWorld = ta.TransformPoint(joint.anchor());
    Quaternion frameRotation = ta.rotation();
    auto* character = dynamic_cast<CharacterJoint*>(&joint);
    if (character) {
        Vector3 x = ta.TransformDirection(character->axis()).normalized();
        Vector3 y = ta.TransformDirection(character->swingAxis());
        y = (y - x * Vector3::Dot(x, y));
        if (y.sqrMagnitude() < 1e-8f) y = Vector3::Cross(x, Vector3::forward());
        if (y.sqrMagnitude() < 1e-8f) y = Vector3::Cross(x, Vector3::up());
        y = y.normalized();
        Vector3 z = Vector3::Cross(x, y);
        btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
        btQuaternion q;
        basis.getRotation(q);
        frameRotation = FromBt(q);
    }
    btTransform worldFrame(ToBt(frameRotation), ToBt(anchorWorld));
    btTransform frameInA = BodyPoseOf(*a).inverse() * worldFrame;

    // The connected frame is kept relative to the connected transform, so a rebuilt body keeps it.
    btTransform connectedPose = b ? PoseOf(*b->owner->transform()) : btTransform::getIdentity();
    if (!j.configured) {
        btTransform target = worldFrame;
        // A fixed joint holds the pose the bodies have when it starts; only a ball joint's pivot can be
        // pulled onto a chosen point.
        if (character && !joint.autoConfigureConnectedAnchor()) {
            Vector3 p =
                b ? b->owner->transform()->TransformPoint(joint.connectedAnchor()) : joint.connectedAnchor();
            target.setOrigin(ToBt(p));
        }
        j.connectedFrame = connectedPose.inverse() * target;
        j.configured = true;
    }
    btTransform worldB = connectedPose * j.connectedFrame;

    std::unique_ptr<btGeneric6DofSpring2Constraint> c;
    if (b) {
        btTransform frameInB = BodyPoseOf(*b).inverse() * worldB;
        c = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, *b->body, frameInA, frameInB, RO_XYZ);
    } else {
        c = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, frameInA, RO_XYZ);
        // Against the world, frame B is in world space.
        c->setFrames(frameInA, worldB);
    }
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    if (character) {
        constexpr float RAD = 0.0174532925f;
        // The middle axis of the XYZ order must stay short of a right angle.
        float swing1 = std::min(character->swing1Limit(), 85.0f) * RAD;
        float swing2 = character->swing2Limit() * RAD;
        c->setAngularLowerLimit(btVector3(character->lowTwistLimit() * RAD, -swing1, -swing2));
        c->setAngularUpperLimit(btVector3(character->highTwistLimit() * RAD, swing1, swing2));
    } else {
        c->setAngularLowerLimit(btVector3(0, 0, 0));
        c->setAngularUpperLimit(btVector3(0, 0, 0));
    }
    if (joint.solverIterations() > 0) c->setOverrideNumSolverIterations(joint.solverIterations());
    if (joint.pivotCorrection() > 0.0f)
        for (int axis = 0; axis < 3; ++axis)
            c->setParam(BT_CONSTRAINT_STOP_ERP, joint.pivotCorrection(), axis);
    j.constraint = std::move(c);
    j.a = a;
    j.b = b;
    SyncJointSimulation(j);
    a->joints.push_back(&j);
    if (b) b->joints.push_back(&j);
    Wake(*a);
    if (b) Wake(*b);
    if (b && !joint.enableCollision()) {
        for (BodyState* side : {a, b})
            for (ColliderState* t : side->triggers) {
                RemoveOwnObject(*t);
                AddOwnObject(*t, btCollisionObject::CF_KINEMATIC_OBJECT);
            }
        SyncTriggers(*a);
        SyncTriggers(*b);
    }
}

void PhysicsWorld::SyncJointSimulation(JointState& j)
{
    if (!j.constraint) return;
    bool needed = (j.a && j.a->Simulated()) || (j.b && j.b->Simulated());
    if (needed == j.inBullet) return;
    if (needed)
        world_->addConstraint(j.constraint.get(), !j.owner->enableCollision());
    else
        world_->removeConstraint(j.constraint.get());
    j.inBullet = needed;
}

} // namespace Engine::Internal
