// Bodies at rest leave the simulation: a dead ragdoll lying still costs the solver nothing until something
// meets it again.
//
// A dynamic body that has stayed within reach of its rest pose for the freeze time, no faster than a
// tremble (or sleeps), with every body jointed to it at rest as well, is frozen: it becomes a fixed body to
// Bullet, asleep, keeping its place in the broadphase, its pairs and its triggers, so queries, taps and
// projectiles find it as before. Its whole group of jointed bodies (a ragdoll with the foam on it) thaws as
// one, with its joints back in the solver, when
// - an awake dynamic body coming at it comes within reach of its box (the box covers the coming step, so
//   the thaw comes before the contact and the impact is solved with both bodies moving),
// - an awake kinematic body presses into it,
// - a trigger enters one of its colliders (a projectile, a shock wave),
// - code pushes it, sets its speed, wakes it, changes its settings or shape, moves it, or adds or removes a
//   joint on it.
#include "engine/physics/internal/PhysicsWorld.h"

#include "engine/physics/internal/PhysicsWorldParts.h"

namespace Engine::Internal {

namespace {

// How deep (metres) an awake kinematic body may press into a frozen one before it thaws: a resting contact
// with a bone that only sways in place keeps the body frozen.
constexpr float KINEMATIC_PUSH_DEPTH = 0.01f;
// How fast (metres per second) an awake dynamic body within reach must be coming at a frozen one to thaw it:
// a thrown body or a falling one, not one that trembles or settles beside it.
constexpr float THAW_APPROACH_SPEED = 0.5f;

} // namespace

void PhysicsWorld::CollectGroup(BodyState& start, uint32_t mark, std::vector<BodyState*>& group)
{
    group.clear();
    start.groupMark = mark;
    group.push_back(&start);
    for (size_t i = 0; i < group.size(); ++i) {
        for (const JointState* j : group[i]->joints) {
            for (BodyState* other : {j->a, j->b}) {
                if (!other || other->groupMark == mark || !other->inWorld || !other->info.dynamic) continue;
                other->groupMark = mark;
                group.push_back(other);
            }
        }
    }
}

bool PhysicsWorld::AtRest(const BodyState& b) const
{
    return b.frozen || !b.live->isActive() || b.stillTime >= freezeTime_;
}

void PhysicsWorld::Freeze(BodyState& b)
{
    btRigidBody& body = *b.body;
    b.frozen = true;
    ++frozenBodies_;
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.clearForces();
    body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    body.updateInertiaTensor();
    body.setInterpolationWorldTransform(body.getWorldTransform());
    body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(ISLAND_SLEEPING);
    b.restTime = -1.0f;
    b.stillTime = 0.0f;
    SyncTriggers(b);
    for (JointState* j : b.joints)
        SyncJointSimulation(*j);
}

void PhysicsWorld::Thaw(BodyState& start)
{
    if (!start.frozen) return;
    CollectGroup(start, ++groupPass_, groupScratch_);
    // Thawing touches no list of the world, so it may run in the middle of a walk over bodies or contacts.
    const std::vector<BodyState*> group = groupScratch_;
    for (BodyState* b : group) {
        if (!b->frozen) continue;
        b->frozen = false;
        --frozenBodies_;
        ApplyBodySettings(*b);
        b->body->forceActivationState(ACTIVE_TAG);
        b->body->setDeactivationTime(0.0f);
        b->restTime = -1.0f;
        b->stillTime = 0.0f;
        SyncTriggers(*b);
    }
    for (BodyState* b : group)
        for (JointState* j : b->joints)
            SyncJointSimulation(*j);
}

void PhysicsWorld::Wake(BodyState& b)
{
    if (!b.body) return;
    if (b.frozen) Thaw(b);
    b.body->activate(true);
}

void PhysicsWorld::FreezeRestingGroups()
{
    if (freezeTime_ <= 0.0f) return;
    // A body at rest freezes once every body jointed to it rests too: a corpse whose arm still dangles and
    // swings over an edge freezes but for the arm and what holds it, which move on as before.
    for (BodyState* b : writeOrder_) {
        if (b->frozen || !AtRest(*b)) continue;
        bool neighboursResting = true;
        for (const JointState* j : b->joints)
            for (const BodyState* other : {j->a, j->b})
                if (other && other != b && other->inWorld && other->info.dynamic && !AtRest(*other))
                    neighboursResting = false;
        if (neighboursResting) Freeze(*b);
    }
}

void PhysicsWorld::ThawTouchedBodies()
{
    if (frozenBodies_ == 0) return;
    for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const ObjectInfo* a = InfoOf(m->getBody0());
        const ObjectInfo* b = InfoOf(m->getBody1());
        // Solids only: triggers thaw what they enter when their pairs are collected.
        if (!a || !b || a->kind != ObjectInfo::Kind::Body || b->kind != ObjectInfo::Kind::Body) continue;
        if (a->body->frozen == b->body->frozen) continue;
        BodyState* frozen = a->body->frozen ? a->body : b->body;
        const BodyState* other = a->body->frozen ? b->body : a->body;
        const btRigidBody* mover = other->live;
        if (!mover || !mover->isActive()) continue;
        bool thaw = false;
        if (other->info.dynamic) {
            // Coming at it: a body that only trembles beside it, or rests on it, leaves it frozen.
            btVector3 toFrozen = frozen->live->getCenterOfMassPosition() - mover->getCenterOfMassPosition();
            float approach = mover->getLinearVelocity().dot(toFrozen);
            thaw = approach > THAW_APPROACH_SPEED * toFrozen.length();
        } else {
            for (int p = 0; p < m->getNumContacts() && !thaw; ++p)
                thaw = m->getContactPoint(p).getDistance() < -KINEMATIC_PUSH_DEPTH;
        }
        if (thaw) Thaw(*frozen);
    }
}

} // namespace Engine::Internal
