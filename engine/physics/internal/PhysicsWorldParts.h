#pragma once

// Helpers shared by the files of the physics world. Only engine/physics includes it.

#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Engine::Internal {

inline ObjectInfo* InfoOf(const btCollisionObject* o)
{
    return static_cast<ObjectInfo*>(o->getUserPointer());
}

// Broadphase groups: what ShouldPair refuses by kind alone, as masks (also honoured by Bullet's CCD).
constexpr int GROUP_DYNAMIC = btBroadphaseProxy::DefaultFilter;
constexpr int GROUP_FIXED = btBroadphaseProxy::StaticFilter; // static and kinematic solids
constexpr int GROUP_TRIGGER = btBroadphaseProxy::SensorTrigger;
constexpr int MASK_FIXED = btBroadphaseProxy::AllFilter ^ GROUP_FIXED;

inline bool ScaleChanged(Vector3 a, Vector3 b)
{
    Vector3 d = a - b;
    float tolerance = 1e-5f * std::max(1.0f, b.magnitude());
    return std::fabs(d.x) > tolerance || std::fabs(d.y) > tolerance || std::fabs(d.z) > tolerance;
}

inline int DepthOf(const Transform* t)
{
    int d = 0;
    for (const Transform* p = t->parent(); p; p = p->parent())
        ++d;
    return d;
}

// The collider a Bullet object (and compound child) stands for.
inline ColliderState* ResolveCollider(const btCollisionObject* o, int child)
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

// Local poses from a collider's transform up to (not including) its body's.
inline void TakeLinks(ColliderState& c, const Transform* body)
{
    c.links.clear();
    for (const Transform* t = c.owner->transform(); t && t != body; t = t->parent())
        c.links.push_back({t->localPosition(), t->localRotation(), t->localScale()});
}

} // namespace Engine::Internal
