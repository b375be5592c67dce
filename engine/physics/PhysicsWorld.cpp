// The world's set-up and settings, and one step: read transforms, step Bullet, write them back.
#include "engine/physics/internal/PhysicsWorld.h"

#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/physics/internal/PhysicsWorldParts.h"
#include "engine/scene/Time.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace Engine::Internal {

namespace {

// Bullet asks this for two objects whose boxes overlap, before any contact work is done. Answers
// are kept with the pair, so a change of the rules takes effect when the objects are added again.
class LayerFilter final : public btOverlapFilterCallback
{
public:
    explicit LayerFilter(const PhysicsWorld& world) : world_(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        // The groups settle the common refusals (two static or kinematic solids) without the objects.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const auto* a = InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const auto* b = InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        return world_.ShouldPair(*a, *b);
    }

private:
    const PhysicsWorld& world_;
};

// Compares bits, not values. A zero that changed sign counts as different, which costs an extra
// update and nothing more.
bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b)
{
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

// The same test on squared column lengths, without square roots (run for every moved body).
bool ScaleChangedSquared(const Matrix4x4& m, Vector3 built)
{
    for (int c = 0; c < 3; ++c) {
        float sq =
            m.m[c * 4] * m.m[c * 4] + m.m[c * 4 + 1] * m.m[c * 4 + 1] + m.m[c * 4 + 2] * m.m[c * 4 + 2];
        float b = built[c] * built[c];
        // The margin grows with the built scale. For a scale of 2 the square is 4 and the margin
        // 8e-5, so a change of about 2e-5 in the scale itself is let through.
        if (std::fabs(sq - b) > 2e-5f * std::max(1.0f, b)) return true;
    }
    return false;
}

// Transform::SetPositionAndRotation without the general matrix inverse: under a parent whose axes are
// perpendicular (any scale without skew) the local point is the projection on each axis.
void SetWorldPose(Transform& t, Vector3 p, Quaternion r)
{
    Transform* parent = t.parent();
    if (!parent) {
        t.SetLocalPositionAndRotation(p, r);
        return;
    }
    const float* m = parent->localToWorldMatrix().m;
    // The first three columns are the parent's axes, with its scale in their lengths; the position
    // is in elements 12 to 14.
    Vector3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
    float l0 = c0.sqrMagnitude(), l1 = c1.sqrMagnitude(), l2 = c2.sqrMagnitude();
    float d01 = Vector3::Dot(c0, c1), d02 = Vector3::Dot(c0, c2), d12 = Vector3::Dot(c1, c2);
    constexpr float SKEW = 1e-10f;
    // Compares squares to avoid roots: 1e-10 here means a cosine of at most 1e-5 between two axes.
    bool perpendicular =
        d01 * d01 <= SKEW * l0 * l1 && d02 * d02 <= SKEW * l0 * l2 && d12 * d12 <= SKEW * l1 * l2;
    // The shortcut divides by the squared lengths, so a flattened parent takes the general route.
    if (!perpendicular || l0 == 0.0f || l1 == 0.0f || l2 == 0.0f) {
        t.SetPositionAndRotation(p, r);
        return;
    }
    Vector3 v = p - Vector3{m[12], m[13], m[14]};
    // Dividing by the squared length undoes both the axis length and the scale. With c0 = (2,0,0)
    // and v.x = 6 the dot product is 12, and 12 / 4 gives a local x of 3.
    Vector3 local{Vector3::Dot(c0, v) / l0, Vector3::Dot(c1, v) / l1, Vector3::Dot(c2, v) / l2};
    t.SetLocalPositionAndRotation(local, Quaternion::Inverse(parent->rotation()) * r);
}

// The collider a pair of objects stands for: its own, or a body's only solid one (parts of a compound are
// sorted out below it).
const ColliderState* SoleCollider(const ObjectInfo& info)
{
    if (info.collider) return info.collider;
    if (info.body && info.body->directShape && !info.body->solids.empty()) return info.body->solids[0];
    return nullptr;
}

bool IgnoredPair(const ObjectInfo& a, const ObjectInfo& b)
{
    const ColliderState* x = SoleCollider(a);
    const ColliderState* y = SoleCollider(b);
    return x && y && x->Ignores(y);
}

// A joint is listed at both its ends, so looking through one body's joints is enough. Joints
// without a constraint do not count yet.
bool JointedWithoutCollision(const BodyState* a, const BodyState* b)
{
    for (const JointState* j : a->joints) {
        if (!j->constraint || j->owner->enableCollision()) continue;
        if ((j->a == a && j->b == b) || (j->a == b && j->b == a)) return true;
    }
    return false;
}

// Parts of a compound meet others by their own layers; Bullet asks for each pair of shapes below a compound.
// Every collider's shape points back at its state.
const PhysicsWorld* gPartsWorld = nullptr;
bool PartsCollide(const btCollisionShape* x, const btCollisionShape* y)
{
    const auto* a = static_cast<const ColliderState*>(x->getUserPointer());
    const auto* b = static_cast<const ColliderState*>(y->getUserPointer());
    if (!a || !b || !gPartsWorld) return true;
    if (a->Ignores(b)) return false;
    return gPartsWorld->LayersCollide(a->info.layer, b->info.layer);
}

// How a collider's place below its body differs from what was recorded: Pose can be patched into
// the existing shape, Rebuild cannot.
enum class LinkChange
{
    None,
    Pose,
    Rebuild
};
// Walks from the collider up to the body and compares each local pose with the recorded one. The
// values are compared exactly, since untouched transforms return the same floats.
LinkChange CompareLinks(const ColliderState& c, const Transform* body)
{
    size_t i = 0;
    LinkChange change = LinkChange::None;
    for (const Transform* t = c.owner->transform(); t && t != body; t = t->parent(), ++i) {
        if (i >= c.links.size()) return LinkChange::Rebuild; // moved elsewhere below the body
        const ColliderState::LinkPose& l = c.links[i];
        Vector3 s = t->localScale();
        if (s.x != l.scale.x || s.y != l.scale.y || s.z != l.scale.z) return LinkChange::Rebuild;
        Vector3 p = t->localPosition();
        Quaternion r = t->localRotation();
        if (p.x != l.position.x || p.y != l.position.y || p.z != l.position.z || r.x != l.rotation.x ||
            r.y != l.rotation.y || r.z != l.rotation.z || r.w != l.rotation.w)
            change = LinkChange::Pose;
    }
    // A chain shorter than the recorded one means the collider now hangs elsewhere.
    return i == c.links.size() ? change : LinkChange::Rebuild;
}

} // namespace

