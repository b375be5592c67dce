// Trigger contacts: the pairs touching after a step, and the enter and exit calls.
#include "engine/physics/internal/PhysicsWorld.h"

#include "engine/physics/internal/PhysicsWorldParts.h"

#include <algorithm>

namespace Engine::Internal {

namespace {

// Manifold points closer than this count as touching for triggers.
constexpr float TRIGGER_TOUCH = 0.0f;

} // namespace

// The smaller instance id goes first, so two colliders give the same key whichever of them Bullet
// names first. Ids 7 and 3 become (3 << 32) | 7, with the collider of id 3 as the first pointer.
// The cast through uint32_t keeps a negative id from filling the upper half with ones.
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
// Gathers what one part of a body passes through during a step. It records hits without choosing a
// nearest one, and SweepContinuous turns them into pairs afterwards.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback
{
    const PhysicsWorld* world = nullptr;
    const BodyState* self = nullptr;
    // The swept part as ShouldPair sees it; SweepContinuous may narrow its layers first.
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
        // For a compound shape Bullet hands over the child's number as the triangle index. Without
        // shape info the value is -1, and ColliderOf gets the object alone.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        hits.emplace_back(r.m_hitCollisionObject, child);
        return 1.0f; // keep sweeping: every hit counts
    }
};
} // namespace

// Adds the pairs for what a fast body crossed between its poses before and after the step, which
// the manifolds of the end pose can miss. It needs sweepStart from before stepSimulation and the
// final pose from after it.
void PhysicsWorld::SweepContinuous(BodyState& b, std::vector<PairKey>& out)
{
    if (!b.inWorld || !b.body->isActive()) return;
    const btTransform& end = b.body->getWorldTransform();
    // The length is squared, so 1e-12 stands for a move of 1e-6 units. Below that there is no path
    // to sweep.
    if ((end.getOrigin() - b.sweepStart.getOrigin()).length2() < 1e-12f) return;
    for (ColliderState* c : b.colliders) {
        auto* convex = dynamic_cast<btConvexShape*>(c->shape.get());
        // convexSweepTest takes convex shapes only, so other parts are left to the manifolds.
        if (!convex) continue;
        SweepCallback cb;
        cb.world = this;
        cb.self = &b;
        cb.sweeperIsTrigger = c->owner->isTrigger();
        cb.sweeper = cb.sweeperIsTrigger ? c->info : b.info;
        // The body's info can carry the layers of several parts. A solid part sweeps with its own
        // layer alone, for example 1 << 5 = 32 for layer 5, so it does not meet triggers on behalf
        // of its neighbours.
        if (!cb.sweeperIsTrigger) cb.sweeper.layers = 1u << c->info.layer;
        btTransform from = b.sweepStart * c->localToBody;
        btTransform to = end * c->localToBody;
        world_->convexSweepTest(convex, from, to, cb);
        for (auto& [object, child] : cb.hits) {
            ColliderState* other = ColliderOf(object, child);
            // Repeats are allowed here, because CollectPairs sorts them out.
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
            // A trigger entering a frozen body (a projectile, a shock wave) brings it back to life.
            for (ColliderState* side : {current[k].a, current[k].b})
                if (side->body && side->body->frozen) Thaw(*side->body);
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

// Ends the touching pairs of a collider at once and records their exits for the next delivery.
// Taking them out of pairs_ also stops CollectPairs from reporting the same exit again.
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
    // A handler may add or remove components, which would upset a loop over components() itself,
    // so the calls run over a list taken beforehand.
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

// Tells both sides of a pair about each other. Handlers can destroy or deactivate either side, so
// the references are tested again before each further call.
void PhysicsWorld::Deliver(const TriggerEvent& e)
{
    Collider* sides[2] = {e.a.Get(), e.b.Get()};
    if (!sides[0] || !sides[1]) return; // a destroyed collider gets nothing and is passed to nobody
    // An enter needs both colliders still enabled. An exit does not, since disabling one is a
    // usual cause of it.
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
        // Held as a reference because the calls on the collider's own object may destroy the
        // body's object.
        Ref<GameObject> bodyRef(bodyObject);
        CallOn(own, *other, e.enter);
        if (bodyRef && e.a && e.b) CallOn(bodyRef.Get(), *other, e.enter);
    }
}

void PhysicsWorld::OnAfterPhysicsStep()
{
    // A handler that leads back here must not start a second delivery in the middle of this one.
    if (delivering_) return;
    delivering_ = true;
    std::vector<TriggerEvent> batch;
    // Pairs ended by a disable or deactivation go first, in creation order of the colliders.
    std::stable_sort(endedByRemoval_.begin(), endedByRemoval_.end(),
                     [](const TriggerEvent& x, const TriggerEvent& y) { return x.key < y.key; });
    // The swap leaves endedByRemoval_ empty, so whatever appears there during the loop was ended
    // by a handler of this batch.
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
                    // Dropping the record cancels the exit along with the enter. If the enter had
                    // already gone out, its record stays and the exit follows with the next batch.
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

} // namespace Engine::Internal
