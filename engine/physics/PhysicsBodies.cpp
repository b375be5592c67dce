// Bodies and their compound shapes, and the colliders that make them up.
#include "engine/physics/internal/PhysicsWorld.h"

#include "engine/physics/internal/PhysicsWorldParts.h"

#include <algorithm>
#include <cmath>

namespace Engine::Internal {

namespace {

// Keeps bodies and colliders in step with the Bullet world. Registering or changing one mostly
// sets a flag and fills a queue. ResolveAttachment then ties a collider to the nearest registered
// body at or above it, or makes it a static object, and Rebuild turns a dirty body and its parts
// into one btRigidBody. Solid parts share the body's shape, while triggers and statics have
// collision objects of their own. Attaching a collider marks its body dirty, so colliders need
// resolving before bodies are rebuilt. Pairs are filtered when they form, so a change of layer,
// ignore list or trigger receiver takes objects out of the world and adds them again.
btVector3 Factor(RigidbodyConstraints c, int firstBit)
{
    // A set bit locks its axis with factor 0. With firstBit 2 the axes are bits 2, 4 and 8, so a
    // value of 10 gives (0, 1, 0): x and z locked, y free.
    int v = static_cast<int>(c);
    return btVector3((v & (firstBit << 0)) ? 0.0f : 1.0f, (v & (firstBit << 1)) ? 0.0f : 1.0f,
                     (v & (firstBit << 2)) ? 0.0f : 1.0f);
}

} // namespace

// The search starts at the transform itself, so a body on the collider's own object wins over one
// on a parent. Unregistered bodies are passed over and the climb goes on, which lets colliders
// fall to a body further up while the nearer one is out of the world.
BodyState* PhysicsWorld::FindBody(Transform* t) const
{
    for (; t; t = t->parent()) {
        for (const auto& c : t->gameObject()->components()) {
            auto* rb = dynamic_cast<Rigidbody*>(c.get());
            if (rb && rb->state_->registered) return rb->state_.get();
        }
    }
    return nullptr;
}

// Nothing enters the Bullet world here: the body is marked dirty and queued, and Rebuild makes the
// btRigidBody later. A second call for a registered body does nothing, which keeps it from being
// listed twice.
void PhysicsWorld::AddBody(Rigidbody& rb)
{
    BodyState& b = *rb.state_;
    if (b.registered) return;
    b.registered = true;
    b.dirty = true;
    b.owner = &rb;
    bodies_.push_back(&b);
    dirtyBodies_.push_back(&b);
    writeOrderDirty_ = true;
    // Colliders below now belong to the nearest body, which may be this one.
    for (Collider* c : rb.gameObject()->GetComponentsInChildren<Collider>()) {
        ColliderState& cs = *c->state_;
        // The pending flag stands for a place in pendingColliders_, so testing it first keeps a
        // collider from being queued twice.
        if (cs.registered && !cs.pending) {
            cs.pending = true;
            pendingColliders_.push_back(&cs);
        }
    }
    jointsPending_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& rb)
{
    BodyState& b = *rb.state_;
    if (!b.registered) return;
    // Cleared before the colliders are detached: DetachCollider queues a rebuild for a body that
    // is still registered, and FindBody would still hand this one out.
    b.registered = false;
    // Joints on either side stop; they start again when both bodies are back.
    for (JointState* j : std::vector<JointState*>(b.joints))
        DestroyConstraint(*j);
    // A copy, because DetachCollider erases from b.colliders while the loop runs. The orphans are
    // queued so that their body is looked up again without this one.
    std::vector<ColliderState*> orphans = b.colliders;
    for (ColliderState* c : orphans) {
        DetachCollider(*c);
        if (c->registered && !c->pending) {
            c->pending = true;
            pendingColliders_.push_back(c);
        }
    }
    RemoveBodyFromWorld(b);
    if (b.frozen) {
        // Rebuilt when it comes back, with its settings.
        b.frozen = false;
        --frozenBodies_;
    }
    // The btRigidBody is kept for a return. Rebuild carries the velocity of a dynamic body over,
    // so an old speed left here would come back with it.
    if (b.body) {
        // Back in the world later, it starts at rest.
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
    }
    std::erase(bodies_, &b);
    std::erase(dirtyBodies_, &b);
    std::erase(continuous_, &b);
    std::erase(pendingBodies_, &b);
    b.hasPending = false;
    writeOrderDirty_ = true;
    jointsPending_ = true;
}

namespace {

bool ReceivesTriggerCalls(const GameObject& go)
{
    for (const auto& c : go.components())
        if (c->receivesTriggerCalls()) return true;
    return false;
}

// Trigger calls go to the collider's object and to its body's.
bool Hears(const ColliderState& c)
{
    return ReceivesTriggerCalls(*c.owner->gameObject()) ||
           (c.body && ReceivesTriggerCalls(*c.body->owner->gameObject()));
}

// Answers for the body and its solid parts together, since they share one collision object.
// Triggers are left out because each has its own object and its own answer.
bool Hears(const BodyState& b)
{
    if (ReceivesTriggerCalls(*b.owner->gameObject())) return true;
    for (const ColliderState* c : b.solids)
        if (ReceivesTriggerCalls(*c->owner->gameObject())) return true;
    return false;
}

} // namespace

void PhysicsWorld::AddBodyToWorld(BodyState& b)
{
    if (b.inWorld || !b.body) return;
    // Worked out before the object is added, because pairs are filtered as they form.
    // TriggerReceiverAdded later compares this stored answer with a fresh one.
    b.info.hears = Hears(b);
    if (b.info.dynamic)
        world_->addRigidBody(b.body.get(), GROUP_DYNAMIC, btBroadphaseProxy::AllFilter);
    else
        world_->addRigidBody(b.body.get(), GROUP_FIXED, MASK_FIXED);
    b.inWorld = true;
    b.live = b.body.get();
    for (ColliderState* t : b.triggers)
        AddOwnObject(*t, btCollisionObject::CF_KINEMATIC_OBJECT);
}

// Triggers are separate objects in the world, so they have to leave along with the body. The
// btRigidBody itself stays allocated and can be added again.
void PhysicsWorld::RemoveBodyFromWorld(BodyState& b)
{
    if (!b.inWorld) return;
    for (ColliderState* t : b.triggers)
        RemoveOwnObject(*t);
    world_->removeRigidBody(b.body.get());
    b.inWorld = false;
    b.live = nullptr;
}

void PhysicsWorld::BodySettingsChanged(BodyState& b, bool readd)
{
    if (!b.body || b.dirty) return; // applied by the coming rebuild
    Thaw(b);
    // Switching between kinematic and dynamic changes the collision group, which is chosen when
    // the body is added. The body is therefore out of the world while its settings change.
    if (readd) {
        RemoveBodyFromWorld(b);
        ApplyBodySettings(b);
        AddBodyToWorld(b);
        writeOrderDirty_ = true;
        for (JointState* j : b.joints)
            SyncJointSimulation(*j);
    } else {
        ApplyBodySettings(b);
    }
    Wake(b);
}

// The dirty flag gathers changes: five colliders altered in a row put the body in the queue once
// and cost one rebuild.
void PhysicsWorld::BodyShapeChanged(BodyState& b)
{
    if (b.dirty) return;
    b.dirty = true;
    dirtyBodies_.push_back(&b);
}

// The result depends on the step length, so it goes out of date when lastStep_ changes. The lower
// bound on dt keeps 1 / dt finite when the last step is zero.
void PhysicsWorld::UpdateDamping(BodyState& b)
{
    // Drag d slows a body by 1 / (1 + d * step) per step; Bullet wants the fraction lost per second.
    float dt = std::max(lastStep_, 1e-6f);
    auto fraction = [dt](float drag) {
        if (drag <= 0.0f) return 0.0f;
        float perStep = 1.0f / (1.0f + drag * dt);
        // With drag 1 and a step of 0.02 s, perStep is 1 / 1.02, about 0.980. Over the 50 steps of
        // a second about 0.371 of the speed is left, so the fraction lost is about 0.629.
        return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
    };
    b.body->setDamping(fraction(b.owner->drag()), fraction(b.owner->angularDrag()));
}

// Needs the body's shape set, its solids sorted out and builtScale valid for each part, because
// inertia and the sweep radius are taken from them. Rebuild sees to that before calling, and
// BodySettingsChanged leaves a dirty body alone.
void PhysicsWorld::ApplyBodySettings(BodyState& b)
{
    Rigidbody& rb = *b.owner;
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    btVector3 inertia(0, 0, 0);
    if (rb.isKinematic()) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0.0f, inertia);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        // Bullet gives a kinematic body the speed of its last move; a body let go starts at rest, or an
        // animated ragdoll would fly off at the speed its bones were being moved.
        if (!b.info.dynamic) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        body.setCollisionFlags(flags);
        btCollisionShape* shape = body.getCollisionShape();
        if (b.solids.empty()) {
            // No solid shape: the inertia of a ball half a metre across.
            float i = 0.1f * rb.mass();
            inertia.setValue(i, i, i);
        } else {
            shape->calculateLocalInertia(rb.mass(), inertia);
        }
        body.setMassProps(rb.mass(), inertia);
    }
    // Bullet derives the world-space inertia from the local one and the current rotation, so this
    // has to follow setMassProps.
    body.updateInertiaTensor();
    // Set this late on purpose: until here the flag holds the previous state, which is how the
    // branch above knows that a kinematic body has just been let go.
    b.info.dynamic = !rb.isKinematic();
    body.setLinearFactor(Factor(rb.constraints(), 2));
    body.setAngularFactor(Factor(rb.constraints(), 16));
    if (rb.useGravity() && !rb.isKinematic()) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(gravity_));
    } else {
        // Without this flag Bullet gives the body the world's gravity again when it is added to
        // the world, undoing the zero set below.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    UpdateDamping(b);
    body.setSleepingThresholds(sleepLinear_, sleepAngular_);
    body.setDeactivationTime(0.0f);

    bool continuous = rb.collisionDetectionMode() == CollisionDetectionMode::Continuous && !rb.isKinematic();
    // Erased first so that applying the settings repeatedly leaves one entry, and none once the
    // mode is no longer continuous.
    std::erase(continuous_, &b);
    if (continuous) {
        // The largest sphere that fits inside the smallest part sweeps the body's motion.
        float inscribed = 1e30f;
        for (ColliderState* c : b.colliders) {
            Vector3 h = c->owner->HalfExtents(c->builtScale);
            inscribed = std::min(inscribed, std::min(h.x, std::min(h.y, h.z)));
        }
        // The starting value is still there when the body has no colliders, so a small fixed
        // radius stands in for it.
        if (inscribed > 1e29f) inscribed = 0.05f;
        // Half extents of 0.5, 0.2 and 1 give an inscribed radius of 0.2: the sweep begins once a
        // step moves the body more than 0.1, and uses a sphere of radius 0.16.
        body.setCcdMotionThreshold(inscribed * 0.5f);
        body.setCcdSweptSphereRadius(inscribed * 0.8f);
        continuous_.push_back(&b);
    } else {
        body.setCcdMotionThreshold(0.0f);
        body.setCcdSweptSphereRadius(0.0f);
    }
}

