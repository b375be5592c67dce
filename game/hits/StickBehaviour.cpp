#include "game/hits/StickBehaviour.h"

#include "engine/content/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/enemies/BodyHitPoint.h"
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
    restParent = transform()->parent();
    restLocalPosition = transform()->localPosition();
    restLocalRotation = transform()->localRotation();
    // The blob is its limb's shape from now on, and an enemy's bones never meet each other: touching its
    // own body, it would shove the limb it sits on and the ones hanging from it off their joints.
    if (!enemy) return;
    const std::vector<Collider*> bones = enemy->BoneColliders();
    for (Collider* sphere : gameObject()->GetComponents<Collider>())
        if (!sphere->isTrigger())
            for (Collider* bone : bones)
                Physics::IgnoreCollision(*sphere, *bone);
}

void StickBehaviour::ResetParent()
{
    Sudsfire::CharacterEnemy* enemy = characterEnemy.Get();
    if (!enemy) return;
    // Carried by its joint, a loose object runs a physics step ahead of a bone on the move (a pushed body):
    // the glue restarts with it back in its place, or the dead limb would keep it hanging off to one side.
    // Partner parts share the object, so this runs once for each: only the first finds it on its bone.
    if (!isSticked && restParent && transform()->parent() == restParent.Get())
        transform()->SetLocalPositionAndRotation(restLocalPosition, restLocalRotation);
    transform()->SetParent(enemy->transform(), true);
    if (isSticked) StiffenEnemyJoints(); // with the joints made since it stuck
    // The living limb went on with its animation while the blob stayed put: restarting the glue from the
    // pose they have now keeps the dead limb from jumping back to where the foam first caught it.
    Rigidbody* body = objectRigidbody.Get();
    if (!body) return;
    for (const auto& part : enemy->BodyParts())
        if (part)
            for (Joint* glue : part->gameObject()->GetComponents<Joint>())
                if (glue->connectedBody() == body) glue->SetConnectedBody(body);
}

void StickBehaviour::StiffenEnemyJoints()
{
    if (Sudsfire::CharacterEnemy* enemy = characterEnemy.Get())
        for (Joint* joint : enemy->gameObject()->GetComponentsInChildren<Joint>(true)) {
            joint->SetSolverIterations(HANGING_JOINT_ITERATIONS);
            joint->SetPivotCorrection(HANGING_JOINT_CORRECTION);
        }
}

void StickBehaviour::OnTriggerEnter(Collider& other)
{
    if (isSticked) return;
    if (other.gameObject()->layer() != PhysicsHelper::LAYER_ENVIRONMENT) return;

    isSticked = true;
    stickPoint = other.ClosestPoint(transform()->position());
    if (Collider* trigger = objectCollider.Get()) trigger->SetEnabled(false);
    StiffenEnemyJoints();
    if (Rigidbody* body = objectRigidbody.Get()) body->SetIsKinematic(true);
    LevelController::SpawnFoamSplash(transform()->position(), SPLASH_SCALE);
    OnObjectSticked.Invoke();
}

} // namespace Lumora::Sudsfire
