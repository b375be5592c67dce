#include "game/props/FluidObstacle.h"

#include "engine/content/Registry.h"
#include "engine/scene/Transform.h"
#include "game/hits/HitPoint.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(FluidObstacle);

namespace {
/// The fluid spots among the direct children, in child order (deeper objects are not spots of this one).
std::vector<FluidHitPoint*> SpotsBelow(const Transform& root)
{
    std::vector<FluidHitPoint*> spots;
    for (Transform* child : root.children())
        if (auto* spot = child->gameObject()->GetComponent<FluidHitPoint>()) spots.push_back(spot);
    return spots;
}
} // namespace

void FluidObstacle::Validate(ReadContext& ctx) const
{
    // The children are built before any fields are read, so they are all here.
    if (SpotsBelow(*transform()).empty())
        ctx.Fail("a fluid obstacle needs at least one child with a FluidHitPoint to plug");
}

void FluidObstacle::Awake()
{
    isDead = true;
    isDormant = true;
    hitPoints.clear();
    for (FluidHitPoint* spot : SpotsBelow(*transform()))
        hitPoints.emplace_back(spot);
    for (const Ref<FluidHitPoint>& spot : hitPoints)
        if (spot) spot->Init(this);
    pointsHited = 0;
}

void FluidObstacle::OnCombatStart()
{
    // Only the first start wakes it: a later one must not bring a dead obstacle back.
    if (!isDormant) return;
    isDormant = false;
    isDead = false;
    // Every spot was plugged before the player came: the stage reads IsDead right after this call.
    if (pointsHited >= static_cast<int>(hitPoints.size())) Die();
}

void FluidObstacle::OnHitPointTriggered(Vector3, Vector3, const BulletData&)
{
    if (isDormant) {
        // A spot takes one hit only, so an uncounted early plug would leave the stage uncleared for good.
        ++pointsHited;
        return;
    }
    if (isDead) return;
    ++pointsHited;
    if (pointsHited >= static_cast<int>(hitPoints.size())) Die();
}

void FluidObstacle::Die()
{
    if (isDead) return;
    isDead = true;
    OnEnemyDied.Invoke();
}

} // namespace Lumora::Sudsfire
