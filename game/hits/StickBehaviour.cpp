/*
 * Glues a simulated object in place at its first trigger contact with the environment layer. Init
 * has to run first, since it finds the collider and body that OnTriggerEnter later switches off
 * and freezes.
 */
#include "game/hits/StickBehaviour.h"

#include "engine/content/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/enemies/CharacterEnemy.h"
#include "game/level/LevelController.h"
#include "game/session/PhysicsHelper.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(StickBehaviour);

void StickBehaviour::Init(Sudsfire::CharacterEnemy* enemy)
{
    characterEnemy = enemy;
    objectCollider = GetComponent<Collider>();
    objectRigidbody = GetComponent<Rigidbody>();
    if (Rigidbody* body = objectRigidbody.Get()) body->SetIsKinematic(false);
    isSticked = false;
}

void StickBehaviour::ResetParent()
{
    if (Sudsfire::CharacterEnemy* enemy = characterEnemy.Get())
        transform()->SetParent(enemy->transform(), true);
}

void StickBehaviour::OnTriggerEnter(Collider& other)
{
    if (isSticked) return;
    if (other.gameObject()->layer() != PhysicsHelper::LAYER_ENVIRONMENT) return;

    // Set first, so a further contact returns at the top and cannot repeat the splash or the
    // event.
    isSticked = true;
    if (Collider* trigger = objectCollider.Get()) trigger->SetEnabled(false);
    if (Rigidbody* body = objectRigidbody.Get()) body->SetIsKinematic(true);
    LevelController::SpawnFoamSplash(transform()->position(), SPLASH_SCALE);
    // Raised last, so listeners find IsSticked true and the body already kinematic.
    OnObjectSticked.Invoke();
}

} // namespace Lumora::Sudsfire