// Works in a fixed order: save the velocity, leave the world, sort the parts, find the centre of
// mass, build the shape, apply the settings, restore the velocity and enter the world again. The
// btRigidBody is reused if there is one, so pointers to it stay valid across a rebuild.
void PhysicsWorld::Rebuild(BodyState& b)
{
    Thaw(b);
    b.dirty = false;
    Rigidbody& rb = *b.owner;
    Transform& t = *rb.transform();
    b.transform = &t;
    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    bool hadBody = b.body != nullptr;
    if (hadBody) {
        // A kinematic body's speed is only that of its last move.
        if (b.info.dynamic) {
            linear = b.body->getLinearVelocity();
            angular = b.body->getAngularVelocity();
        }
        RemoveBodyFromWorld(b);
    }

    b.solids.clear();
    b.triggers.clear();
    for (ColliderState* c : b.colliders)
        (c->owner->isTrigger() ? b.triggers : b.solids).push_back(c);

    // World centre of each part, and the centre of mass weighted by volume.
    Quaternion bodyRotation = t.rotation();
    Vector3 origin = t.position();
    // Triggers decide the centre of mass when there is nothing solid. With no colliders at all,
    // the body's own position is used.
    const auto& massParts = b.solids.empty() ? b.triggers : b.solids;
    Vector3 com;
    float volume = 0.0f;
    for (ColliderState* c : b.colliders) {
        const Matrix4x4& m = c->owner->transform()->localToWorldMatrix();
        // Shapes come before the mass loop because Volume is asked for at builtScale, which is set
        // here.
        EnsureShape(*c, m.lossyScale());
    }
    for (ColliderState* c : massParts) {
        const Matrix4x4& m = c->owner->transform()->localToWorldMatrix();
        // The lower bound gives flat or empty parts a tiny weight, so the sum stays above zero and
        // the division below is defined. Volumes 1 at x = 0 and 3 at x = 4 put the centre at 12 /
        // 4 = 3.
        float v = std::max(c->owner->Volume(c->builtScale), 1e-9f);
        com += m.MultiplyPoint3x4(c->owner->center()) * v;
        volume += v;
    }
    com = volume > 0.0f ? com / volume : origin;
    Quaternion inverse = Quaternion::Inverse(bodyRotation);
    // Bullet places a body by its centre of mass, not by the transform's origin. This offset links
    // the two; it is turned into the body's axes but keeps world units, as scale is not divided
    // out.
    b.localCom = inverse * (com - origin);
    btTransform bodyPose(ToBt(bodyRotation), ToBt(com));
    btTransform toBody = bodyPose.inverse();

    auto partPose = [&](ColliderState* c) {
        const Transform& ct = *c->owner->transform();
        Vector3 centre = ct.localToWorldMatrix().MultiplyPoint3x4(c->owner->center());
        return toBody * btTransform(ToBt(ct.rotation()), ToBt(centre));
    };

    btCollisionShape* shape = nullptr;
    // A lone solid on the body's own object has the body's rotation, and its centre is the centre
    // of mass, so its pose in the body is the identity and no compound is needed. On a child
    // object it may be turned, so it goes into a compound.
    b.directShape = b.solids.size() == 1 && b.solids[0]->owner->gameObject() == rb.gameObject();
    // Frees the old compound while the btRigidBody may still point at it. That holds only because
    // the body has left the world above and gets its new shape below, before anything uses it.
    b.compound.reset();
    if (b.directShape) {
        shape = b.solids[0]->shape.get();
        b.directScale = b.solids[0]->builtScale;
        b.solids[0]->childIndex = 0;
        b.solids[0]->localToBody = btTransform::getIdentity();
    } else if (!b.solids.empty()) {
        b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
        for (size_t i = 0; i < b.solids.size(); ++i) {
            ColliderState* c = b.solids[i];
            c->localToBody = partPose(c);
            // Matches the order in which children are added, so a child index reported by Bullet
            // can be traced back to its collider.
            c->childIndex = static_cast<int>(i);
            b.compound->addChildShape(c->localToBody, c->shape.get());
        }
        shape = b.compound.get();
    } else {
        if (!b.emptyShape) b.emptyShape = std::make_unique<btCompoundShape>(false, 0);
        shape = b.emptyShape.get();
    }
    for (ColliderState* c : b.triggers) {
        c->localToBody = partPose(c);
        c->childIndex = -1;
        c->info.kind = ObjectInfo::Kind::Trigger;
        c->info.body = &b;
        c->info.collider = c;
        c->info.layer = c->owner->gameObject()->layer();
        c->info.layers = 1u << c->info.layer;
    }
    uint32_t solidLayers = 0;
    for (ColliderState* c : b.solids) {
        c->info.layer = c->owner->gameObject()->layer();
        // One bit per layer: solids on layers 3 and 5 give 8 + 32 = 40. A body without solids
        // falls back to its own layer further down.
        solidLayers |= 1u << c->info.layer;
    }
    b.followers.clear();
    for (ColliderState* c : b.colliders) {
        if (c->owner->transform() == &t) continue;
        TakeLinks(*c, &t);
        b.followers.push_back(c);
    }

    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, shape);
        b.body = std::make_unique<btRigidBody>(info);
    } else {
        b.body->setCollisionShape(shape);
    }
    b.info.kind = ObjectInfo::Kind::Body;
    b.info.body = &b;
    b.info.collider = nullptr;
    b.info.layer = rb.gameObject()->layer();
    b.info.layers = solidLayers ? solidLayers : 1u << b.info.layer;
    b.body->setUserPointer(&b.info);
    b.body->setWorldTransform(bodyPose);
    b.body->setInterpolationWorldTransform(bodyPose);
    ApplyBodySettings(b);
    if (!rb.isKinematic()) {
        // Comes after ApplyBodySettings, which zeroes the velocity of a body that was not dynamic
        // before. Multiplying by the factor drops any speed along a locked axis.
        b.body->setLinearVelocity(linear * b.body->getLinearFactor());
        b.body->setAngularVelocity(angular * b.body->getAngularFactor());
    }
    RememberPose(b);
    b.depth = DepthOf(&t);
    AddBodyToWorld(b);
    SyncTriggers(b);
    Wake(b);
    writeOrderDirty_ = true;
    // Joint frames hang on the centre of mass, which may have moved.
    for (JointState* j : std::vector<JointState*>(b.joints))
        DestroyConstraint(*j);
    jointsPending_ = true;
}

