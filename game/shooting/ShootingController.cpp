#include "game/shooting/ShootingController.h"

#include "game/enemies/BodyHitPoint.h"
#include "game/enemies/CharacterEnemy.h"

#include "core/tween/TransformTweens.h"
#include "engine/base/Log.h"
#include "engine/base/Mathf.h"
#include "engine/content/Assets.h"
#include "engine/content/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EventSystem.h"
#include "game/hits/StickBehaviour.h"
#include "game/session/PhysicsHelper.h"
#include "game/shooting/GunBehaviour.h"
#include "game/shooting/GunData.h"
#include "game/shooting/GunSkinBehavior.h"
#include "store/StoreController.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(ShootingController);

void ShootingController::Fields(FieldVisitor& v)
{
    v("fpsCamera", fpsCamera);
    v("gunHolderContainer", gunHolderContainer);
    v("handContainer", handContainer);
    v("gunsDatabase", gunsDatabase, {.help = "the guns; the first one is held until the store chooses"});
}

void ShootingController::Awake()
{
    shootingController = this;
    PhysicsHelper::Init();
}

void ShootingController::OnDestroy()
{
    // Clears the link only if it still points here, so destroying an old controller does not
    // unhook a newer one that has already run Awake.
    if (shootingController.raw() == this) shootingController.Reset();
}

void ShootingController::Start()
{
    // The store's class-wide selection belongs to the scene whose store built it. The player may start
    // before the session initialises the store: then the first gun is held until the store's selection is
    // known, so a saved gun is in the hand from the first scene of a run on.
    Store::ProductData* product =
        Store::StoreController::IsInitialised()
            ? Store::StoreController::GetSelectedProductData(Store::TabType::GunSkin)
            : nullptr;
    if (product && product->Template()) {
        InitGun(*product);
    } else {
        if (!gunsDatabase) gunsDatabase = Assets::Get<GunsDatabase>(GunsDatabase::ASSET_NAME);
        GunData* gun = gunsDatabase ? gunsDatabase->DefaultGun() : nullptr;
        if (gun)
            InitGun(gun);
        else
            Log::Error("[ShootingController]: no gun to hold: no store selection and no guns database");
    }
    Ref<ShootingController> self(this);
    if (Store::StoreController::instance && !Store::StoreController::IsInitialised()) {
        storeInitialisedToken = Store::StoreController::OnInitialised.Add([self] {
            ShootingController* controller = self.Get();
            if (!controller) return;
            Store::StoreController::OnInitialised.Remove(controller->storeInitialisedToken);
            controller->storeInitialisedToken = 0;
            Store::ProductData* selected =
                Store::StoreController::GetSelectedProductData(Store::TabType::GunSkin);
            if (controller->IsListeningToStore() && selected && selected->Template())
                controller->InitGun(*selected);
        });
    }
    productSelectedToken = Store::StoreController::OnProductSelected.Add(
        [self](Store::TabType tab, Store::ProductData& product) {
            if (ShootingController* controller = self.Get()) controller->OnProductSelected(tab, product);
        });
}

void ShootingController::OnDisable()
{
    StopListeningToStore();
}

void ShootingController::StopListeningToStore()
{
    if (storeInitialisedToken != 0) Store::StoreController::OnInitialised.Remove(storeInitialisedToken);
    storeInitialisedToken = 0;
    if (productSelectedToken == 0) return;
    Store::StoreController::OnProductSelected.Remove(productSelectedToken);
    productSelectedToken = 0;
}

void ShootingController::InitGun(Store::ProductData& gunProduct)
{
    InitGunFromSkin(gunProduct.Template());
}

void ShootingController::OnProductSelected(Store::TabType tab, Store::ProductData&)
{
    if (tab != Store::TabType::GunSkin) return;
    // Asks the store for the current selection instead of using the product passed with the event.
    if (Store::ProductData* selected =
            Store::StoreController::GetSelectedProductData(Store::TabType::GunSkin))
        InitGun(*selected);
}

