/*
 * Turns a shot request into one launched projectile. Init binds the gun definition and puts the
 * gun in its held state; Shoot then takes a projectile from that definition's pool, places and
 * turns it at the muzzle, and passes it the damage, unit direction and launch impulse. Init has to
 * come first, and the definition must have its pools linked in the current scene, otherwise Shoot
 * logs an error and fires nothing.
 */
#include "game/shooting/GunBehaviour.h"

#include "core/audio/AudioController.h"
#include "core/pool/Pool.h"
#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Transform.h"
#include "game/session/GameController.h"
#include "game/shooting/GunData.h"
#include "game/shooting/ProjectileBehaviour.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(GunBehaviour);

namespace {
// Shorter directions launch nothing rather than a blown-up unit vector.
constexpr float MIN_DIRECTION_LENGTH = 0.00001f;
} // namespace

void GunBehaviour::Fields(FieldVisitor& v)
{
    v("shootPoint", shootPoint);
    v("shootParticleSystem", shootParticleSystem);
    v("shootSound", shootSound, {.help = "this gun's shot; none plays the common shoot clip"});
}

void GunBehaviour::Awake()
{
    FindPhysics();
}

void GunBehaviour::FindPhysics()
{
    objectRigidbody = GetComponent<Rigidbody>();
    objectCollider = GetComponent<Collider>();
}

void GunBehaviour::Init(GunData* gunData, int layer)
{
    data = gunData;
    // Searches again only when both parts are missing, so Init does not depend on Awake having
    // filled them.
    if (!objectRigidbody && !objectCollider) FindPhysics();
    SetPhysicsState(false);
    gameObject()->SetLayer(layer);
    for (Transform* child : transform()->children())
        child->gameObject()->SetLayer(layer);
}

void GunBehaviour::SetPhysicsState(bool state)
{
    if (Rigidbody* body = objectRigidbody.Get()) body->SetIsKinematic(!state);
    if (Collider* collider = objectCollider.Get()) collider->SetEnabled(state);
}

void GunBehaviour::Shoot(Vector3 direction, bool isPlayerShooting)
{
    if (!GameController::IsGameActive()) return;
    Pool* pool = data ? data->BulletsPool() : nullptr;
    if (!pool) {
        Log::Error("[GunBehaviour]: '" + gameObject()->name +
                   "' has no projectile pool: its gun definition was not prepared in this scene");
        return;
    }
    GameObject* bullet = pool->GetPooledObject(true);
    if (!bullet) return;

    Transform* muzzle = shootPoint ? shootPoint.Get() : transform();
    float length = direction.magnitude();
    // A direction of (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8); with bulletSpeed 20 the
    // impulse is (0, 12, 16). A near-zero direction becomes zero, so the projectile gets no push.
    Vector3 unit = length > MIN_DIRECTION_LENGTH ? direction / length : Vector3::zero();
    // Must precede the launch: the projectile's own Shoot turns it towards its current position
    // plus the direction.
    bullet->transform()->SetPosition(muzzle->position());
    if (length > MIN_DIRECTION_LENGTH)
        bullet->transform()->SetRotation(Quaternion::LookRotation(unit, Vector3::up()));

    if (ProjectileBehaviour* projectile = bullet->GetComponent<ProjectileBehaviour>()) {
        projectile->Shoot(data, BulletData(data->damage, nullptr), unit, data->bulletSpeed, isPlayerShooting);
    } else {
        Log::Error("[GunBehaviour]: the projectile '" + bullet->name + "' has no ProjectileBehaviour");
    }

    if (ParticleSystem* flash = shootParticleSystem.Get()) flash->Play();
    AudioController::PlaySound(shootSound ? shootSound : AudioController::Sounds().shoot, 1.0f, 1.0f);
}

} // namespace Lumora::Sudsfire
