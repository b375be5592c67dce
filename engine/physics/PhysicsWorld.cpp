#include "engine/physics/internal/PhysicsWorld.h"

#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace Engine::Internal {

namespace {

// Longest query Bullet is asked for; beyond this the floats lose the sub-millimetre precision queries need.
constexpr float MAX_QUERY_DISTANCE = 1.0e5f;
// Manifold points closer than this count as touching for triggers.
constexpr float TRIGGER_TOUCH = 0.0f;

ObjectInfo* InfoOf(const btCollisionObject* o)
{
    return static_cast<ObjectInfo*>(o->getUserPointer());
}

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

// Broadphase groups: what ShouldPair refuses by kind alone, as masks (also honoured by Bullet's CCD).
constexpr int GROUP_DYNAMIC = btBroadphaseProxy::DefaultFilter;
constexpr int GROUP_FIXED = btBroadphaseProxy::StaticFilter; // static and kinematic solids
constexpr int GROUP_TRIGGER = btBroadphaseProxy::SensorTrigger;
constexpr int MASK_FIXED = btBroadphaseProxy::AllFilter ^ GROUP_FIXED;

btTransform PoseOf(const Transform& t)
{
    return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b)
{
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

bool ScaleChanged(Vector3 a, Vector3 b)
{
    Vector3 d = a - b;
    float tolerance = 1e-5f * std::max(1.0f, b.magnitude());
    return std::fabs(d.x) > tolerance || std::fabs(d.y) > tolerance || std::fabs(d.z) > tolerance;
}

// The same test on squared column lengths, without square roots (run for every moved body).
bool ScaleChangedSquared(const Matrix4x4& m, Vector3 built)
{
    for (int c = 0; c < 3; ++c) {
        float sq =
            m.m[c * 4] * m.m[c * 4] + m.m[c * 4 + 1] * m.m[c * 4 + 1] + m.m[c * 4 + 2] * m.m[c * 4 + 2];
        float b = built[c] * built[c];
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
    Vector3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
    float l0 = c0.sqrMagnitude(), l1 = c1.sqrMagnitude(), l2 = c2.sqrMagnitude();
    float d01 = Vector3::Dot(c0, c1), d02 = Vector3::Dot(c0, c2), d12 = Vector3::Dot(c1, c2);
    constexpr float SKEW = 1e-10f;
    bool perpendicular =
        d01 * d01 <= SKEW * l0 * l1 && d02 * d02 <= SKEW * l0 * l2 && d12 * d12 <= SKEW * l1 * l2;
    if (!perpendicular || l0 == 0.0f || l1 == 0.0f || l2 == 0.0f) {
        t.SetPositionAndRotation(p, r);
        return;
    }
    Vector3 v = p - Vector3{m[12], m[13], m[14]};
    Vector3 local{Vector3::Dot(c0, v) / l0, Vector3::Dot(c1, v) / l1, Vector3::Dot(c2, v) / l2};
    t.SetLocalPositionAndRotation(local, Quaternion::Inverse(parent->rotation()) * r);
}

int DepthOf(const Transform* t)
{
    int d = 0;
    for (const Transform* p = t->parent(); p; p = p->parent())
        ++d;
    return d;
}

bool JointedWithoutCollision(const BodyState* a, const BodyState* b)
{
    for (const JointState* j : a->joints) {
        if (!j->constraint || j->owner->enableCollision()) continue;
        if ((j->a == a && j->b == b) || (j->a == b && j->b == a)) return true;
    }
    return false;
}

// The collider a Bullet object (and compound child) stands for.
ColliderState* ResolveCollider(const btCollisionObject* o, int child)
{
    const ObjectInfo* info = InfoOf(o);
    if (!info) return nullptr;
    if (info->kind != ObjectInfo::Kind::Body) return info->collider;
    const BodyState* b = info->body;
    if (b->solids.empty()) return nullptr;
    if (b->directShape) return b->solids[0];
    if (child < 0 || child >= static_cast<int>(b->solids.size())) return nullptr;
    return b->solids[child];
}

// Parts of a compound meet others by their own layers; Bullet asks for each pair of shapes below a compound.
// Every collider's shape points back at its state.
const PhysicsWorld* gPartsWorld = nullptr;
bool PartsCollide(const btCollisionShape* x, const btCollisionShape* y)
{
    const auto* a = static_cast<const ColliderState*>(x->getUserPointer());
    const auto* b = static_cast<const ColliderState*>(y->getUserPointer());
    if (!a || !b || !gPartsWorld) return true;
    return gPartsWorld->LayersCollide(a->info.layer, b->info.layer);
}

// Local poses from a collider's transform up to (not including) its body's.
void TakeLinks(ColliderState& c, const Transform* body)
{
    c.links.clear();
    for (const Transform* t = c.owner->transform(); t && t != body; t = t->parent())
        c.links.push_back({t->localPosition(), t->localRotation(), t->localScale()});
}

enum class LinkChange
{
    None,
    Pose,
    Rebuild
};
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
    return i == c.links.size() ? change : LinkChange::Rebuild;
}

btVector3 Factor(RigidbodyConstraints c, int firstBit)
{
    int v = static_cast<int>(c);
    return btVector3((v & (firstBit << 0)) ? 0.0f : 1.0f, (v & (firstBit << 1)) ? 0.0f : 1.0f,
                     (v & (firstBit << 2)) ? 0.0f : 1.0f);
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
    if (!world->settingsLoaded_) world->EnsureSettingsLoaded();
    return *world;
}

PhysicsWorld::PhysicsWorld()
{
    for (uint32_t& row : collisionMatrix_)
        row = ~0u;
    gDeactivationTime = 1.0f;
    gPartsWorld = this;
    gCompoundChildShapePairCallback = PartsCollide;
    gCompoundCompoundChildShapePairCallback = PartsCollide;
    CreateSimulation();
}

void PhysicsWorld::CreateSimulation()
{
    int iterations = world_ ? world_->getSolverInfo().m_numIterations : 0;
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
    if (iterations > 0) world_->getSolverInfo().m_numIterations = iterations;
    SetSleeping(sleepLinear_, sleepAngular_, gDeactivationTime);
}

void PhysicsWorld::OnSceneUnloaded()
{
    bool empty = bodies_.empty() && statics_.empty() && joints_.empty() && pendingColliders_.empty() &&
                 world_->getNumCollisionObjects() == 0 && world_->getNumConstraints() == 0;
    if (!empty) return; // objects of the persistent scene keep their world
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
        b->body->activate();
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
        body->body->activate(true);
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
    return true;
}

bool PhysicsWorld::LayerSetsCollide(uint32_t a, uint32_t b) const
{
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

// ---- bodies ----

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
    b.registered = false;
    // Joints on either side stop; they start again when both bodies are back.
    for (JointState* j : std::vector<JointState*>(b.joints))
        DestroyConstraint(*j);
    std::vector<ColliderState*> orphans = b.colliders;
    for (ColliderState* c : orphans) {
        DetachCollider(*c);
        if (c->registered && !c->pending) {
            c->pending = true;
            pendingColliders_.push_back(c);
        }
    }
    RemoveBodyFromWorld(b);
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

void PhysicsWorld::AddBodyToWorld(BodyState& b)
{
    if (b.inWorld || !b.body) return;
    if (b.info.dynamic)
        world_->addRigidBody(b.body.get(), GROUP_DYNAMIC, btBroadphaseProxy::AllFilter);
    else
        world_->addRigidBody(b.body.get(), GROUP_FIXED, MASK_FIXED);
    b.inWorld = true;
    b.live = b.body.get();
    for (ColliderState* t : b.triggers)
        AddOwnObject(*t, btCollisionObject::CF_KINEMATIC_OBJECT);
}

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
    b.body->activate(true);
}

void PhysicsWorld::BodyShapeChanged(BodyState& b)
{
    if (b.dirty) return;
    b.dirty = true;
    dirtyBodies_.push_back(&b);
}

void PhysicsWorld::UpdateDamping(BodyState& b)
{
    // Drag d slows a body by 1 / (1 + d * step) per step; Bullet wants the fraction lost per second.
    float dt = std::max(lastStep_, 1e-6f);
    auto fraction = [dt](float drag) {
        if (drag <= 0.0f) return 0.0f;
        float perStep = 1.0f / (1.0f + drag * dt);
        return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
    };
    b.body->setDamping(fraction(b.owner->drag()), fraction(b.owner->angularDrag()));
}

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
    body.updateInertiaTensor();
    b.info.dynamic = !rb.isKinematic();
    body.setLinearFactor(Factor(rb.constraints(), 2));
    body.setAngularFactor(Factor(rb.constraints(), 16));
    if (rb.useGravity() && !rb.isKinematic()) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(gravity_));
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    UpdateDamping(b);
    body.setSleepingThresholds(sleepLinear_, sleepAngular_);
    body.setDeactivationTime(0.0f);