void ShootingController::SetShootingState(bool state)
{
    // Only a change from off to on records the frame; repeating true does not move it. Switched on
    // in frame 120, a press in frame 120 is ignored and one in frame 121 fires, so the tap that
    // starts the stage is not also a shot.
    if (state && !isShootingActive) shootingSwitchedOnFrame = Time::frameCount;
    isShootingActive = state;
    // From the first stage on, store selections wait for the next scene.
    if (state)
        if (ShootingController* controller = shootingController.Get()) controller->StopListeningToStore();
}

void ShootingController::ResetGunRotation()
{
    // Aims at the controller's own rotation, forgetting the last tap. The hand itself turns in
    // LateUpdate, and so only while shooting is active.
    if (ShootingController* controller = shootingController.Get())
        controller->targetHandRotation = controller->transform()->rotation();
}

void ShootingController::Update()
{
    if (!isShootingActive || !Input::GetPointerDown()) return;
    if (Time::frameCount == shootingSwitchedOnFrame) return;
    if (EventSystem::IsPointerDownTakenByUI()) return;
    // The UI may have switched shooting on (or off) just now, while it handled this press.
    if (!isShootingActive || Time::frameCount == shootingSwitchedOnFrame) return;
    // The bars beside a view narrowed to the game's aspect show nothing to shoot at.
    const Vector2 tap = Input::pointerPosition();
    const Rect screen(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    if (fpsCamera && screen.Contains(tap) && !fpsCamera->pixelRect().Contains(tap)) return;
    OnTap(tap);
}

void ShootingController::LateUpdate()
{
    if (!isShootingActive) return;
    // Written again each frame after the Update calls, so a rotation given to the hand there does
    // not last.
    if (Transform* hand = handContainer.Get()) hand->SetRotation(targetHandRotation);
}

int ShootingController::CastLayerMask()
{
    static int projectileLayer = -1;
    // Only a successful lookup is cached; while the layer is undefined, each tap searches and logs
    // again.
    if (projectileLayer < 0) {
        projectileLayer = LayerMask::NameToLayer(PROJECTILE_LAYER_NAME);
        if (projectileLayer < 0) {
            Log::Error(std::string("[ShootingController]: the physics layer '") + PROJECTILE_LAYER_NAME +
                       "' is not defined: taps can meet projectiles in flight");
            return Physics::DEFAULT_RAYCAST_LAYERS;
        }
    }
    // Clears one bit of the default mask: for layer 8, 1 << 8 is 256, and the mask keeps every bit
    // but that one. Without this a tap could land on a projectile in flight and aim at it.
    return Physics::DEFAULT_RAYCAST_LAYERS & ~(1 << projectileLayer);
}

namespace {

constexpr float MM_PER_INCH = 25.4f;
constexpr float DEFAULT_DPI = 160.0f;      // when the platform reports no density
constexpr int MAX_LOOKED_THROUGH = 6;      // colliders a tap ray passes before it gives up (the player's own)
constexpr float LOOK_THROUGH_STEP = 0.01f; // metres past what was looked through
constexpr int REACH_RINGS = 6;             // rings of sample rays between the tap and the finger's reach
constexpr float DEFAULT_SHOT_RADIUS = 0.1f; // metres, when the projectile's own sphere is not known
constexpr float AIM_INSET = 0.02f;          // metres into the enemy's body from the surface point aimed at
// Metres added round the shot when its flight is checked: a shot that only just clears something on the way
// may still end on it.
constexpr float FLIGHT_SLACK = 0.1f;

/// What a player's shot and a tap ray look through: sticky foam and the player's own body and gun.
bool LookedThrough(const Collider& c)
{
    const GameObject* o = c.gameObject();
    if (o->GetComponent<StickBehaviour>()) return true;
    return o->CompareTag(PhysicsHelper::TAG_PLAYER) || o->CompareTag(PhysicsHelper::TAG_GUN);
}

/// The first collider a thin ray meets that it does not look through.
bool FirstMet(const Ray& ray, float distance, int layerMask, RaycastHit& hit)
{
    Vector3 origin = ray.origin;
    float travelled = 0.0f;
    for (int i = 0; i <= MAX_LOOKED_THROUGH; ++i) {
        if (!Physics::Raycast(Ray(origin, ray.direction), hit, distance - travelled, layerMask)) return false;
        if (hit.collider && !LookedThrough(*hit.collider)) {
            hit.distance += travelled;
            return true;
        }
        float step = hit.distance + LOOK_THROUGH_STEP;
        origin = origin + ray.direction * step;
        travelled += step;
        if (travelled >= distance) return false;
    }
    return false;
}

/// The living character enemy a collider is a body part of.
CharacterEnemy* LivingEnemyOf(const Collider* c)
{
    if (!c || c->gameObject()->layer() != PhysicsHelper::LAYER_ENEMY) return nullptr;
    const BodyHitPoint* part = c->GetComponent<BodyHitPoint>();
    CharacterEnemy* enemy = part ? part->CharacterEnemy() : nullptr;
    return enemy && !enemy->IsDead() ? enemy : nullptr;
}

/// Layers a projectile on the projectile layer meets.
int ShotLayerMask()
{
    int own = LayerMask::NameToLayer(ShootingController::PROJECTILE_LAYER_NAME);
    if (own < 0) return Physics::DEFAULT_RAYCAST_LAYERS;
    unsigned mask = 0;
    for (int layer = 0; layer < 32; ++layer)
        if (!Physics::GetIgnoreLayerCollision(own, layer)) mask |= 1u << layer;
    return static_cast<int>(mask);
}

/// The radius of the gun's projectile: its trigger sphere at the template's scale.
float ShotRadius(const GunBehaviour& gun)
{
    const GameObject* bullet = gun.data ? gun.data->BulletTemplate() : nullptr;
    if (!bullet) return DEFAULT_SHOT_RADIUS;
    for (const SphereCollider* sphere : bullet->GetComponents<SphereCollider>()) {
        if (!sphere->isTrigger()) continue;
        Vector3 scale = bullet->transform()->lossyScale();
        return sphere->radius() * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    }
    return DEFAULT_SHOT_RADIUS;
}

/// A point of an enemy the camera sees, with how far (pixels) from the tap it shows.
struct Sighting
{
    Vector3 point;
    Ref<Collider> collider;
    Ref<CharacterEnemy> enemy;
    float screenDistance = 0.0f;
};

} // namespace

float ShootingController::FingerReachPixels()
{
    float dpi = Screen::dpi() > 0.0f ? Screen::dpi() : DEFAULT_DPI;
    float reach = FINGER_REACH_MM / MM_PER_INCH * dpi;
    float shorter = static_cast<float>(std::min(Screen::width(), Screen::height()));
    return shorter > 0.0f ? std::min(reach, shorter * FINGER_REACH_MAX_SHARE) : reach;
}

namespace {

/// Sample pixels round a tapped point: rings spaced `spacing` apart out to `rings` of them, each ring's
/// samples about `spacing` apart along it, nearest ring first.
template <class Visit> void ForEachRingPixel(Vector2 centre, float spacing, int rings, Visit&& visit)
{
    for (int ring = 1; ring <= rings; ++ring) {
        float radius = spacing * static_cast<float>(ring);
        int count = static_cast<int>(std::ceil(2.0f * Mathf::PI * static_cast<float>(ring)));
        // Every other ring turned by half a step, so the samples do not line up along spokes.
        float turn = 0.5f * static_cast<float>(ring % 2);
        for (int k = 0; k < count; ++k) {
            float angle = 2.0f * Mathf::PI * (static_cast<float>(k) + turn) / static_cast<float>(count);
            if (!visit(centre + Vector2(std::cos(angle), std::sin(angle)) * radius, radius, ring)) return;
        }
    }
}

bool SameThing(const Collider* a, const Collider* b)
{
    if (!a || !b) return false;
    if (a == b || a->gameObject() == b->gameObject()) return true;
    return a->attachedRigidbody() && a->attachedRigidbody() == b->attachedRigidbody();
}

} // namespace

ShootingController::TapAim ShootingController::AimTap(Vector2 screenPoint) const
{
    const Camera* camera = fpsCamera.Get();
    if (!camera) return {};
    const GunBehaviour* gun = gunBehaviour.Get();
    if (!gun) return AimTapThrough(*camera, screenPoint, nullptr);
    Muzzle muzzle;
    GunMuzzle(muzzle);
    return AimTapThrough(*camera, screenPoint, &muzzle);
}

bool ShootingController::GunMuzzle(Muzzle& out) const
{
    const GunBehaviour* gun = gunBehaviour.Get();
    if (!gun) return false;
    const Transform* muzzleTransform = gun->ShootPoint() ? gun->ShootPoint() : gun->transform();
    out = Muzzle{muzzleTransform->position(), ShotRadius(*gun), gun->ObjectRigidbody()};
    return true;
}

Collider* ShootingController::FirstInFlight(const Muzzle& muzzle, Vector3 point)
{
    Vector3 flight = point - muzzle.position;
    float length = flight.magnitude();
    if (length < 1e-4f) return nullptr;
    const Ray ray(muzzle.position, flight / length);
    // The first collider a sphere of `radius` swept along the flight meets, and how far along.
    auto firstSwept = [&](float radius, float& distance) -> Collider* {
        for (const RaycastHit& hit :
             Physics::SphereCastAll(ray, radius, length + muzzle.shotRadius, ShotLayerMask(),
                                    QueryTriggerInteraction::Collide)) {
            Collider* c = hit.collider.Get();
            if (!c || LookedThrough(*c) || (muzzle.gunBody && c->attachedRigidbody() == muzzle.gunBody))
                continue;
            distance = hit.distance;
            return c;
        }
        return nullptr;
    };
    float wideDistance = 0.0f, shotDistance = 0.0f;
    Collider* wide = firstSwept(muzzle.shotRadius + FLIGHT_SLACK, wideDistance);
    // The widened sphere already overlaps what lies within the slack of the muzzle (a prop just in front
    // of the gun), and a sweep leaves out what it starts in; the shot's own sphere starts clear of it and
    // ends on it.
    Collider* shot = firstSwept(muzzle.shotRadius, shotDistance);
    return shot && (!wide || shotDistance < wideDistance) ? shot : wide;
}

bool ShootingController::SightThrough(const Camera& camera, Vector2 pixel, RaycastHit& hit)
{
    return FirstMet(camera.ScreenPointToRay(Vector3(pixel, 0.0f)), CAST_DISTANCE, CastLayerMask(), hit);
}

ShootingController::TapAim ShootingController::AimTapThrough(const Camera& cameraRef, Vector2 screenPoint,
                                                             const Muzzle* shotMuzzle)
{
    TapAim aim;
    const Camera* camera = &cameraRef;
    const int mask = CastLayerMask();
    Ray ray = camera->ScreenPointToRay(Vector3(screenPoint, 0.0f));
    aim.point = ray.origin + ray.direction * CAST_DISTANCE;

    auto sight = [&](Vector2 pixel, RaycastHit& hit) {
        return FirstMet(camera->ScreenPointToRay(Vector3(pixel, 0.0f)), CAST_DISTANCE, mask, hit);
    };
    const float spacing = FingerReachPixels() / REACH_RINGS;

    // The first thing a shot from the muzzle at `point` meets (none: nothing before the point).
    const bool gun = shotMuzzle != nullptr;
    const float shotRadius = gun ? shotMuzzle->shotRadius : DEFAULT_SHOT_RADIUS;
    auto firstInFlight = [&](Vector3 point) { return FirstInFlight(*shotMuzzle, point); };

    RaycastHit under;
    const bool metUnder = sight(screenPoint, under);
    std::vector<Sighting> sightings;
    if (CharacterEnemy* enemy = metUnder ? LivingEnemyOf(under.collider.Get()) : nullptr)
        sightings.push_back({under.point, under.collider, enemy, 0.0f});
    // The nearest ring that shows a living enemy holds the target.
    int enemyRing = 0;
    if (sightings.empty())
        ForEachRingPixel(screenPoint, spacing, REACH_RINGS, [&](Vector2 pixel, float radius, int ring) {
            if (enemyRing && ring > enemyRing) return false;
            RaycastHit hit;
            if (CharacterEnemy* enemy = sight(pixel, hit) ? LivingEnemyOf(hit.collider.Get()) : nullptr) {
                sightings.push_back({hit.point, hit.collider, enemy, radius});
                enemyRing = ring;
            }
            return true;
        });

    if (sightings.empty()) {
        if (!metUnder) return aim;
        aim.point = under.point;
        aim.collider = under.collider;
        if (!gun || SameThing(firstInFlight(under.point), under.collider.Get())) return aim;
        // Something in front of the muzzle cuts the flight off (the gun sits lower and to the side of the
        // eye): a point of the same thing close to the tap that the shot can reach.
        ForEachRingPixel(screenPoint, spacing, REACH_RINGS / 2, [&](Vector2 pixel, float, int) {
            RaycastHit hit;
            if (!sight(pixel, hit) || !SameThing(hit.collider.Get(), under.collider.Get())) return true;
            if (!SameThing(firstInFlight(hit.point), under.collider.Get())) return true;
            aim.point = hit.point;
            return false;
        });
        return aim;
    }

    CharacterEnemy* enemy = sightings.front().enemy.Get();
    aim.enemy = enemy;
    aim.assisted = sightings.front().screenDistance > 0.0f;
    aim.point = sightings.front().point;
    aim.collider = sightings.front().collider;
    if (!gun) return aim;

    // Whether the shot meets the enemy first; `mustMeet`: and does not pass it by.
    auto reaches = [&](Vector3 point, bool mustMeet = false) {
        Collider* first = firstInFlight(point);
        return first ? LivingEnemyOf(first) == enemy : !mustMeet;
    };
    // A point a little inside the body, so that a shot at a surface point seen at a slant still meets it.
    auto inset = [&](const Sighting& s) {
        const Collider* c = s.collider.Get();
        if (!c) return s.point;
        Vector3 toCentre = c->bounds().center - s.point;
        float length = toCentre.magnitude();
        return length > AIM_INSET ? s.point + toCentre / length * AIM_INSET : s.point;
    };
    if (reaches(inset(sightings.front()))) {
        aim.point = inset(sightings.front());
        return aim;
    }

    // Cut off: other points of that enemy the camera sees, nearest the tap first: the rest of the rings,
    // then the middle of every body part.
    std::vector<Sighting> others;
    ForEachRingPixel(screenPoint, spacing, REACH_RINGS, [&](Vector2 pixel, float radius, int) {
        RaycastHit hit;
        if (sight(pixel, hit) && LivingEnemyOf(hit.collider.Get()) == enemy)
            others.push_back({hit.point, hit.collider, enemy, radius});
        return true;
    });
    for (const Ref<BodyHitPoint>& part : enemy->BodyParts()) {
        const Collider* c = part ? part->ObjectCollider() : nullptr;
        if (!c || !c->enabled()) continue;
        Vector3 screen = camera->WorldToScreenPoint(c->bounds().center);
        if (screen.z <= camera->nearClipPlane) continue;
        Vector2 pixel(screen.x, screen.y);
        RaycastHit hit;
        if (sight(pixel, hit) && LivingEnemyOf(hit.collider.Get()) == enemy)
            others.push_back({hit.point, hit.collider, enemy, (pixel - screenPoint).magnitude()});
    }
    std::stable_sort(others.begin(), others.end(), [](const Sighting& a, const Sighting& b) {
        return a.screenDistance < b.screenDistance;
    });
    // A body lying low is reached by passing over the floor: the same points, raised by up to the shot's
    // radius, a shot at which still grazes the body.
    for (float lift : {0.0f, 0.5f, 1.0f})
        for (const Sighting& s : others) {
            Vector3 point = inset(s) + Vector3::up() * (shotRadius * lift);
            if (!reaches(point, lift > 0.0f)) continue;
            aim.point = point;
            aim.collider = s.collider;
            return aim;
        }
    return aim;
}

void ShootingController::OnTap(Vector2 screenPoint)
{
    Camera* camera = fpsCamera.Get();
    if (!camera) return;
    TapAim aim = AimTap(screenPoint);
    Collider* met = aim.collider.Get();
    if (CharacterEnemy* enemy = aim.enemy.Get()) {
        enemy->OnEnemyClicked();
    } else if (met && met->CompareTag(PhysicsHelper::TAG_ENEMY) &&
               met->gameObject()->layer() == PhysicsHelper::LAYER_ENEMY) {
        // A dead enemy's part still takes the click.
        if (BodyHitPoint* part = met->GetComponent<BodyHitPoint>())
            if (CharacterEnemy* owner = part->CharacterEnemy()) owner->OnEnemyClicked();
    }

    Vector3 target = aim.point;
    Camera* mainCamera = Camera::main();
    Vector3 eye = (mainCamera ? mainCamera : camera)->transform()->position();
    if ((target - eye).sqrMagnitude() > 0.0f)
        targetHandRotation = Quaternion::LookRotation(target - eye, Vector3::up());

    if (GunBehaviour* gun = gunBehaviour.Get()) {
        Transform* muzzle = gun->ShootPoint() ? gun->ShootPoint() : gun->transform();
        gun->Shoot(target - muzzle->position(), true);
    }
    StartRecoil();
}

void ShootingController::StartRecoil()
{
    // The same field holds both the kick and the return, so a quick second tap stops whichever is
    // running before a new one moves the hand along the same axis.
    if (gunMovementTweenCase && !gunMovementTweenCase->isCompleted) gunMovementTweenCase->Kill();
    Transform* hand = handContainer.Get();
    if (!hand) return;
    Ref<ShootingController> self(this);
    gunMovementTweenCase = DOLocalMoveZ(hand, RECOIL_Z, RECOIL_TIME)->OnComplete([self] {
        ShootingController* controller = self.Get();
        // The controller or the hand may have been destroyed while the kick was playing.
        if (!controller || !controller->handContainer) return;
        controller->gunMovementTweenCase = DOLocalMoveZ(controller->handContainer.Get(), REST_Z, RETURN_TIME);
    });
}

void ShootingController::DestroyGun()
{
    if (gunBehaviour) Object::Destroy(gunBehaviour->gameObject());
    gunBehaviour.Reset();
    // The skin copy only served to build that gun.
    if (gunSkinCopy) Object::Destroy(gunSkinCopy.Get());
    gunSkinCopy.Reset();
}

void ShootingController::InitGun(GunData* data)
{
    // The old gun goes before the new definition is checked, so a failure leaves the player
    // without a gun; taps then still turn and kick the hand but fire nothing.
    DestroyGun();
    if (!data) {
        Log::Error("[ShootingController]: InitGun needs a gun definition");
        return;
    }
    // Links the pools for this scene; without them the gun's Shoot refuses to fire.
    data->Init();
    BuildGun(data);
}

void ShootingController::InitGunFromSkin(GameObject* gunSkinTemplate)
{
    DestroyGun();
    if (!gunSkinTemplate) {
        Log::Error("[ShootingController]: InitGunFromSkin needs a gun-skin template");
        return;
    }
    GameObject* copy = Object::Instantiate(gunSkinTemplate);
    // Stored before the component check, so that even a copy without a skin is removed by the next
    // DestroyGun.
    gunSkinCopy = copy;
    GunSkinBehavior* skin = copy->GetComponent<GunSkinBehavior>();
    if (!skin) {
        Log::Error("[ShootingController]: the gun-skin template '" + gunSkinTemplate->name +
                   "' has no GunSkinBehavior on its root");
        return;
    }
    // Must run before the gun template is read: a random skin swaps the template of its definition
    // inside Init.
    skin->Init();
    BuildGun(skin->GunData());
}

void ShootingController::BuildGun(GunData* data)
{
    GameObject* gunTemplate = data ? data->GetGunTemplate() : nullptr;
    if (!gunTemplate) {
        Log::Error("[ShootingController]: the gun definition has no gun template");
        return;
    }
    GameObject* gunObject = Object::Instantiate(gunTemplate);
    GunBehaviour* gun = gunObject->GetComponent<GunBehaviour>();
    if (!gun) {
        Log::Error("[ShootingController]: the gun template '" + gunTemplate->name + "' has no GunBehaviour");
        Object::Destroy(gunObject);
        return;
    }
    // Set only once the component is known to exist; on the failures above it stays empty after
    // DestroyGun.
    gunBehaviour = gun;
    Transform* t = gunObject->transform();
    if (!gunHolderContainer)
        Log::Error("[ShootingController]: no gun holder is set; the gun is held by the controller's object");
    // Parents without keeping the world pose; the local pose is then reset so the gun sits exactly
    // at its holder whatever offset or scale the template had.
    t->SetParent(gunHolderContainer ? gunHolderContainer.Get() : transform(), false);
    t->SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
    t->SetLocalScale(Vector3::one());
    gun->Init(data, PhysicsHelper::LAYER_INTERACTABLE);
}

} // namespace Lumora::Sudsfire