// ---- set-up ----

PhysicsWorld& PhysicsWorld::Get()
{
    // Never destroyed: components on objects that outlive main may still leave the world at exit.
    static PhysicsWorld* world = [] {
        auto* w = new PhysicsWorld();
        Application::AddSystem(w);
        return w;
    }();
    // Loaded after the world exists and not in its constructor. If loading calls Get() again, it
    // finds a finished world and a raised flag.
    if (!world->settingsLoaded_) world->EnsureSettingsLoaded();
    return *world;
}

PhysicsWorld::PhysicsWorld()
{
    // All bits set: until settings say otherwise, every layer collides with every layer.
    for (uint32_t& row : collisionMatrix_)
        row = ~0u;
    gDeactivationTime = 1.0f;
    gPartsWorld = this;
    gCompoundChildShapePairCallback = PartsCollide;
    gCompoundCompoundChildShapePairCallback = PartsCollide;
    CreateSimulation();
}

// Builds an empty Bullet world and carries the settings over: solver iterations are read from the
// old world, while gravity and sleeping come from the fields.
void PhysicsWorld::CreateSimulation()
{
    int iterations = world_ ? world_->getSolverInfo().m_numIterations : 0;
    // The world refers to the other parts and the dispatcher to the configuration, so they are
    // torn down before what they use. The old configuration goes last, when it is replaced.
    world_.reset();
    filter_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       configuration_.get());
    filter_ = std::make_unique<LayerFilter>(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Sleeping and static objects keep their boxes; moved ones are updated by hand.
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(ToBt(gravity_));
    // Zero means there was no world before, and Bullet's own default stays.
    if (iterations > 0) world_->getSolverInfo().m_numIterations = iterations;
    SetSleeping(sleepLinear_, sleepAngular_, gDeactivationTime);
}