    bool continuous = rb.collisionDetectionMode() == CollisionDetectionMode::Continuous && !rb.isKinematic();
    std::erase(continuous_, &b);
    if (continuous) {
        // The largest sphere that fits inside the smallest part sweeps the body's motion.
        float inscribed = 1e30f;
        for (ColliderState* c : b.colliders) {
            Vector3 h = c->owner->HalfExtents(c->builtScale);
            inscribed = std::min(inscribed, std::min(h.x, std::min(h.y, h.z)));
        }
        if (inscribed > 1e29f) inscribed = 0.05f;
        body.setCcdMotionThreshold(inscribed * 0.5f);
        body.setCcdSweptSphereRadius(inscribed * 0.8f);
        continuous_.push_back(&b);
    } else {
        body.setCcdMotionThreshold(0.0f);
        body.setCcdSweptSphereRadius(0.0f);
    }
}

void PhysicsWorld::Rebuild(BodyState& b)
{
    b.dirty = false;
    Rigidbody& rb = *b.owner;
    Transform& t = *rb.transform();
    b.transform = &t;
    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    bool hadBody = b.body != nullptr;
    if (hadBody) {
        linear = b.body->getLinearVelocity();
        angular = b.body->getAngularVelocity();
        RemoveBodyFromWorld(b);
    }

    b.solids.clear();
    b.triggers.clear();
    for (ColliderState* c : b.colliders)
        (c->owner->isTrigger() ? b.triggers : b.solids).push_back(c);

    // World centre of each part, and the centre of mass weighted by volume.
    Quaternion bodyRotation = t.rotation();
    Vector3 origin = t.position();
    const auto& massParts = b.solids.empty() ? b.triggers : b.solids;
    Vector3 com;
    float volume = 0.0f;
    for (ColliderState* c : b.colliders) {
        const Matrix4x4& m = c->owner->transform()->localToWorldMatrix();
        EnsureShape(*c, m.lossyScale());
    }
    for (ColliderState* c : massParts) {
        const Matrix4x4& m = c->owner->transform()->localToWorldMatrix();
        float v = std::max(c->owner->Volume(c->builtScale), 1e-9f);
        com += m.MultiplyPoint3x4(c->owner->center()) * v;
        volume += v;
    }
    com = volume > 0.0f ? com / volume : origin;
    Quaternion inverse = Quaternion::Inverse(bodyRotation);
    b.localCom = inverse * (com - origin);
    btTransform bodyPose(ToBt(bodyRotation), ToBt(com));
    btTransform toBody = bodyPose.inverse();

    auto partPose = [&](ColliderState* c) {
        const Transform& ct = *c->owner->transform();
        Vector3 centre = ct.localToWorldMatrix().MultiplyPoint3x4(c->owner->center());
        return toBody * btTransform(ToBt(ct.rotation()), ToBt(centre));
    };

    btCollisionShape* shape = nullptr;
    b.directShape = b.solids.size() == 1 && b.solids[0]->owner->gameObject() == rb.gameObject();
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
        b.body->setLinearVelocity(linear * b.body->getLinearFactor());
        b.body->setAngularVelocity(angular * b.body->getAngularFactor());
    }
    b.lastMatrix = t.localToWorldMatrix();
    b.depth = DepthOf(&t);
    AddBodyToWorld(b);
    SyncTriggers(b);
    b.body->activate(true);
    writeOrderDirty_ = true;
    // Joint frames hang on the centre of mass, which may have moved.
    for (JointState* j : std::vector<JointState*>(b.joints))
        DestroyConstraint(*j);
    jointsPending_ = true;
}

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
    PurgePairs(&s);
    if (s.body) {
        DetachCollider(s);
    } else {
        RemoveOwnObject(s);
        std::erase(statics_, &s);
    }
}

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
    std::erase(b->solids, &c);
    std::erase(b->triggers, &c);
    c.body = nullptr;
    c.childIndex = -1;
    if (b->registered) BodyShapeChanged(*b);
}

