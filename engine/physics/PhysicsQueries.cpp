// Ray and sphere casts against everything in the world.
#include "engine/physics/internal/PhysicsWorld.h"

#include "engine/physics/internal/PhysicsWorldParts.h"

#include <algorithm>

namespace Engine::Internal {

namespace {

// Longest query Bullet is asked for; beyond this the floats lose the sub-millimetre precision queries need.
constexpr float MAX_QUERY_DISTANCE = 1.0e5f;

// Works in two stages: PassesObject turns away whole Bullet objects before their shapes are
// tested, and PassesCollider judges the single collider behind a hit. The second stage is needed
// because one body may carry colliders on different layers.
struct QueryFilter
{
    // Bit n lets layer n through; the default ~0 lets every layer through.
    int mask = ~0;
    bool hitTriggers = true;
    Vector3 origin;
    float startRadius = 0.0f; // colliders within this of the origin are not reported

    bool PassesObject(const btCollisionObject* o) const
    {
        const ObjectInfo* info = InfoOf(o);
        if (!info) return false;
        if (info->kind == ObjectInfo::Kind::Trigger && !hitTriggers) return false;
        // A body is not judged by its layer here, as one of its parts may still be on a wanted
        // layer; PassesCollider tests the layer of the part that was hit.
        if (info->kind != ObjectInfo::Kind::Body && !((mask >> info->layer) & 1)) return false;
        return true;
    }
    // Metres covered by a fraction of 1. It has to be the capped distance the query really runs,
    // or the start test in PassesCollider measures wrongly.
    float length = 0.0f;

    bool PassesCollider(const ColliderState* c, float fraction) const
    {
        if (!c) return false;
        if (!((mask >> c->owner->gameObject()->layer()) & 1)) return false;
        // Already touching at the start: not met. Only a hit at the very start can be one.
        if (fraction * length > startRadius + 1e-3f) return true;
        // With radius 0.5 and length 10, a hit at fraction 0.06 lies 0.6 m along and has already
        // passed; one at 0.02 lies 0.2 m along, so the collider's distance from the origin
        // decides.
        Vector3 p = c->owner->ClosestPoint(origin);
        return (p - origin).magnitude() > startRadius + 1e-6f;
    }
};

// A Bullet query callback that only meets what the filter lets through.
template <class Base> struct FilteredCallback : Base
{
    QueryFilter filter;

    // Replaces Bullet's own group and mask test, which is not called: the collision groups that
    // keep solids apart have no say in queries.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return filter.PassesObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    // The collider a result stands for, or null when the filter drops it.
    ColliderState* Accept(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* shape,
                          btScalar fraction) const
    {
        // For a compound, Bullet puts the index of the child shape into m_triangleIndex, which
        // tells the parts of a body apart; -1 stands for no shape info.
        ColliderState* c = ResolveCollider(o, shape ? shape->m_triangleIndex : -1);
        return filter.PassesCollider(c, fraction) ? c : nullptr;
    }
};

btVector3 WorldNormal(const btCollisionObject* o, const btVector3& normal, bool normalInWorldSpace)
{
    // Only the rotation is applied, since a normal is a direction and must not be shifted by the
    // object's position.
    return normalInWorldSpace ? normal : o->getWorldTransform().getBasis() * normal;
}

struct RayCallback final : FilteredCallback<btCollisionWorld::RayResultCallback>
{
    ColliderState* best = nullptr;
    btVector3 normal;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        ColliderState* c = Accept(r.m_collisionObject, r.m_localShapeInfo, r.m_hitFraction);
        // Returning the old fraction leaves the search length as it was, so a dropped collider
        // does not hide what lies behind it. The fraction starts at 1, so a hit exactly at the far
        // end is not taken, and of two equal hits the first stays.
        if (!c || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = c;
        normal = WorldNormal(r.m_collisionObject, r.m_hitNormalLocal, normalInWorldSpace);
        // Bullet cuts the rest of the search to this fraction, so farther objects can be skipped.
        return r.m_hitFraction;
    }
};

struct CastCallback final : FilteredCallback<btCollisionWorld::ConvexResultCallback>
{
    ColliderState* best = nullptr;
    btVector3 normal, point;

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        ColliderState* c = Accept(r.m_hitCollisionObject, r.m_localShapeInfo, r.m_hitFraction);
        if (!c || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        best = c;
        normal = WorldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace);
        // Despite its name, Bullet gives this point in world space, so it needs no conversion as
        // the normal may.
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

// Every collider the sweep meets, each once at its nearest touch.
struct CastAllCallback final : FilteredCallback<btCollisionWorld::ConvexResultCallback>
{
    struct Found
    {
        ColliderState* collider;
        btScalar fraction;
        btVector3 normal, point;
    };
    std::vector<Found> found;

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        ColliderState* c = Accept(r.m_hitCollisionObject, r.m_localShapeInfo, r.m_hitFraction);
        if (!c) return m_closestHitFraction;
        Found f{c, r.m_hitFraction,
                WorldNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace),
                r.m_hitPointLocal};
        // One collider can be reported several times, for instance by several triangles of a mesh.
        // Met at 0.4 and then at 0.25, it keeps a single entry, with the fraction, normal and
        // point of 0.25.
        auto same =
            std::find_if(found.begin(), found.end(), [c](const Found& known) { return known.collider == c; });
        if (same == found.end())
            found.push_back(f);
        else if (r.m_hitFraction < same->fraction)
            *same = f;
        return m_closestHitFraction; // stays 1: every collider along the way counts
    }
};

// Sweeps a sphere of `radius` along the ray up to `distance` (capped), feeding the callback; false when there
// is nothing to sweep.
template <class Callback>
bool SweepSphere(btCollisionWorld& world, const Ray& ray, float radius, float& distance, int layerMask,
                 bool hitTriggers, Callback& cb)
{
    // Written back to the caller, who turns fractions into metres with it: asked for 1e6, the
    // sweep runs 1e5, and a hit at fraction 0.5 is 50000 m away.
    distance = std::min(distance, MAX_QUERY_DISTANCE);
    // Written as negated comparisons so that a NaN distance or radius is refused too. A direction
    // shorter than about 1e-6 has no usable heading.
    if (!(distance > 0.0f) || !(radius > 0.0f) || ray.direction.sqrMagnitude() < 1e-12f) return false;
    Vector3 dir = ray.direction.normalized();
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), ToBt(ray.origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(ray.origin + dir * distance));
    // The filter must be complete before the sweep, as Bullet calls it while sweeping.
    cb.filter.mask = layerMask;
    cb.filter.hitTriggers = hitTriggers;
    cb.filter.origin = ray.origin;
    cb.filter.startRadius = radius;
    cb.filter.length = distance;
    world.convexSweepTest(&sphere, from, to, cb);
    // True only says that the sweep ran; whether it met something is for the callback to tell.
    return true;
}

} // namespace

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                           bool hitTriggers)
{
    // Attaches waiting colliders and rebuilds dirty bodies first, so the query meets them in their
    // present shape. It does not call ReadTransforms.
    Flush();
    ++queries_;
    float distance = std::min(maxDistance, MAX_QUERY_DISTANCE);
    if (!(distance > 0.0f) || ray.direction.sqrMagnitude() < 1e-12f) return false;
    Vector3 dir = ray.direction.normalized();
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * distance);
    // startRadius stays 0 for a ray, so only hits within the first millimetre get the closest
    // point test.
    RayCallback cb;
    cb.filter.mask = layerMask;
    cb.filter.hitTriggers = hitTriggers;
    cb.filter.origin = ray.origin;
    cb.filter.length = distance;
    world_->rayTest(from, to, cb);
    // On a miss, `hit` is left untouched.
    if (!cb.best) return false;
    hit.distance = cb.m_closestHitFraction * distance;
    hit.point = ray.origin + dir * hit.distance;
    // A zero normal is passed on as it is, because normalizing it would divide by zero.
    hit.normal = FromBt(cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal);
    hit.collider = cb.best->owner;
    return true;
}

