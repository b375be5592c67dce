/*
 * Runs a barrier that falls once its spots have been shot one after another. Awake switches the
 * spots' colliders off and shuffles their order, and OnCombatStart opens the spot at hitPointIndex
 * by enabling its collider and putting a marker on it. Each hit closes that spot and opens the
 * next, and the hit on the last one calls Die, which blows the loose pieces apart and raises
 * OnEnemyDied. A hit is credited to hitPointIndex without asking which spot was struck, so the
 * other colliders have to stay off.
 */
#include "game/props/BarrierObstacle.h"

#include "engine/base/Random.h"
#include "engine/content/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Transform.h"
#include "game/enemies/TargetBehaviour.h"
#include "game/hits/HitPoint.h"
#include "game/level/LevelController.h"

#include <utility>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(BarrierObstacle);

void BarrierObstacle::Fields(FieldVisitor& v)
{
    v("spawnFoamOnHit", spawnFoamOnHit);
    v("explosionPoint", explosionPoint, {.help = "centre of the blast that throws the pieces apart"});
    v("explosionForce", explosionForce, FieldMeta::Range(0));
    v("explosionRadius", explosionRadius, FieldMeta::Range(0));
    v("obstacleRigidbodies", obstacleRigidbodies, {.help = "the loose pieces, kinematic until the blast"});
    v("hitPoints", hitPoints, {.help = "the spots to shoot, lit one at a time in a random order"});
    v("invisibleCollider", invisibleCollider, {.help = "stands while the barrier stands"});
}

void BarrierObstacle::Validate(ReadContext& ctx) const
{
    // With no spots ActivateHitPoint would return at index 0, and Die, reached only through a hit,
    // would never run.
    if (hitPoints.empty()) ctx.Fail("hitPoints: a barrier needs at least one spot to shoot");
    for (size_t i = 0; i < hitPoints.size(); ++i)
        if (!hitPoints[i]) ctx.Fail("hitPoints[" + std::to_string(i) + "]: empty entry");
}

void BarrierObstacle::Awake()
{
    for (const Ref<HitPoint>& spot : hitPoints) {
        HitPoint* hitPoint = spot.Get();
        if (!hitPoint) continue;
        hitPoint->Init(this);
        if (Collider* collider = hitPoint->ObjectCollider()) collider->SetEnabled(false);
    }
    if (GameObject* wall = invisibleCollider.Get()) wall->SetActive(true);
    ShuffleHitPoints();
}

void BarrierObstacle::ShuffleHitPoints()
{
    // Shuffles from the back: with 3 spots, slot 2 is drawn from all three, then slot 1 from the
    // two left. The drawn index has to stay below n.
    for (int n = static_cast<int>(hitPoints.size()); n >= 2; --n) {
        int k = Random::Range(0, n);
        std::swap(hitPoints[k], hitPoints[n - 1]);
    }
}

void BarrierObstacle::OnCombatStart()
{
    if (isDead) return;
    ActivateHitPoint(hitPointIndex);
}

void BarrierObstacle::ActivateHitPoint(int index)
{
    if (index < 0 || index >= static_cast<int>(hitPoints.size())) return;
    HitPoint* spot = hitPoints[index].Get();
    if (!spot) return;
    // A second start must not leave the first marker behind.
    DisableTargetImmediately();
    if (Collider* collider = spot->ObjectCollider()) collider->SetEnabled(true);
    targetTransform = spot->transform();
    EnableTarget();
}

void BarrierObstacle::OnHitPointTriggered(Vector3, Vector3, const BulletData&)
{
    if (isDead) return;
    HitPoint* spot =
        hitPointIndex < static_cast<int>(hitPoints.size()) ? hitPoints[hitPointIndex].Get() : nullptr;
    if (spot) {
        if (Collider* collider = spot->ObjectCollider()) collider->SetEnabled(false);
    }
    // This also clears the marker reference, so the immediate disabling inside the next
    // ActivateHitPoint finds nothing and does not cut short the marker just told to go.
    DisableTarget();
    if (spot && spawnFoamOnHit) spot->SpawnFoam();

    ++hitPointIndex;
    // With 3 spots the hits raise the index to 1, 2 and 3, and the third brings the barrier down.
    if (hitPointIndex >= static_cast<int>(hitPoints.size())) {
        Die();
        return;
    }
    ActivateHitPoint(hitPointIndex);
}

void BarrierObstacle::Die()
{
    if (isDead) return;
    // Set before the event goes out, so a listener that causes another hit or combat start finds
    // the barrier already dead.
    isDead = true;
    if (GameObject* wall = invisibleCollider.Get()) wall->SetActive(false);

    Vector3 centre = explosionPoint ? explosionPoint->position() : transform()->position();
    for (const Ref<Rigidbody>& piece : obstacleRigidbodies) {
        Rigidbody* body = piece.Get();
        if (!body) continue;
        // Has to come before the force and torque, since a kinematic body does not respond to
        // them.
        body->SetIsKinematic(false);
        body->AddExplosionForce(explosionForce, centre, explosionRadius, 0.0f, ForceMode::Force);
        Vector3 away = body->transform()->position() - centre;
        // A piece sitting at the blast centre has no usable direction, so it gets no spin.
        Vector3 spin = away.magnitude() > SAME_POINT_DISTANCE ? away.normalized() : Vector3::zero();
        body->AddRelativeTorque(spin * EXPLOSION_TORQUE, ForceMode::Force);
    }
    OnEnemyDied.Invoke();
}

void BarrierObstacle::EnableTarget()
{
    // Relies on targetTransform, which ActivateHitPoint sets just before calling this.
    activeTargetBehaviour = LevelController::SpawnTarget(targetTransform.Get(), TARGET_SCALE);
}

void BarrierObstacle::DisableTarget()
{
    TargetBehaviour* marker = activeTargetBehaviour.Get();
    if (!marker) return;
    marker->Disable();
    activeTargetBehaviour.Reset();
}

void BarrierObstacle::DisableTargetImmediately()
{
    TargetBehaviour* marker = activeTargetBehaviour.Get();
    if (!marker) return;
    marker->DisableImmediately();
    activeTargetBehaviour.Reset();
}

} // namespace Lumora::Sudsfire
