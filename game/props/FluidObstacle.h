#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/scene/Component.h"
#include "game/level/BaseEnemy.h"

#include <vector>

namespace Lumora::Sudsfire {

class FluidHitPoint;

/// A group of spouting spots that must each be plugged with foam: the spots are the FluidHitPoint children
/// of its object, and it dies when as many hits as it has spots have been counted. Its spots stream and take
/// hits from creation; until its stage is reached it counts as dead to the stage but still counts the spots
/// plugged meanwhile, so that a stage whose spots were all plugged early is clear on arrival.
class FluidObstacle : public BaseEnemy
{
public:
    std::vector<Engine::Ref<FluidHitPoint>> hitPoints; // the spouting spots, found at creation
    int pointsHited = 0;                               // hits counted since creation

    /// Finds the spots among the direct children and starts their streams.
    void Awake() override;

    /// Tells the stage, once; ignored while dormant or dead.
    void Die() override;
    /// The stage is reached: alive from now on, or dead at once when every spot is already plugged.
    void OnCombatStart() override;
    /// A spot was plugged: counted; the last one kills the obstacle once it is in combat.
    void OnHitPointTriggered(Engine::Vector3 direction, Engine::Vector3 hitPosition,
                             const BulletData& bulletData) override;

    /// Refuses content without a FluidHitPoint among the direct children.
    void Validate(Engine::ReadContext& ctx) const;

private:
    bool isDormant = false; // before its stage is reached: counted as dead, still counting plugs
};

} // namespace Lumora::Sudsfire