// Brings waiting work up to date before handing out the body. A pending collider counts even if it
// seems unrelated, since its body is known only once it is resolved. The result is null for a body
// that is null, unregistered or not in the world, so callers have to check it.
btRigidBody* PhysicsWorld::Ready(BodyState* b)
{
    if (!b || !b->registered) return nullptr;
    if (!pendingColliders_.empty() || b->dirty || !b->body) Flush();
    return b->inWorld ? b->body.get() : nullptr;
}

void PhysicsWorld::SyncTriggers(BodyState& b)
{
    if (b.triggers.empty()) return;
    const btTransform& pose = b.body->getWorldTransform();
    bool active = b.body->isActive();
    for (ColliderState* t : b.triggers) {
        if (!t->object) continue;
        // A trigger one unit above the centre of mass of an unrotated body at x = 5 lands at (5,
        // 1, 0). It also sleeps and wakes with its body.
        t->object->setWorldTransform(pose * t->localToBody);
        t->object->setActivationState(active ? ACTIVE_TAG : ISLAND_SLEEPING);
    }
}

// ---- colliders ----

void PhysicsWorld::AddCollider(Collider& c)
{
    ColliderState& s = *c.state_;
    if (s.registered) return;
    s.registered = true;
    s.owner = &c;
    if (!s.pending) {
        s.pending = true;
        pendingColliders_.push_back(&s);
    }
}