bool PhysicsWorld::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                              bool hitTriggers)
{
    Flush();
    ++queries_;
    float distance = maxDistance;
    CastCallback cb;
    if (!SweepSphere(*world_, ray, radius, distance, layerMask, hitTriggers, cb) || !cb.best) return false;
    // How far the sphere's centre travels until the touch, not the distance from the origin to the
    // hit point.
    hit.distance = cb.m_closestHitFraction * distance;
    hit.point = FromBt(cb.point);
    hit.normal = FromBt(cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal);
    hit.collider = cb.best->owner;
    return true;
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Ray& ray, float radius, float maxDistance,
                                                    int layerMask, bool hitTriggers)
{
    Flush();
    ++queries_;
    std::vector<RaycastHit> hits;
    float distance = maxDistance;
    CastAllCallback cb;
    if (!SweepSphere(*world_, ray, radius, distance, layerMask, hitTriggers, cb)) return hits;
    // Nearest first; equal distances in creation order, so the order never depends on Bullet's pair cache.
    std::sort(cb.found.begin(), cb.found.end(), [](const auto& a, const auto& b) {
        // Compared exactly: a tolerance would make "equal" intransitive, and std::sort needs a
        // strict order.
        if (a.fraction != b.fraction) return a.fraction < b.fraction;
        return a.collider->owner->GetInstanceID() < b.collider->owner->GetInstanceID();
    });
    hits.reserve(cb.found.size());
    for (const auto& f : cb.found) {
        RaycastHit hit;
        hit.distance = f.fraction * distance;
        hit.point = FromBt(f.point);
        hit.normal = FromBt(f.normal.length2() > 0 ? f.normal.normalized() : f.normal);
        hit.collider = f.collider->owner;
        hits.push_back(std::move(hit));
    }
    return hits;
}

} // namespace Engine::Internal