// Starts the next scene with a fresh simulation, so nothing left in Bullet's caches carries over.
void PhysicsWorld::OnSceneUnloaded()
{
    bool empty = bodies_.empty() && statics_.empty() && joints_.empty() && pendingColliders_.empty() &&
                 world_->getNumCollisionObjects() == 0 && world_->getNumConstraints() == 0;
    if (!empty) return; // objects of the persistent scene keep their world
    // These lists name colliders of the old scene, so they go together with the world.
    pairs_.clear();
    sweptPairs_.clear();
    events_.clear();
    endedByRemoval_.clear();
    triggerObjects_ = 0;
    CreateSimulation();
}

void PhysicsWorld::EnsureSettingsLoaded()
{
    if (settingsLoaded_) return;
    // Raised before the work, so a failed load is reported once and not tried again on each Get().
    settingsLoaded_ = true;
    std::error_code ec;
    if (!std::filesystem::exists(Assets::PathOf("physics.json"), ec)) {
        // Tools and tests without the game's content run with the built-in layer names.
        Log::Warning("[Physics]: no physics.json in the content folder, using the built-in layers");
        return;
    }
    if (auto error = Physics::LoadSettings()) Log::Error(error->ToString());
}

void PhysicsWorld::SetGravity(Vector3 g)
{
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (BodyState* b : bodies_) {
        if (!b->body) continue;
        if (b->owner->useGravity() && !b->owner->isKinematic()) b->body->setGravity(ToBt(g));
        if (!b->owner->isKinematic()) Wake(*b);
    }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide)
{
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    if (LayersCollide(a, b) == collide) return;
    if (collide) {
        collisionMatrix_[a] |= 1u << b;
        collisionMatrix_[b] |= 1u << a;
    } else {
        collisionMatrix_[a] &= ~(1u << b);
        collisionMatrix_[b] &= ~(1u << a);
    }
    // Pairs are filtered when they form: every object forms its pairs again.
    for (BodyState* body : bodies_) {
        if (!body->inWorld) continue;
        RemoveBodyFromWorld(*body);
        AddBodyToWorld(*body);
        Wake(*body);
    }
    for (ColliderState* c : statics_) {
        RemoveOwnObject(c[0]);
        AddOwnObject(*c, btCollisionObject::CF_STATIC_OBJECT);
    }
}

void PhysicsWorld::SetSleeping(float linear, float angular, float seconds)
{
    sleepLinear_ = linear;
    sleepAngular_ = angular;
    gDeactivationTime = seconds;
    for (BodyState* b : bodies_)
        if (b->body) b->body->setSleepingThresholds(linear, angular);
}

// Limited to 1 to 100. CreateSimulation carries the value over to the next world.
void PhysicsWorld::SetSolverIterations(int iterations)
{
    world_->getSolverInfo().m_numIterations = std::clamp(iterations, 1, 100);
}

bool PhysicsWorld::ShouldPair(const ObjectInfo& a, const ObjectInfo& b) const
{
    // Parts of one body never meet each other.
    if (a.body && a.body == b.body) return false;
    if (!LayerSetsCollide(a.layers, b.layers)) return false;
    bool aTrigger = a.kind == ObjectInfo::Kind::Trigger, bTrigger = b.kind == ObjectInfo::Kind::Trigger;
    // Something has to move: static geometry never meets static geometry.
    if (!a.body && !b.body) return false;
    // Solid contacts need a dynamic side.
    if (!aTrigger && !bTrigger && !a.dynamic && !b.dynamic) return false;
    if (a.body && b.body && (aTrigger || bTrigger) && JointedWithoutCollision(a.body, b.body)) return false;
    if (IgnoredPair(a, b)) return false;
    // A trigger pair is only there for its calls: without anyone to hear them it is never formed.
    if ((aTrigger || bTrigger) && !a.hears && !b.hears) return false;
    return true;
}

