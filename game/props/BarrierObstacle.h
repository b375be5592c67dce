#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/level/BaseEnemy.h"

#include <vector>

namespace Engine {
class Rigidbody;
}

namespace Lumora::Sudsfire {

class HitPoint;
class TargetBehaviour;

/// A barrier of loose pieces that must be shot at its spots, one at a time, in an order shuffled when the
/// barrier is created. Until its stage is reached every spot is dark (collider off); from then exactly one
/// spot is lit, with a target marker, and only it can be hit. Each accepted hit moves the light to the next
/// spot; after the last the invisible collider goes and the pieces are blown apart.
class BarrierObstacle : public BaseEnemy
{
public:
    // Uniform scale of the marker on the lit spot: about as wide as the half-metre spot.
    static constexpr float TARGET_SCALE = 0.08f;
    static constexpr float EXPLOSION_TORQUE = 200.0f;   // spin given to every piece, about its own axes
    static constexpr float SAME_POINT_DISTANCE = 1e-5f; // a piece this close to the blast centre gets no spin

    bool spawnFoamOnHit = true;                                      // each accepted hit foams the spot
    Engine::Ref<Engine::Transform> explosionPoint;                   // centre of the blast
    float explosionForce = 0;                                        // strength of the blast
    float explosionRadius = 0;                                       // reach of the blast, world units
    std::vector<Engine::Ref<Engine::Rigidbody>> obstacleRigidbodies; // the pieces; kinematic until death
    std::vector<Engine::Ref<HitPoint>> hitPoints;       // the spots; shuffled at creation, at least one
    Engine::Ref<Engine::GameObject> invisibleCollider;  // stands while the barrier stands
    Engine::Ref<TargetBehaviour> activeTargetBehaviour; // the marker on the lit spot, if any
    Engine::Ref<Engine::Transform> targetTransform;     // the lit spot
    int hitPointIndex = 0; // the lit spot in the shuffled order; also the spots already shot

    void Fields(Engine::FieldVisitor& v) override;
    /// Takes the spots, darkens them, raises the invisible collider and shuffles the order.
    void Awake() override;

    /// The pieces fly apart and the stage is told, once.
    void Die() override;
    /// Lights the spot at hitPointIndex.
    void OnCombatStart() override;
    /// The lit spot was hit: darken it, foam it, light the next or die after the last.
    void OnHitPointTriggered(Engine::Vector3 direction, Engine::Vector3 hitPosition,
                             const BulletData& bulletData) override;

    /// Shows a marker on targetTransform.
    void EnableTarget();
    /// Fades the shown marker out, if any.
    void DisableTarget();
    /// Removes the shown marker at once, if any.
    void DisableTargetImmediately();

    /// Refuses content without a spot to shoot, or with an empty spot entry.
    void Validate(Engine::ReadContext& ctx) const;

private:
    void ActivateHitPoint(int index);
    void ShuffleHitPoints();
};

} // namespace Lumora::Sudsfire