void PhysicsWorld::EnsureShape(ColliderState& c, Vector3 scale)
{
    if (c.shape && !c.shapeDirty && !ScaleChanged(scale, c.builtScale)) return;
    c.shape = c.owner->CreateShape(scale);
    c.shape->setUserPointer(&c);
    c.builtScale = scale;
    c.shapeDirty = false;
    if (c.object) c.object->setCollisionShape(c.shape.get());
}

void PhysicsWorld::AddOwnObject(ColliderState& c, int kinematicFlag)
{
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    if (c.object->getBroadphaseHandle()) return;
    c.object->setCollisionShape(c.shape.get());
    int flags = kinematicFlag;
    if (c.owner->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(flags);
    c.object->setUserPointer(&c.info);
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
                RemoveBodyFromWorld(b);
                b.info.layer = go.layer();
                if (b.directShape) {
                    b.solids[0]->info.layer = go.layer();
                    b.info.layers = 1u << go.layer();
                } else if (b.solids.empty()) {
                    b.info.layers = 1u << go.layer();
                }
                AddBodyToWorld(b);
                b.body->activate(true);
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
                if (c.body) SyncTriggers(*c.body);
            }
        }
    }
}

// ---- joints ----

void PhysicsWorld::AddJoint(Joint& j)
{
    JointState& s = *j.state_;
    if (s.registered) return;
    s.registered = true;
    s.owner = &j;
    joints_.push_back(&s);
    jointsPending_ = true;
}