bool PhysicsWorld::LayerSetsCollide(uint32_t a, uint32_t b) const
{
    // a & (a - 1) clears the lowest set bit, so just the layers present are visited: 0b1010 looks
    // at rows 1 and 3. An empty set collides with nothing.
    for (; a; a &= a - 1)
        if (collisionMatrix_[std::countr_zero(a)] & b) return true;
    return false;
}

int PhysicsWorld::AwakeBodyCount() const
{
    int n = 0;
    for (const BodyState* b : bodies_)
        if (b->inWorld && !b->owner->isKinematic() && b->body->isActive()) ++n;
    return n;
}

PhysicsWorld::Statistics PhysicsWorld::GetStatistics() const
{
    Statistics s;
    for (const BodyState* b : bodies_) {
        if (!b->inWorld || !b->body->isActive()) continue;
        ++(b->owner->isKinematic() ? s.kinematicAwake : s.dynamicAwake);
    }
    s.frozen = frozenBodies_;
    btDispatcher* dispatcher = world_->getDispatcher();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        // Those of bodies at rest on each other are kept, but no step looks at them.
        if (m->getBody0()->isActive() || m->getBody1()->isActive()) s.contacts += m->getNumContacts();
    }
    for (int i = 0; i < world_->getNumConstraints(); ++i) {
        const btTypedConstraint* c = world_->getConstraint(i);
        if (c->getRigidBodyA().isActive() || c->getRigidBodyB().isActive()) ++s.joints;
    }
    return s;
}

// ---- flush and step ----

void PhysicsWorld::Flush()
{
    // Attaching may dirty bodies, rebuilding may start joints; each list is taken whole.
    while (!pendingColliders_.empty()) {
        // The list is swapped out because resolving may queue more colliders, which the outer loop
        // picks up in its next round.
        std::vector<ColliderState*> batch;
        batch.swap(pendingColliders_);
        for (ColliderState* c : batch) {
            // Cleared before resolving, so that the collider can be queued again meanwhile.
            c->pending = false;
            if (c->registered) ResolveAttachment(*c);
        }
    }
    while (!dirtyBodies_.empty()) {
        std::vector<BodyState*> batch;
        batch.swap(dirtyBodies_);
        for (BodyState* b : batch)
            if (b->registered && b->dirty) Rebuild(*b);
    }
    if (jointsPending_) {
        // Lowered before the attempts, so a request raised during them survives for the next
        // Flush. Joints come last because they need finished bodies.
        jointsPending_ = false;
        // Runs over a copy, so joints_ may change during the loop.
        for (JointState* j : std::vector<JointState*>(joints_))
            if (j->registered && !j->constraint) TryCreateJoint(*j);
    }
}

void PhysicsWorld::RememberPose(BodyState& b)
{
    const Transform& t = *b.transform;
    b.lastMatrix = t.localToWorldMatrix();
    b.lastLocalPosition = t.localPosition();
    b.lastLocalRotation = t.localRotation();
}

bool PhysicsWorld::CarriedByKinematicBody(const BodyState& b) const
{
    const Transform& t = *b.transform;
    if (!b.info.dynamic || !t.parent()) return false;
    if (t.localPosition() != b.lastLocalPosition || t.localRotation() != b.lastLocalRotation) return false;
    // Scaled from above, its shapes are built again as for any other move.
    if (ScaleChangedSquared(t.localToWorldMatrix(), b.lastMatrix.lossyScale())) return false;
    const BodyState* above = FindBody(t.parent());
    return above && above->inWorld && !above->info.dynamic;
}

