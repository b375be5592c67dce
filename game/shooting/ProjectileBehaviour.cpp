#include "game/shooting/ProjectileBehaviour.h"

#include "core/pool/Pool.h"
#include "core/tween/Tween.h"
#include "engine/content/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/hits/IHittable.h"
#include "game/hits/StickBehaviour.h"
#include "game/session/PhysicsHelper.h"
#include "game/shooting/GunData.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(ProjectileBehaviour);

namespace {
constexpr size_t MAX_KEPT_SPLASH_TIMERS = 64;
constexpr float MIN_STEP_PATH = 1e-5f; // metres; a shorter step is no sweep
constexpr float TOUCH_SLACK = 1e-3f;   // metres; a contact this close at the step's start touched then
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
    stepStart = transform()->position();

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

void ProjectileBehaviour::FixedUpdate()
{
    stepStart = transform()->position();
}

void ProjectileBehaviour::OnTriggerEnter(Collider& other)
{
    // A flight already ended in this step's batch of contacts takes no further ones.
    if (!gameObject()->activeInHierarchy()) return;
    Vector3 touchPosition;
    Collider* nearest = NearestContact(other, touchPosition);
    if (!nearest) return;
    transform()->SetPosition(touchPosition);
    EndOn(*nearest);
}

bool ProjectileBehaviour::PassesThrough(const Collider& other) const
{
    // The foam a hit leaves round a limb is no shield: the next shot at that limb reaches it.
    if (other.gameObject()->GetComponent<StickBehaviour>()) return true;
    int layer = other.gameObject()->layer();
    // A trigger volume among the level's geometry (a shock wave sweeping by) is no surface to splash on.
    if (layer != PhysicsHelper::LAYER_INTERACTABLE && layer != PhysicsHelper::LAYER_ENEMY)
        return other.isTrigger();
    return isPlayerShooting && other.CompareTag(PhysicsHelper::TAG_PLAYER);
}

int ProjectileBehaviour::ContactLayerMask() const
{
    int own = gameObject()->layer();
    unsigned mask = 0;
    for (int layer = 0; layer < 32; ++layer)
        if (!Physics::GetIgnoreLayerCollision(own, layer)) mask |= 1u << layer;
    return static_cast<int>(mask);
}

Collider* ProjectileBehaviour::NearestContact(Collider& reported, Vector3& touchPosition) const
{
    Vector3 end = transform()->position();
    Vector3 path = end - stepStart;
    float length = path.magnitude();
    Rigidbody* ownBody = projectileRigidbody.Get();

    // The shot's own sphere, swept along the step from its centre at the start.
    const Collider* shape = nullptr;
    for (const Collider* c : gameObject()->GetComponents<Collider>())
        if (c->isTrigger() && c->enabled()) {
            shape = c;
            break;
        }
    Bounds box = shape ? shape->bounds() : Bounds(end, Vector3::zero());
    Vector3 centreOffset = box.center - end;
    // Bounds hold the box round the turned shape: taken as a sphere's radius they grow by up to three
    // quarters on a slanted shot (it is turned to face its flight), so the sweep could start inside a thin
    // spot just ahead, leave the spot out and end the shot on what stands behind it.
    float radius = std::min({box.extents.x, box.extents.y, box.extents.z});
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(shape)) {
        Vector3 scale = sphere->transform()->lossyScale();
        radius = sphere->radius() * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    }

    Collider* best = nullptr;
    float bestDistance = 0.0f;
    bool reportedSwept = false;
    float reportedDistance = length;
    if (length > MIN_STEP_PATH && radius > 0.0f) {
        Ray ray(stepStart + centreOffset, path);
        for (const RaycastHit& hit : Physics::SphereCastAll(ray, radius, length, ContactLayerMask(),
                                                            QueryTriggerInteraction::Collide)) {
            Collider* c = hit.collider.Get();
            if (!c || (ownBody && c->attachedRigidbody() == ownBody)) continue;
            if (c == &reported) {
                reportedSwept = true;
                reportedDistance = hit.distance;
            }
            if (!best && !PassesThrough(*c)) {
                best = c;
                bestDistance = hit.distance;
            }
        }
    }
    if (!PassesThrough(reported)) {
        // A contact the sweep did not list touched the shot already at the step's start (a collider that
        // appeared round it), or, at the sweep's precision, only at its end.
        if (!reportedSwept) {
            Vector3 startCentre = stepStart + centreOffset;
            bool touchedAtStart =
                (reported.ClosestPoint(startCentre) - startCentre).magnitude() <= radius + TOUCH_SLACK;
            reportedDistance = touchedAtStart ? 0.0f : length;
        }
        if (!best || reportedDistance < bestDistance) {
            best = &reported;
            bestDistance = reportedDistance;
        }
    }
    touchPosition = length > MIN_STEP_PATH ? stepStart + path * (bestDistance / length) : end;
    return best;
}

void ProjectileBehaviour::EndOn(Collider& other)
{
    int layer = other.gameObject()->layer();
    if (layer != PhysicsHelper::LAYER_INTERACTABLE && layer != PhysicsHelper::LAYER_ENEMY) {
        SpawnSplash();
        DisableProjectile();
        return;
    }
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