void PhysicsWorld::RemoveJoint(Joint& j)
{
    JointState& s = *j.state_;
    if (!s.registered) return;
    s.registered = false;
    DestroyConstraint(s);
    std::erase(joints_, &s);
}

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
        b->body->activate(true);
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
    btTransform frameInA = a->body->getWorldTransform().inverse() * worldFrame;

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
        btTransform frameInB = b->body->getWorldTransform().inverse() * worldB;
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
    j.constraint = std::move(c);
    j.a = a;
    j.b = b;
    SyncJointSimulation(j);
    a->joints.push_back(&j);
    if (b) b->joints.push_back(&j);
    a->body->activate(true);
    if (b) b->body->activate(true);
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
    bool needed = (j.a && j.a->info.dynamic) || (j.b && j.b->info.dynamic);
    if (needed == j.inBullet) return;
    if (needed)
        world_->addConstraint(j.constraint.get(), !j.owner->enableCollision());
    else
        world_->removeConstraint(j.constraint.get());
    j.inBullet = needed;
}

// ---- flush and step ----

void PhysicsWorld::Flush()
{
    // Attaching may dirty bodies, rebuilding may start joints; each list is taken whole.
    while (!pendingColliders_.empty()) {
        std::vector<ColliderState*> batch;
        batch.swap(pendingColliders_);
        for (ColliderState* c : batch) {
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
        jointsPending_ = false;
        for (JointState* j : std::vector<JointState*>(joints_))
            if (j->registered && !j->constraint) TryCreateJoint(*j);
    }
}

void PhysicsWorld::ReadBody(BodyState& b)
{
    Transform& t = *b.transform;
    const Matrix4x4& m = t.localToWorldMatrix();
    bool sameAxes = std::memcmp(m.m, b.lastMatrix.m, 12 * sizeof(float)) == 0;
    if (sameAxes) {
        if (m.m[12] == b.lastMatrix.m[12] && m.m[13] == b.lastMatrix.m[13] && m.m[14] == b.lastMatrix.m[14])
            return;
        // Moved by someone else, neither turned nor scaled: shift the body by the same amount.
        btVector3 delta(m.m[12] - b.lastMatrix.m[12], m.m[13] - b.lastMatrix.m[13],
                        m.m[14] - b.lastMatrix.m[14]);
        b.lastMatrix.m[12] = m.m[12];
        b.lastMatrix.m[13] = m.m[13];
        b.lastMatrix.m[14] = m.m[14];
        btTransform& pose = b.live->getWorldTransform();
        pose.setOrigin(pose.getOrigin() + delta);
        if (b.info.dynamic) b.live->setInterpolationWorldTransform(pose);
        b.live->activate(true);
        if (!b.triggers.empty()) SyncTriggers(b);
        return;
    }
    // Moved by someone else: a kinematic body follows, a dynamic body is placed there.
    b.lastMatrix = m;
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
}

void PhysicsWorld::FollowParts(BodyState& b)
{
    bool moved = false;
    for (ColliderState* c : b.followers) {
        LinkChange change = CompareLinks(*c, b.transform);
        if (change == LinkChange::Rebuild) {
            // Scaled or moved elsewhere under the body: shapes and mass are made again.
            for (ColliderState* part : b.colliders)
                part->shapeDirty = true;
            Rebuild(b);
            return;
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
    if (!moved) return;
    if (b.compound) b.compound->recalculateLocalAabb();
    b.live->activate(true);
    if (!b.triggers.empty()) SyncTriggers(b);
}

void PhysicsWorld::ReadTransforms()
{
    for (BodyState* b : bodies_) {
        if (!b->live) continue;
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
        b->lastMatrix = t.localToWorldMatrix();
        if (!b->triggers.empty()) SyncTriggers(*b);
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
    sweptPairs_.clear();
    for (BodyState* b : continuous_)
        SweepContinuous(*b, sweptPairs_);
    CollectPairs();
}

// ---- triggers ----

PhysicsWorld::PairKey PhysicsWorld::MakePair(ColliderState* x, ColliderState* y)
{
    uint64_t ix = static_cast<uint32_t>(x->owner->GetInstanceID());
    uint64_t iy = static_cast<uint32_t>(y->owner->GetInstanceID());
    if (iy < ix) {
        std::swap(ix, iy);
        std::swap(x, y);
    }
    return {(ix << 32) | iy, x, y};
}

ColliderState* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) const
{
    return ResolveCollider(object, childIndex);
}

namespace {
struct SweepCallback final : btCollisionWorld::ConvexResultCallback
{
    const PhysicsWorld* world = nullptr;
    const BodyState* self = nullptr;
    ObjectInfo sweeper;
    bool sweeperIsTrigger = false;
    std::vector<std::pair<const btCollisionObject*, int>> hits;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const ObjectInfo* info = InfoOf(o);
        if (!info || info->body == self) return false;
        // A solid part only looks for triggers; a trigger meets everything.
        if (!sweeperIsTrigger && info->kind != ObjectInfo::Kind::Trigger) return false;
        return world->ShouldPair(sweeper, *info);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override
    {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        hits.emplace_back(r.m_hitCollisionObject, child);
        return 1.0f; // keep sweeping: every hit counts
    }
};
} // namespace

void PhysicsWorld::SweepContinuous(BodyState& b, std::vector<PairKey>& out)
{
    if (!b.inWorld || !b.body->isActive()) return;
    const btTransform& end = b.body->getWorldTransform();
    if ((end.getOrigin() - b.sweepStart.getOrigin()).length2() < 1e-12f) return;
    for (ColliderState* c : b.colliders) {
        auto* convex = dynamic_cast<btConvexShape*>(c->shape.get());
        if (!convex) continue;
        SweepCallback cb;
        cb.world = this;
        cb.self = &b;
        cb.sweeperIsTrigger = c->owner->isTrigger();
        cb.sweeper = cb.sweeperIsTrigger ? c->info : b.info;
        if (!cb.sweeperIsTrigger) cb.sweeper.layers = 1u << c->info.layer;
        btTransform from = b.sweepStart * c->localToBody;
        btTransform to = end * c->localToBody;
        world_->convexSweepTest(convex, from, to, cb);
        for (auto& [object, child] : cb.hits) {
            ColliderState* other = ColliderOf(object, child);
            if (other && other != c) out.push_back(MakePair(c, other));
        }
    }
}

void PhysicsWorld::CollectPairs()
{
    if (triggerObjects_ == 0 && pairs_.empty() && sweptPairs_.empty()) return; // nothing can begin or end
    std::vector<PairKey> current = sweptPairs_;
    const int count = triggerObjects_ > 0 ? dispatcher_->getNumManifolds() : 0;
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        // Only triggers' objects have no contact response: the flags spare a look at both infos.
        if (!((m->getBody0()->getCollisionFlags() | m->getBody1()->getCollisionFlags()) &
              btCollisionObject::CF_NO_CONTACT_RESPONSE))
            continue;
        const ObjectInfo* ia = InfoOf(m->getBody0());
        const ObjectInfo* ib = InfoOf(m->getBody1());
        if (!ia || !ib) continue;
        if (ia->kind != ObjectInfo::Kind::Trigger && ib->kind != ObjectInfo::Kind::Trigger) continue;
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            if (pt.getDistance() > TRIGGER_TOUCH) continue;
            ColliderState* a = ColliderOf(m->getBody0(), pt.m_index0);
            ColliderState* b = ColliderOf(m->getBody1(), pt.m_index1);
            if (a && b && a != b) current.push_back(MakePair(a, b));
        }
    }
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end()), current.end());

    // Exits: pairs that were and are no more; enters: the new ones.
    std::vector<TriggerEvent> exits, enters;
    size_t i = 0, k = 0;
    while (i < pairs_.size() || k < current.size()) {
        if (k == current.size() || (i < pairs_.size() && pairs_[i].key < current[k].key)) {
            exits.push_back({pairs_[i].a->owner, pairs_[i].b->owner, pairs_[i].key, false});
            ++i;
        } else if (i == pairs_.size() || current[k].key < pairs_[i].key) {
            enters.push_back({current[k].a->owner, current[k].b->owner, current[k].key, true});
            ++k;
        } else {
            ++i;
            ++k;
        }
    }
    pairs_.swap(current);
    for (auto& e : exits)
        events_.push_back(std::move(e));
    for (auto& e : enters)
        events_.push_back(std::move(e));
}