void PhysicsWorld::ReadBody(BodyState& b)
{
    Transform& t = *b.transform;
    const Matrix4x4& m = t.localToWorldMatrix();
    bool sameAxes = std::memcmp(m.m, b.lastMatrix.m, 12 * sizeof(float)) == 0;
    if (sameAxes && m.m[12] == b.lastMatrix.m[12] && m.m[13] == b.lastMatrix.m[13] &&
        m.m[14] == b.lastMatrix.m[14])
        return;
    // Moved from outside the simulation: a frozen body is back in it, with its group.
    Thaw(b);
    if (CarriedByKinematicBody(b)) {
        // Jointed to it (a blob of foam on an animated bone), the kinematic body's motion already carries it
        // along; placed with its transform as well, it would move twice as far and run ahead of the bone. The
        // step writes its pose back to the transform.
        b.live->activate(true);
        return;
    }
    if (sameAxes) {
        // Moved by someone else, neither turned nor scaled: shift the body by the same amount.
        btVector3 delta(m.m[12] - b.lastMatrix.m[12], m.m[13] - b.lastMatrix.m[13],
                        m.m[14] - b.lastMatrix.m[14]);
        RememberPose(b);
        btTransform& pose = b.live->getWorldTransform();
        pose.setOrigin(pose.getOrigin() + delta);
        if (b.info.dynamic) b.live->setInterpolationWorldTransform(pose);
        b.live->activate(true);
        if (!b.triggers.empty()) SyncTriggers(b);
        if (b.info.dynamic) ForgetContacts(b);
        return;
    }
    // Moved by someone else: a kinematic body follows, a dynamic body is placed there.
    RememberPose(b);
    if (b.directShape && b.triggers.empty()) {
        if (ScaleChangedSquared(m, b.directScale)) b.dirty = true;
    } else {
        for (ColliderState* c : b.colliders)
            if (ScaleChangedSquared(c->owner->transform()->localToWorldMatrix(), c->builtScale))
                b.dirty = true;
    }
    if (b.dirty) {
        for (ColliderState* c : b.colliders)
            c->shapeDirty = true;
        Rebuild(b);
        return;
    }
    Quaternion r = t.rotation();
    btTransform pose(ToBt(r), ToBt(m.GetPosition() + r * b.localCom));
    b.live->setWorldTransform(pose);
    if (!b.owner->isKinematic()) b.live->setInterpolationWorldTransform(pose);
    // Awake objects get their boxes updated by the step.
    b.live->activate(true);
    SyncTriggers(b);
    if (b.info.dynamic) ForgetContacts(b);
}

void PhysicsWorld::ForgetContacts(BodyState& b)
{
    // Contact points are kept from step to step and only dropped once they drift apart sideways: a body put
    // straight out of something it was deep inside would keep touching it (a trigger would not hear it leave)
    // until it slept. A dynamic body placed by hand starts its contacts afresh.
    btOverlappingPairCache* pairs = world_->getPairCache();
    if (btBroadphaseProxy* proxy = b.live->getBroadphaseHandle())
        pairs->cleanProxyFromPairs(proxy, dispatcher_.get());
    for (ColliderState* t : b.triggers)
        if (t->object && t->object->getBroadphaseHandle())
            pairs->cleanProxyFromPairs(t->object->getBroadphaseHandle(), dispatcher_.get());
}

bool PhysicsWorld::FollowParts(BodyState& b, bool wake)
{
    bool moved = false;
    for (ColliderState* c : b.followers) {
        LinkChange change = CompareLinks(*c, b.transform);
        if (change == LinkChange::Rebuild) {
            // Scaled or moved elsewhere under the body: shapes and mass are made again.
            for (ColliderState* part : b.colliders)
                part->shapeDirty = true;
            Rebuild(b);
            return true;
        }
        if (change == LinkChange::None) continue;
        TakeLinks(*c, b.transform);
        const Transform& ct = *c->owner->transform();
        Vector3 centre = ct.localToWorldMatrix().MultiplyPoint3x4(c->owner->center());
        c->localToBody =
            b.live->getWorldTransform().inverse() * btTransform(ToBt(ct.rotation()), ToBt(centre));
        if (!c->owner->isTrigger() && b.compound)
            b.compound->updateChildTransform(c->childIndex, c->localToBody, false);
        moved = true;
    }
    if (!moved) return false;
    if (b.compound) b.compound->recalculateLocalAabb();
    if (wake) Wake(b);
    if (!b.triggers.empty()) SyncTriggers(b);
    return true;
}

