#include "game/enemies/BodyHitPoint.h"

#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/enemies/CharacterEnemy.h"
#include "game/hits/FoamBehaviour.h"
#include "game/hits/StickBehaviour.h"
#include "game/level/LevelController.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(BodyHitPoint);

void BodyHitPoint::Fields(FieldVisitor& v)
{
    HitPoint::Fields(v);
    v("bodyPartType", bodyPartType);
    v("connectedBodyPart", connectedBodyPart);
}

void BodyHitPoint::Init(BaseEnemy* owner)
{
    HitPoint::Init(owner);
    auto* character = dynamic_cast<Sudsfire::CharacterEnemy*>(owner);
    if (owner && !character) {
        Log::Error("[BodyHitPoint]: body part '" + gameObject()->name +
                   "' belongs to an enemy that is not a CharacterEnemy");
    }
    // Assigned even when the cast fails, so a part with the wrong kind of owner ends up with no
    // enemy and ignores its hits. A null owner does the same without logging an error.
    characterEnemy = character;
}

void BodyHitPoint::OnObjectHitted(Vector3 direction, Vector3 hitPosition, const BulletData& bulletData)
{
    if (Sudsfire::CharacterEnemy* character = characterEnemy.Get())
        character->OnBodyPartHitted(this, direction, hitPosition, bulletData);
}

void BodyHitPoint::SpawnFoam()
{
    // A blob the level has taken back into its pool (inactive) no longer sits on this part.
    Sudsfire::FoamBehaviour* current = foamBehaviour.Get();
    if (current && current->gameObject()->activeInHierarchy()) {
        current->Resize(FOAM_RESIZE);
        return;
    }
    Transform* at = foamSpawnTransform ? foamSpawnTransform.Get() : transform();
    Sudsfire::FoamBehaviour* foam =
        LevelController::SpawnFoam(at->position(), FOAM_MIN_SIZE, FOAM_MAX_SIZE, at);
    // Stored before the null check, so a failed spawn also clears the reference to a blob that has
    // gone back to the pool.
    foamBehaviour = foam;
    if (!foam) return;

    // A pooled blob may still carry the stick object another part built on it: that one belongs to the
    // earlier part's joint, so this part gets its own.
    GameObject* foamObject = foam->gameObject();
    if (auto* old = foamObject->GetComponent<Sudsfire::StickBehaviour>()) {
        // Removal has to be immediate: CreateStickObject returns any StickBehaviour it still finds
        // and would then skip AddJoint, leaving this part unconnected to its foam.
        for (auto* sphere : foamObject->GetComponents<SphereCollider>())
            Object::DestroyImmediate(sphere);
        Object::DestroyImmediate(old);
        if (auto* body = foamObject->GetComponent<Rigidbody>()) Object::DestroyImmediate(body);
    }

    Sudsfire::StickBehaviour* stick = CreateStickObject(foamObject, this);
    stickBehaviour = stick;
    if (stick) {
        // The callback holds a Ref rather than a raw pointer, because the stick object can outlive
        // this part; Get then gives null and the event is ignored.
        Ref<BodyHitPoint> self(this);
        stickedToken_ = stick->OnObjectSticked.Add([self] {
            if (BodyHitPoint* part = self.Get()) part->OnBodyPartSticked();
        });
    }
    // The partner only receives the references, with no joint or subscription of its own. A later
    // hit on it therefore enlarges this blob while it is active instead of spawning a second one.
    if (BodyHitPoint* partner = connectedBodyPart.Get()) partner->SetFoamBehaviour(foam, stick);
}

Sudsfire::StickBehaviour* BodyHitPoint::CreateStickObject(GameObject* foamObject, BodyHitPoint* bodyPart)
{
    if (auto* existing = foamObject->GetComponent<Sudsfire::StickBehaviour>()) return existing;

    auto* trigger = foamObject->AddComponent<SphereCollider>();
    trigger->SetRadius(STICK_TRIGGER_RADIUS);
    trigger->SetIsTrigger(true);
    foamObject->AddComponent<SphereCollider>()->SetRadius(STICK_SOLID_RADIUS);
    auto* body = foamObject->AddComponent<Rigidbody>();
    body->SetIsKinematic(false);
    auto* stick = foamObject->AddComponent<Sudsfire::StickBehaviour>();
    stick->Init(bodyPart->characterEnemy.Get());
    bodyPart->AddJoint(body);
    return stick;
}

// Each call adds one more FixedJoint to the part, so call it once per stick object.
void BodyHitPoint::AddJoint(Rigidbody* rigidbody)
{
    auto* joint = gameObject()->AddComponent<FixedJoint>();
    joint->SetAutoConfigureConnectedAnchor(false);
    joint->SetEnableCollision(true);
    joint->SetConnectedBody(rigidbody);
    if (Collider* own = objectCollider.Get()) own->SetEnabled(false);
}

void BodyHitPoint::OnBodyPartSticked()
{
    isSticked = true;
    // The part's own body is held by its fixed joint to the frozen stick object. Frozen itself, it would
    // be left behind by the physics while its parent bone falls and slide off the wall with the ragdoll.
    Sudsfire::StickBehaviour* stick = stickBehaviour.Get();
    if (stick) {
        if (Rigidbody* stickBody = stick->ObjectRigidbody())
            stickBody->SetConstraints(RigidbodyConstraints::FreezeAll);
        stick->OnObjectSticked.Remove(stickedToken_);
        // The neck is the body's only joint below the head, and a stiff one: a head held rigidly by its foam
        // would hold the whole body straight in the pose it stuck in, as if it stood there.
        if (bodyPartType == Type::Head) HingeOnStickPoint(*stick);
    }
    if (Sudsfire::CharacterEnemy* character = characterEnemy.Get()) character->OnBodyPartSticked(this);
    if (BodyHitPoint* partner = connectedBodyPart.Get()) partner->isSticked = true;
}

void BodyHitPoint::HingeOnStickPoint(Sudsfire::StickBehaviour& stick)
{
    Rigidbody* stickBody = stick.ObjectRigidbody();
    if (!stickBody) return;
    for (FixedJoint* glue : gameObject()->GetComponents<FixedJoint>()) {
        if (glue->connectedBody() != stickBody) continue;
        auto* hinge = gameObject()->AddComponent<CharacterJoint>();
        hinge->SetAxis(Vector3::up());
        hinge->SetSwingAxis(Vector3::right());
        hinge->SetTwistLimits(-GLUED_HEAD_TWIST, GLUED_HEAD_TWIST);
        hinge->SetSwingLimits(GLUED_HEAD_SWING, GLUED_HEAD_SWING);
        hinge->SetAnchor(transform()->InverseTransformPoint(stick.StickPoint()));
        hinge->SetEnableCollision(glue->enableCollision());
        hinge->SetSolverIterations(glue->solverIterations());
        hinge->SetPivotCorrection(glue->pivotCorrection());
        hinge->SetConnectedBody(stickBody);
        glue->SetEnabled(false);
        Object::Destroy(glue);
    }
}

void BodyHitPoint::SetPhysicsState(bool state)
{
    if (Rigidbody* body = objectRigidbody.Get()) body->SetIsKinematic(!state);
}

void BodyHitPoint::SetFoamBehaviour(Sudsfire::FoamBehaviour* foam, Sudsfire::StickBehaviour* stick)
{
    foamBehaviour = foam;
    stickBehaviour = stick;
}

} // namespace Lumora::Sudsfire