void PhysicsWorld::PurgePairs(ColliderState* c)
{
    auto it = std::remove_if(pairs_.begin(), pairs_.end(), [&](const PairKey& p) {
        if (p.a != c && p.b != c) return false;
        endedByRemoval_.push_back({p.a->owner, p.b->owner, p.key, false});
        return true;
    });
    pairs_.erase(it, pairs_.end());
}

namespace {
bool InWorld(const Collider* c)
{
    return c && c->isActiveAndEnabled();
}

// Trigger calls go to the collider's object and, for a collider below its body, the body's object.
void CallOn(GameObject* go, Collider& other, bool enter)
{
    std::vector<Ref<Component>> targets;
    targets.reserve(go->components().size());
    for (const auto& c : go->components())
        targets.emplace_back(c.get());
    Ref<Collider> otherRef(&other);
    for (const Ref<Component>& c : targets) {
        if (!c || !otherRef || !go->activeInHierarchy()) return;
        if (enter)
            c->OnTriggerEnter(other);
        else
            c->OnTriggerExit(other);
    }
}
} // namespace

void PhysicsWorld::Deliver(const TriggerEvent& e)
{
    Collider* sides[2] = {e.a.Get(), e.b.Get()};
    if (!sides[0] || !sides[1]) return; // a destroyed collider gets nothing and is passed to nobody
    if (e.enter && (!InWorld(sides[0]) || !InWorld(sides[1]))) return;
    for (int s = 0; s < 2; ++s) {
        Collider* self = sides[s];
        Collider* other = sides[1 - s];
        if (!e.a || !e.b) return;
        if (!self->gameObject()->activeInHierarchy()) continue;
        GameObject* own = self->gameObject();
        GameObject* bodyObject = nullptr;
        if (self->state_->body && self->state_->body->owner->gameObject() != own)
            bodyObject = self->state_->body->owner->gameObject();
        Ref<GameObject> bodyRef(bodyObject);
        CallOn(own, *other, e.enter);
        if (bodyRef && e.a && e.b) CallOn(bodyRef.Get(), *other, e.enter);
    }
}