void PhysicsWorld::PlaceHeldBody(BodyState& b)
{
    Transform& t = *b.transform;
    const Matrix4x4& m = t.localToWorldMatrix();
    bool moved = !SameMatrix(m, b.lastMatrix);
    if (moved && ScaleChangedSquared(m, b.lastMatrix.lossyScale())) {
        // A new size: placed as any moved body, shapes and all.
        ReadBody(b);
        if (!b.followers.empty() && b.live) FollowParts(b);
        return;
    }
    if (moved) {
        RememberPose(b);
        Quaternion r = t.rotation();
        btTransform pose(ToBt(r), ToBt(m.GetPosition() + r * b.localCom));
        b.live->setWorldTransform(pose);
        // Placed, not moved: released, it does not start at the speed of the jump from where it was held.
        b.live->setInterpolationWorldTransform(pose);
    }
    if (!b.followers.empty()) moved = FollowParts(b, false) || moved;
    if (!moved || !b.live) return;
    // Asleep, the step would leave its box where it was.
    world_->updateSingleAabb(b.live);
    SyncTriggers(b);
    for (ColliderState* c : b.triggers)
        if (c->object) world_->updateSingleAabb(c->object.get());
}

void PhysicsWorld::ReadTransforms()
{
    for (BodyState* b : bodies_) {
        if (!b->live) continue;
        if (b->held && b->owner->isKinematic()) {
            if (!b->inWorld) continue;
            PlaceHeldBody(*b);
            // Bullet never puts a kinematic body to sleep (its zero mass makes it static to Bullet): held,
            // it sleeps at once, at rest.
            if (b->live->isActive()) {
                b->live->setLinearVelocity(btVector3(0, 0, 0));
                b->live->setAngularVelocity(btVector3(0, 0, 0));
                b->live->setInterpolationWorldTransform(b->live->getWorldTransform());
                b->live->setActivationState(ISLAND_SLEEPING);
                SyncTriggers(*b);
            }
            continue;
        }
        ReadBody(*b);
        if (!b->followers.empty() && b->live) FollowParts(*b);
    }
    for (ColliderState* c : statics_) {
        const Transform& t = *c->owner->transform();
        const Matrix4x4& m = t.localToWorldMatrix();
        if (SameMatrix(m, c->lastMatrix)) {
            // Back to rest after a move, so it stops waking the pairs around it.
            if (c->awakeSteps > 0 && --c->awakeSteps == 0) c->object->setActivationState(ISLAND_SLEEPING);
            continue;
        }
        c->lastMatrix = m;
        Vector3 scale = m.lossyScale();
        if (ScaleChanged(scale, c->builtScale)) EnsureShape(*c, scale);
        c->object->setWorldTransform(
            btTransform(ToBt(t.rotation()), ToBt(m.MultiplyPoint3x4(c->owner->center()))));
        c->object->setActivationState(ACTIVE_TAG);
        c->awakeSteps = 1;
    }
}

void PhysicsWorld::WriteTransforms()
{
    if (writeOrderDirty_) {
        writeOrderDirty_ = false;
        writeOrder_.clear();
        for (BodyState* b : bodies_) {
            if (!b->inWorld || b->owner->isKinematic()) continue;
            b->depth = DepthOf(b->transform);
            writeOrder_.push_back(b);
        }
        std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                         [](const BodyState* x, const BodyState* y) { return x->depth < y->depth; });
    }
    for (BodyState* b : writeOrder_) {
        btRigidBody& body = *b->live;
        bool active = body.isActive();
        // A body that fell asleep in this step still moved in it.
        bool write = active || b->wasActive;
        b->wasActive = active;
        if (!write && b->frozen && !SameMatrix(b->transform->localToWorldMatrix(), b->lastMatrix)) {
            // Frozen below a body written just now: it stays where it froze.
            write = true;
        }
        if (!write) {
            // Asleep: its triggers rest with it.
            if (!b->triggers.empty() && b->triggers[0]->object &&
                b->triggers[0]->object->getActivationState() != ISLAND_SLEEPING)
                SyncTriggers(*b);
            continue;
        }
        const btTransform& pose = body.getWorldTransform();
        Quaternion r = FromBt(pose.getRotation());
        Vector3 p = FromBt(pose.getOrigin() - pose.getBasis() * ToBt(b->localCom));
        Transform& t = *b->transform;
        SetWorldPose(t, p, r);
        RememberPose(*b);
        if (!b->triggers.empty()) SyncTriggers(*b);
    }
}

