/*
 * Moves a trigger volume along a line and turns what it meets into pushes. Explode places the
 * volume, switches it on and starts the move; on the way OnTriggerEnter sorts colliders by layer,
 * pushing loose props at once and handing living enemies to HitEnemy, which kills first and pushes
 * a physics step later. The list of pushed props lasts until the next Explode clears it.
 */
#include "game/props/ShockWaveBehaviour.h"

#include "core/tween/TransformTweens.h"
#include "core/tween/Tween.h"
#include "engine/content/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/BodyHitPoint.h"
#include "game/enemies/CharacterEnemy.h"
#include "game/level/LevelController.h"
#include "game/session/PhysicsHelper.h"

#include <algorithm>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(ShockWaveBehaviour);

void ShockWaveBehaviour::Validate(ReadContext& ctx) const
{
    // Which components an object has is known before any fields are read; their settings are not.
    if (!GetComponent<Collider>()) ctx.Fail("the wave's object needs a trigger collider to sweep with");
    if (!GetComponent<Rigidbody>())
        ctx.Fail(
            "the wave's object needs a Rigidbody (made kinematic), or props resting asleep are not swept");
}

void ShockWaveBehaviour::Awake()
{
    if (Rigidbody* body = GetComponent<Rigidbody>()) {
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
    }
}

void ShockWaveBehaviour::Explode(Transform* directionTransform)
{
    // This returns before anything is changed, so a call without a transform leaves a running
    // sweep alone.
    if (!directionTransform) return;
    // A sweep still under way would deactivate the volume when it ends, in the middle of this one.
    KillActive(moveTweenCase);
    pushedRigidbodies.clear();

    gameObject()->SetActive(true);
    Vector3 start = directionTransform->position();
    transform()->SetPositionAndRotation(start, directionTransform->rotation());
    // The completion callback holds the object through a Ref, since the object may be gone when
    // the move ends.
    Ref<GameObject> volume(gameObject());
    moveTweenCase =
        DOMove(this, start + transform()->forward() * SWEEP_DISTANCE, SWEEP_TIME)->OnComplete([volume] {
            if (GameObject* go = volume.Get()) go->SetActive(false);
        });
}

// Returns a unit vector, or zero for an axis too short to normalise, which turns the force
// computed from it into zero as well.
Vector3 ShockWaveBehaviour::PushDirection() const
{
    Vector3 forward = transform()->forward();
    return forward.magnitude() > MIN_AXIS_LENGTH ? forward.normalized() : Vector3::zero();
}

void ShockWaveBehaviour::OnTriggerEnter(Collider& other)
{
    GameObject* go = other.gameObject();
    if (go->layer() == PhysicsHelper::LAYER_ENEMY) {
        BodyHitPoint* part = go->GetComponent<BodyHitPoint>();
        CharacterEnemy* enemy = part ? part->CharacterEnemy() : nullptr;
        // An enemy has several body parts that can enter one after another; once IsDead is true,
        // the later ones change nothing.
        if (enemy && !enemy->IsDead()) HitEnemy(enemy);
        return;
    }
    if (go->layer() != PhysicsHelper::LAYER_INTERACTABLE) return;
    Rigidbody* body = go->GetComponent<Rigidbody>();
    if (!body) return;
    // A prop with several colliders enters once per collider; the sweep pushes it once.
    bool pushed = std::any_of(pushedRigidbodies.begin(), pushedRigidbodies.end(),
                              [body](const Ref<Rigidbody>& r) { return r.Get() == body; });
    if (pushed) return;
    pushedRigidbodies.emplace_back(body);
    body->AddForce(PushDirection() * PROP_PUSH_FORCE, ForceMode::Force);
}

void ShockWaveBehaviour::HitEnemy(CharacterEnemy* enemy)
{
    enemy->Die();
    // The ragdoll is simulated from the next physics step on: push it then.
    Ref<CharacterEnemy> target(enemy);
    Ref<ShockWaveBehaviour> self(this);
    // The direction is stored now in case the wave is gone by the next step; if it still exists,
    // its current axis is used instead.
    Vector3 fallback = PushDirection();
    Tween::NextFrame(
        [target, self, fallback] {
            CharacterEnemy* e = target.Get();
            if (!e) return;
            Vector3 direction = self ? self->PushDirection() : fallback;
            e->AddForceToBodyParts(direction, ENEMY_PUSH_FORCE);
            for (const Ref<BodyHitPoint>& part : e->BodyParts())
                if (BodyHitPoint* p = part.Get())
                    LevelController::SpawnFoam(p->transform()->position(), BODY_FOAM_MIN_SIZE,
                                               BODY_FOAM_MAX_SIZE, p->transform());
        },
        1, false, TweenType::FixedUpdate);
}

} // namespace Lumora::Sudsfire