void PhysicsWorld::RemoveCollider(Collider& c)
{
    ColliderState& s = *c.state_;
    if (!s.registered) return;
    s.registered = false;
    if (s.pending) {
        std::erase(pendingColliders_, &s);
        s.pending = false;
    }
    // Ends the pairs this collider is touching in, so their exit calls are still queued although
    // later steps will not find it.
    PurgePairs(&s);
    if (s.body) {
        DetachCollider(s);
    } else {
        RemoveOwnObject(s);
        std::erase(statics_, &s);
    }
}

// With reattach set, the collider loses its touching pairs and its place in the body or among the
// statics, and is queued to have its body looked up again. Without it the pairs stay, and a body's
// part gets its new shape from Rebuild, which calls EnsureShape for each part.
void PhysicsWorld::ColliderChanged(ColliderState& c, bool reattach)
{
    if (reattach) {
        PurgePairs(&c);
        if (c.body)
            DetachCollider(c);
        else {
            RemoveOwnObject(c);
            std::erase(statics_, &c);
        }
        if (!c.pending) {
            c.pending = true;
            pendingColliders_.push_back(&c);
        }
        return;
    }
    c.shapeDirty = true;
    if (c.body) {
        BodyShapeChanged(*c.body);
    } else if (!c.pending) {
        // A static shape is rebuilt in place before the next step.
        RemoveOwnObject(c);
        std::erase(statics_, &c);
        c.pending = true;
        pendingColliders_.push_back(&c);
    }
}