void PhysicsWorld::SettleTremblingBodies(float fixedDeltaTime)
{
    // Bullet lets a body sleep once its speeds have stayed under the thresholds for the sleep time. The
    // solver keeps some at rest trembling (a ragdoll pinned to a wall, a pile of parts), and a single fast
    // step starts that count over, so they never sleep. A body that has stayed within the reach of its sleep
    // speeds over half a second, for the sleep time, wants to sleep as well; its group still sleeps only as a
    // whole.
    constexpr float REACH_SECONDS = 0.5f;
    const float reach = sleepLinear_ * REACH_SECONDS, turn = sleepAngular_ * REACH_SECONDS;
    // Faster than this, a body within reach swings rather than trembles.
    constexpr float TREMBLE_SLACK = 3.0f;
    const float trembleLinear2 = (TREMBLE_SLACK * sleepLinear_) * (TREMBLE_SLACK * sleepLinear_);
    const float trembleAngular2 = (TREMBLE_SLACK * sleepAngular_) * (TREMBLE_SLACK * sleepAngular_);
    for (BodyState* b : writeOrder_) {
        btRigidBody& body = *b->live;
        if (!body.isActive()) {
            b->restTime = -1.0f;
            continue;
        }
        const btTransform& pose = body.getWorldTransform();
        bool left = b->restTime < 0.0f ||
                    (pose.getOrigin() - b->restPose.getOrigin()).length2() > reach * reach ||
                    (pose.getRotation() * b->restPose.getRotation().inverse()).getAngleShortestPath() > turn;
        if (left) {
            b->restPose = pose;
            b->restTime = 0.0f;
            b->stillTime = 0.0f;
            continue;
        }
        b->restTime += fixedDeltaTime;
        bool trembling = body.getLinearVelocity().length2() <= trembleLinear2 &&
                         body.getAngularVelocity().length2() <= trembleAngular2;
        b->stillTime = trembling ? b->stillTime + fixedDeltaTime : 0.0f;
        if (b->restTime >= gDeactivationTime && body.getActivationState() == ACTIVE_TAG)
            body.setActivationState(WANTS_DEACTIVATION);
    }
}

void PhysicsWorld::OnPhysicsStep(float fixedDeltaTime)
{
    if (fixedDeltaTime <= 0.0f) return;
    Flush();
    if (std::fabs(fixedDeltaTime - lastStep_) > 1e-7f) {
        lastStep_ = fixedDeltaTime;
        for (BodyState* b : bodies_)
            if (b->body) UpdateDamping(*b);
    }
    ReadTransforms();
    for (BodyState* b : pendingBodies_) {
        b->hasPending = false;
        if (b->inWorld && !b->owner->isKinematic()) {
            btVector3 dw = ToBt(b->pendingAngularAcceleration) * fixedDeltaTime * b->body->getAngularFactor();
            b->body->setAngularVelocity(b->body->getAngularVelocity() + dw);
        }
        b->pendingAngularAcceleration = Vector3::zero();
    }
    pendingBodies_.clear();
    for (BodyState* b : continuous_)
        b->sweepStart = b->body->getWorldTransform();

    world_->stepSimulation(fixedDeltaTime, 0, fixedDeltaTime);

    WriteTransforms();
    SettleTremblingBodies(fixedDeltaTime);
    ThawTouchedBodies();
    FreezeRestingGroups();
    sweptPairs_.clear();
    for (BodyState* b : continuous_)
        SweepContinuous(*b, sweptPairs_);
    CollectPairs();
}

} // namespace Engine::Internal