void PhysicsWorld::OnAfterPhysicsStep()
{
    if (delivering_) return;
    delivering_ = true;
    std::vector<TriggerEvent> batch;
    // Pairs ended by a disable or deactivation go first, in creation order of the colliders.
    std::stable_sort(endedByRemoval_.begin(), endedByRemoval_.end(),
                     [](const TriggerEvent& x, const TriggerEvent& y) { return x.key < y.key; });
    batch.swap(endedByRemoval_);
    for (auto& e : events_)
        batch.push_back(std::move(e));
    events_.clear();
    for (const TriggerEvent& e : batch) {
        if (e.enter) {
            // A pair broken up by an earlier call in this batch never started for the callers.
            bool ended = false;
            for (auto it = endedByRemoval_.begin(); it != endedByRemoval_.end(); ++it) {
                if (it->key == e.key) {
                    endedByRemoval_.erase(it);
                    ended = true;
                    break;
                }
            }
            if (ended) continue;
        }
        Deliver(e);
    }
    delivering_ = false;
}

// ---- queries ----

namespace {
struct QueryFilter
{
    int mask = ~0;
    bool hitTriggers = true;
    Vector3 origin;
    float startRadius = 0.0f; // colliders within this of the origin are not reported

    bool PassesObject(const btCollisionObject* o) const
    {
        const ObjectInfo* info = InfoOf(o);
        if (!info) return false;
        if (info->kind == ObjectInfo::Kind::Trigger && !hitTriggers) return false;
        if (info->kind != ObjectInfo::Kind::Body && !((mask >> info->layer) & 1)) return false;
        return true;
    }
    float length = 0.0f;