void PhysicsWorld::DetachCollider(ColliderState& c)
{
    BodyState* b = c.body;
    if (!b) return;
    if (c.object) RemoveOwnObject(c);
    std::erase(b->colliders, &c);
    // Erased from both lists because isTrigger may have changed since Rebuild sorted the parts.
    std::erase(b->solids, &c);
    std::erase(b->triggers, &c);
    c.body = nullptr;
    c.childIndex = -1;
    if (b->registered) BodyShapeChanged(*b);
}

// The scale is built into the shape, so a change of scale needs a new one just as a changed
// collider does. An existing collision object is pointed at the new shape, as the old one is
// released here.
void PhysicsWorld::EnsureShape(ColliderState& c, Vector3 scale)
{
    if (c.shape && !c.shapeDirty && !ScaleChanged(scale, c.builtScale)) return;
    c.shape = c.owner->CreateShape(scale);
    c.shape->setUserPointer(&c);
    c.builtScale = scale;
    c.shapeDirty = false;
    if (c.object) c.object->setCollisionShape(c.shape.get());
}

// The shape has to exist before this call, because Bullet computes the object's bounds from it on
// adding. An object that has a broadphase handle is already in the world and is left as it is.
void PhysicsWorld::AddOwnObject(ColliderState& c, int kinematicFlag)
{
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    if (c.object->getBroadphaseHandle()) return;
    c.object->setCollisionShape(c.shape.get());
    int flags = kinematicFlag;
    if (c.owner->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    c.object->setUserPointer(&c.info);
    c.info.hears = Hears(c);
    if (c.owner->isTrigger()) {
        world_->addCollisionObject(c.object.get(), GROUP_TRIGGER, btBroadphaseProxy::AllFilter);
        ++triggerObjects_;
    } else
        world_->addCollisionObject(c.object.get(), GROUP_FIXED, MASK_FIXED);
    // Awake for the first step, so it meets resting bodies it was put on.
    c.object->setActivationState(ACTIVE_TAG);
    c.awakeSteps = 2;
}

void PhysicsWorld::RemoveOwnObject(ColliderState& c)
{
    if (!c.object || !c.object->getBroadphaseHandle()) return;
    // The group is read from the broadphase, not from isTrigger, which may have changed since the
    // object was added; otherwise triggerObjects_ would drift. Removal clears the handle, so this
    // comes first.
    if (c.object->getBroadphaseHandle()->m_collisionFilterGroup == GROUP_TRIGGER) --triggerObjects_;
    world_->removeCollisionObject(c.object.get());
}

void PhysicsWorld::MakeStatic(ColliderState& c)
{
    const Transform& t = *c.owner->transform();
    const Matrix4x4& m = t.localToWorldMatrix();
    EnsureShape(c, m.lossyScale());
    c.info.kind = c.owner->isTrigger() ? ObjectInfo::Kind::Trigger : ObjectInfo::Kind::Static;
    c.info.body = nullptr;
    c.info.collider = &c;
    c.info.layer = c.owner->gameObject()->layer();
    c.info.layers = 1u << c.info.layer;
    // Made here rather than left to AddOwnObject, so that its pose is set before it enters the
    // broadphase.
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    c.object->setWorldTransform(btTransform(ToBt(t.rotation()), ToBt(m.MultiplyPoint3x4(c.owner->center()))));
    c.lastMatrix = m;
    AddOwnObject(c, btCollisionObject::CF_STATIC_OBJECT);
    statics_.push_back(&c);
}

void PhysicsWorld::ResolveAttachment(ColliderState& c)
{
    BodyState* owner = FindBody(c.owner->transform());
    if (owner == c.body && (c.body || c.object)) {
        // A part that stays with its body still needs a rebuild when its shape is out of date,
        // since the compound, mass and inertia depend on it.
        if (c.shapeDirty && owner) BodyShapeChanged(*owner);
        return;
    }
    if (c.body)
        DetachCollider(c);
    else if (c.object && c.object->getBroadphaseHandle()) {
        RemoveOwnObject(c);
        std::erase(statics_, &c);
    }
    if (owner) {
        c.body = owner;
        owner->colliders.push_back(&c);
        BodyShapeChanged(*owner);
    } else {
        MakeStatic(c);
    }
}

// Bodies are rebuilt as well as colliders being looked up again, because a body's depth, its
// followers and the poses of its parts come from the hierarchy.
void PhysicsWorld::HierarchyChanged(Transform& t)
{
    // Everything below may now belong to another body.
    for (Collider* c : t.gameObject()->GetComponentsInChildren<Collider>()) {
        ColliderState& cs = *c->state_;
        if (cs.registered && !cs.pending) {
            cs.pending = true;
            pendingColliders_.push_back(&cs);
        }
    }
    for (Rigidbody* rb : t.gameObject()->GetComponentsInChildren<Rigidbody>())
        if (rb->state_->registered) BodyShapeChanged(*rb->state_);
    writeOrderDirty_ = true;
}

void PhysicsWorld::LayerChanged(GameObject& go)
{
    for (const auto& comp : go.components()) {
        if (auto* rb = dynamic_cast<Rigidbody*>(comp.get())) {
            BodyState& b = *rb->state_;
            if (b.registered && b.inWorld) {
                // Taken out before the layer changes, so that the pairs formed on return are
                // filtered by the new one.
                RemoveBodyFromWorld(b);
                b.info.layer = go.layer();
                if (b.directShape) {
                    b.solids[0]->info.layer = go.layer();
                    b.info.layers = 1u << go.layer();
                } else if (b.solids.empty()) {
                    b.info.layers = 1u << go.layer();
                }
                AddBodyToWorld(b);
                Wake(b);
            }
        } else if (auto* col = dynamic_cast<Collider*>(comp.get())) {
            ColliderState& c = *col->state_;
            if (!c.registered) continue;
            c.info.layer = go.layer();
            c.info.layers = 1u << go.layer();
            // A part of a compound: the body's layers and its contacts are formed again.
            if (c.body && !c.owner->isTrigger() && !c.body->directShape) BodyShapeChanged(*c.body);
            if (c.object && c.object->getBroadphaseHandle()) {
                RemoveOwnObject(c);
                AddOwnObject(c, c.body ? btCollisionObject::CF_KINEMATIC_OBJECT
                                       : btCollisionObject::CF_STATIC_OBJECT);
                // AddOwnObject leaves the trigger awake; this puts it back to sleep if its body is
                // sleeping.
                if (c.body) SyncTriggers(*c.body);
            }
        }
    }
}

void PhysicsWorld::FormPairsAgain(BodyState& b)
{
    // Pairs are filtered when they form.
    RemoveBodyFromWorld(b);
    AddBodyToWorld(b);
    SyncTriggers(b);
    Wake(b);
}

// A static or a trigger has its own object and is added again alone. A solid part has none in the
// world, so its whole body goes through this.
void PhysicsWorld::FormPairsAgain(ColliderState& c)
{
    if (c.object && c.object->getBroadphaseHandle()) {
        RemoveOwnObject(c);
        AddOwnObject(c,
                     c.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
        if (c.body) SyncTriggers(*c.body);
    } else if (c.body && c.body->inWorld) {
        FormPairsAgain(*c.body);
    }
}

// What is heard now forms its pairs again.
void PhysicsWorld::TriggerReceiverAdded(BodyState& b)
{
    if (!b.registered || !b.inWorld) return;
    // Adding again also wakes the body, so it is done only when the stored answer is out of date,
    // for the body or for one of its triggers.
    bool changed = b.info.hears != Hears(b);
    for (const ColliderState* t : b.triggers)
        changed = changed || t->info.hears != Hears(*t);
    if (changed) FormPairsAgain(b);
}

void PhysicsWorld::TriggerReceiverAdded(ColliderState& c)
{
    if (!c.registered) return;
    bool ownObject = c.object && c.object->getBroadphaseHandle();
    if (ownObject ? c.info.hears != Hears(c)
                  : c.body && c.body->inWorld && c.body->info.hears != Hears(*c.body))
        FormPairsAgain(c);
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore)
{
    ColliderState& x = *a.state_;
    ColliderState& y = *b.state_;
    if (&x == &y) return;
    // Stopping when nothing changes also keeps duplicates out of the lists.
    if (IgnoresCollision(a, b) == ignore) return;
    if (ignore) {
        // Each side lists the other, so asking either one is enough and ForgetIgnored can find all
        // entries that point back.
        x.ignored.push_back(&y);
        y.ignored.push_back(&x);
    } else {
        std::erase(x.ignored, &y);
        std::erase(y.ignored, &x);
    }
    for (ColliderState* c : {&x, &y})
        if (c->registered && !c->pending) FormPairsAgain(*c);
}

bool PhysicsWorld::IgnoresCollision(const Collider& a, const Collider& b) const
{
    return a.state_->Ignores(b.state_.get());
}

void PhysicsWorld::ForgetIgnored(ColliderState& c)
{
    // The lists hold plain pointers, so the other sides must drop theirs before this state goes
    // away. The loop does not alter the list it walks, because IgnoreCollision refuses to pair a
    // collider with itself.
    for (ColliderState* other : c.ignored)
        std::erase(other->ignored, &c);
    c.ignored.clear();
}

} // namespace Engine::Internal
