#include "game/shooting/ProjectileBehaviour.h"

#include "core/pool/Pool.h"
#include "core/tween/Tween.h"
#include "engine/content/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/hits/IHittable.h"
#include "game/session/PhysicsHelper.h"
#include "game/shooting/GunData.h"

#include <unordered_map>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(ProjectileBehaviour);

namespace {
constexpr size_t MAX_KEPT_SPLASH_TIMERS = 64;
// The pending return of every splash object, by instance id (one entry per splash ever spawned).
std::unordered_map<int, TweenCaseRef<>>& SplashTimers()
{
    static std::unordered_map<int, TweenCaseRef<>> timers;
    return timers;
}
} // namespace

void ProjectileBehaviour::Awake()
{
    // The contact rules read the layers; a scene without the session controller must not see them as -1.
    PhysicsHelper::Init();
    projectileRigidbody = GetComponent<Rigidbody>();
}

void ProjectileBehaviour::Shoot(GunData* gunData, BulletData data, Vector3 flightDirection, float speed,
                                bool playerShooting)
{
    gun = gunData;
    bulletData = std::move(data);
    direction = flightDirection;
    isPlayerShooting = playerShooting;

    if (direction.sqrMagnitude() > 0.0f) transform()->LookAt(transform()->position() + direction);

    if (!projectileRigidbody) projectileRigidbody = GetComponent<Rigidbody>();
    if (Rigidbody* body = projectileRigidbody.Get()) {
        body->SetIsKinematic(false);
        body->SetVelocity(Vector3::zero());
        body->AddForce(direction * speed, ForceMode::Impulse);
    }

    // A relaunch replaces the timer of the previous flight, which DisableProjectile has already killed.
    Ref<ProjectileBehaviour> self(this);
    disableTweenCase = Tween::DelayedCall(LIFETIME, [self] {
        if (ProjectileBehaviour* projectile = self.Get()) projectile->DisableProjectile();
    });
}

void ProjectileBehaviour::OnTriggerEnter(Collider& other)
{
    // A flight already ended in this step's batch of contacts takes no further ones.
    if (!gameObject()->activeInHierarchy()) return;
    int layer = other.gameObject()->layer();
    if (layer != PhysicsHelper::LAYER_INTERACTABLE && layer != PhysicsHelper::LAYER_ENEMY) {
        SpawnSplash();
        DisableProjectile();
        return;
    }
    if (isPlayerShooting && other.CompareTag(PhysicsHelper::TAG_PLAYER)) return;

    IHittable* hittable = other.gameObject()->GetComponent<IHittable>();
    if (hittable && hittable->IsHittableObjectActive())
        hittable->OnObjectHitted(transform()->forward(), transform()->position(), bulletData);
    // The hit may have deactivated or moved this projectile (a hit point's pool reset): end it once.
    if (!gameObject()->activeInHierarchy()) return;
    SpawnSplash();
    DisableProjectile();
}

void ProjectileBehaviour::SpawnSplash()
{
    Pool* pool = gun ? gun->BulletSplashPool() : nullptr;
    if (!pool) return;
    GameObject* splash = pool->GetPooledObject(true);
    if (!splash) return;
    splash->transform()->SetPosition(transform()->position() - direction * SPLASH_BACK_OFFSET);
    splash->transform()->SetRotation(Quaternion::Euler(direction.x, direction.y, direction.z));
    splash->transform()->SetLocalScale(Vector3::one());
    splash->SetActive(true);
    if (ParticleSystem* particles = splash->GetComponent<ParticleSystem>()) particles->Play();

    // A splash taken back early (ResetBullets) and handed out again must not be ended by its old timer.
    auto& timers = SplashTimers();
    // Splashes of earlier scenes are gone: their finished timers need not be kept.
    if (timers.size() > MAX_KEPT_SPLASH_TIMERS)
        std::erase_if(timers, [](const auto& entry) { return !entry.second || entry.second->isCompleted; });
    TweenCaseRef<>& timer = timers[splash->GetInstanceID()];
    if (timer && !timer->isCompleted) timer->Kill();
    Ref<GameObject> splashRef(splash);
    timer = Tween::DelayedCall(SPLASH_LIFETIME, [splashRef] {
        if (GameObject* s = splashRef.Get()) s->SetActive(false);
    });
}

void ProjectileBehaviour::DisableProjectile()
{
    if (disableTweenCase && !disableTweenCase->isCompleted) disableTweenCase->Kill();
    gameObject()->SetActive(false);
    if (Rigidbody* body = projectileRigidbody.Get()) {
        body->SetVelocity(Vector3::zero());
        body->SetIsKinematic(true);
    }
}

} // namespace Lumora::Sudsfire