    bool PassesCollider(const ColliderState* c, float fraction) const
    {
        if (!c) return false;
        if (!((mask >> c->owner->gameObject()->layer()) & 1)) return false;
        // Already touching at the start: not met. Only a hit at the very start can be one.
        if (fraction * length > startRadius + 1e-3f) return true;
        Vector3 p = c->owner->ClosestPoint(origin);
        return (p - origin).magnitude() > startRadius + 1e-6f;
    }
};

struct RayCallback final : btCollisionWorld::RayResultCallback
{
    QueryFilter filter;
    ColliderState* best = nullptr;
    btVector3 normal;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return filter.PassesObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = ResolveCollider(r.m_collisionObject, child);
        if (!filter.PassesCollider(c, r.m_hitFraction)) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = c;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

struct CastCallback final : btCollisionWorld::ConvexResultCallback
{
    QueryFilter filter;
    ColliderState* best = nullptr;
    btVector3 normal, point;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return filter.PassesObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* c = ResolveCollider(r.m_hitCollisionObject, child);
        if (!filter.PassesCollider(c, r.m_hitFraction)) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        best = c;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

} // namespace

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                           bool hitTriggers)
{
    Flush();
    float distance = std::min(maxDistance, MAX_QUERY_DISTANCE);
    if (!(distance > 0.0f) || ray.direction.sqrMagnitude() < 1e-12f) return false;
    Vector3 dir = ray.direction.normalized();
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * distance);
    RayCallback cb;
    cb.filter.mask = layerMask;
    cb.filter.hitTriggers = hitTriggers;
    cb.filter.origin = ray.origin;
    cb.filter.length = distance;
    world_->rayTest(from, to, cb);
    if (!cb.best) return false;
    hit.distance = cb.m_closestHitFraction * distance;
    hit.point = ray.origin + dir * hit.distance;
    hit.normal = FromBt(cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal);
    hit.collider = cb.best->owner;
    return true;
}

bool PhysicsWorld::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                              bool hitTriggers)
{
    Flush();
    float distance = std::min(maxDistance, MAX_QUERY_DISTANCE);
    if (!(distance > 0.0f) || !(radius > 0.0f) || ray.direction.sqrMagnitude() < 1e-12f) return false;
    Vector3 dir = ray.direction.normalized();
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(ray.origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(ray.origin + dir * distance));
    CastCallback cb;
    cb.filter.mask = layerMask;
    cb.filter.hitTriggers = hitTriggers;
    cb.filter.origin = ray.origin;
    cb.filter.startRadius = radius;
    cb.filter.length = distance;
    world_->convexSweepTest(&sphere, from, to, cb);
    if (!cb.best) return false;
    hit.distance = cb.m_closestHitFraction * distance;
    hit.point = FromBt(cb.point);
    hit.normal = FromBt(cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal);
    hit.collider = cb.best->owner;
    return true;
}

} // namespace Engine::Internal
