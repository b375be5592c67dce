// The shot pipeline beside the raw engine calls it is made of, in one run:
//  - a tap to a launched projectile: ShootingController::OnTap (sphere cast, hand aim, gun hand-out of a
//    pooled projectile, placement, impulse, timed return, recoil tween) against Physics::SphereCast +
//    Pool::GetPooledObject + placement + AddForce by hand;
//  - a projectile's hit handling: ProjectileBehaviour::OnTriggerEnter on a hittable spot (hit hand-over,
//    splash hand-out with its timed return, the projectile back into its pool) against GetComponent of the
//    hittable + OnObjectHitted + Pool::GetPooledObject for the splash + deactivation by hand;
//  - the same hit after a step of 0.95 m (the fastest gun's), where the projectile first sweeps the step for
//    the nearest contact, against Physics::SphereCastAll + the same calls by hand.
// Both cases of a pair sink what they computed (the flight direction; the hits the owner counted) into a
// volatile, and the run checks that engine and baseline agree.
#include "core/audio/AudioController.h"
#include "core/pool/Pool.h"
#include "core/pool/PoolManager.h"
#include "core/tween/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/hits/HitPoint.h"
#include "game/level/BaseEnemy.h"
#include "game/session/GameController.h"
#include "game/session/PhysicsHelper.h"
#include "game/shooting/GunBehaviour.h"
#include "game/shooting/GunData.h"
#include "game/shooting/ProjectileBehaviour.h"
#include "game/shooting/ShootingController.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Engine;
using namespace Lumora;
using namespace Lumora::Sudsfire;

namespace {

// The engine case gets this value through bulletSpeed and the raw case passes it to AddForce, so
// both launch with the same setting.
constexpr float SPEED = 12.0f;     // launch impulse
// Compact compares its counter with this, so at most 64 iterations' worth of timers pile up before
// they are run out.
constexpr int COMPACT_EVERY = 64;  // iterations between the steps below
constexpr float LONG_STEP = 10.0f; // seconds: every pending timer (projectile, splash, recoil) runs out

volatile float directionSink;
volatile int hitSink;
// NAN means the case hasn't run. The benchmark library may call a case several times with growing
// iteration counts, so these hold the result of the last call.
float engineDirection = NAN, baselineDirection = NAN;
// A count of -1 means the case hasn't run. Hits and iterations are stored by the same call, and
// each call builds a new enemy, so the two numbers belong together.
int engineHits = -1, baselineHits = -1, engineIterations = 0, baselineIterations = 0;

// The owner behind the hittable spot. It only counts the hits passed on to it, which shows that a
// contact went through the whole hand-over.
class CountingEnemy : public BaseEnemy
{
public:
    int hits = 0;
    void Die() override { isDead = true; }
    void OnCombatStart() override {}
    void OnHitPointTriggered(Vector3, Vector3, const BulletData&) override { ++hits; }
};

/// The shooting scene: a camera looking at a wall 10 m ahead, a hittable spot, a gun definition with its
/// pools and a shooting controller holding its gun.
struct ShotScene
{
    // The database and the controller's gun work with a raw pointer to this data. The destructor
    // body resets the application before members are destroyed, so the scene goes first and the
    // data after it.
    std::unique_ptr<GunData> data = std::make_unique<GunData>();
    GunsDatabase database;
    ShootingController* controller = nullptr;
    Camera* camera = nullptr;
    Collider* spotCollider = nullptr;
    CountingEnemy* enemy = nullptr;
    int projectileLayer = -1;
    // AudioController gets the address of this member, so it must live as long as the scene does.
    AudioSettings audioSettings;

    // The order matters: settings and layers first, then the shared services, the templates, the
    // live objects and the controller's references. Only then does the frame step run Start, which
    // needs all of them.
    ShotScene()
    {
        Application::Reset();
        Application::headless = true;
        Screen::Override(1080, 1920);
        Physics::LoadSettings();
        PhysicsHelper::Init();
        projectileLayer = LayerMask::NameToLayer(ShootingController::PROJECTILE_LAYER_NAME);
        GameObject::Create("Tween")->AddComponent<Tween>();
        Tween::Init(300, 30, 0);
        GameObject::Create("Pool Manager")->AddComponent<PoolManager>();
        // Static, so it is built once and outlives each ShotScene; the settings hold only its
        // address.
        static AudioClip shot("bench shot", 48000, 1, std::vector<float>(4800, 0.1f));
        audioSettings.sounds.shoot = audioSettings.sounds.lose = &shot;
        GameObject* audio = GameObject::Create("Audio");
        audio->AddComponent<AudioController>()->Init(&audioSettings, audio);

        ShotScene& s = *this;
        Engine::Scene& templates = SceneManager::templateScene();
        GameObject* bullet = GameObject::CreateIn(templates, "Bench Bullet");
        bullet->SetLayer(projectileLayer);
        auto* sphere = bullet->AddComponent<SphereCollider>();
        sphere->SetRadius(0.1f);
        // As a trigger the bullet reports contacts through OnTriggerEnter, the call that
        // BM_ProjectileHit makes by hand.
        sphere->SetIsTrigger(true);
        auto* body = bullet->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        // The template rests as kinematic. A launch has to switch this off before a force can move
        // the body.
        body->SetIsKinematic(true);
        body->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
        bullet->AddComponent<ProjectileBehaviour>();
        GameObject* gun = GameObject::CreateIn(templates, "Bench Gun");
        gun->AddComponent<Rigidbody>();
        gun->AddComponent<BoxCollider>();
        auto* gunBehaviour = gun->AddComponent<GunBehaviour>();
        GameObject* muzzle = GameObject::CreateIn(templates, "Muzzle", gun->transform());
        muzzle->transform()->SetLocalPosition({0, 0, 0.3f});
        // The launch origin, 0.3 in front of the gun. The raw case reads the same point through
        // ShootPoint().
        gunBehaviour->shootPoint = muzzle->transform();
        s.data->gunTemplate = gun;
        s.data->bulletTemplate = bullet;
        s.data->bulletSplashTemplate = GameObject::CreateIn(templates, "Bench Splash");
        s.data->bulletSpeed = SPEED;
        s.database.guns = {s.data.get()};

        GameObject* wall = GameObject::Create("Wall");
        wall->SetLayer(PhysicsHelper::LAYER_ENVIRONMENT);
        wall->transform()->SetPosition({0, 0, 10});
        // The box is 0.5 deep and centred on z = 10, so the face towards the camera lies at 10 -
        // 0.25 = 9.75.
        wall->AddComponent<BoxCollider>()->SetSize({20, 20, 0.5f});

        GameObject* spot = GameObject::Create("Spot");
        spot->SetLayer(PhysicsHelper::LAYER_INTERACTABLE);
        // Far below the line of fire, so taps hit the wall and not the spot. The hit cases pass
        // its collider in directly, so the distance doesn't matter to them.
        spot->transform()->SetPosition({0, -30, 0});
        s.spotCollider = spot->AddComponent<BoxCollider>();
        s.enemy = GameObject::Create("Owner")->AddComponent<CountingEnemy>();
        // Ties the spot to the counting enemy; without it a contact would have no owner to count
        // it.
        spot->AddComponent<HitPoint>()->Init(s.enemy);

        GameObject* rig = GameObject::Create("Main Camera");
        rig->tag = "MainCamera";
        s.camera = rig->AddComponent<Camera>();
        GameObject* hand = GameObject::Create("Hand", rig->transform());
        GameObject* holder = GameObject::Create("Gun Holder", hand->transform());
        s.controller = rig->AddComponent<ShootingController>();
        s.controller->fpsCamera = s.camera;
        s.controller->handContainer = hand->transform();
        s.controller->gunHolderContainer = holder->transform();
        s.controller->gunsDatabase = &s.database;
        Application::Step(1.0f / 60.0f); // Start builds the gun; the physics world takes the wall in
        // The session state is static and isn't part of this object, so it is checked first and
        // started only when no game is active. The destructor ends it again.
        if (!GameController::IsGameActive()) GameController::OnTapToShoot();
        ShootingController::SetShootingState(true);
    }
    ~ShotScene()
    {
        // Shooting and the session are switched off while the scene objects still exist, and Reset
        // removes those objects afterwards. This leaves the static state ready for the next case.
        ShootingController::SetShootingState(false);
        if (GameController::IsGameActive()) GameController::LevelFailed();
        Application::Reset();
        Tween::Init(0, 0, 0);
    }

    /// What frames would do as time passes: timers run out and leave the tween list, sounds end.
    static void Compact(int i)
    {
        // Callers pass a counter that starts at 1, so the work is done at 64, 128 and so on, and
        // its cost is spread over 64 iterations.
        if (i % COMPACT_EVERY != 0) return;
        Tween::StepList(TweenType::Update, LONG_STEP, LONG_STEP, 1.0f);
        if (AudioController* audio = AudioController::instance())
            for (const auto& source : audio->audioSources())
                if (source) source->Stop();
    }
    /// The one projectile out of the pool, handed back (the next shot re-uses it).
    ProjectileBehaviour* TakeBack()
    {
        // The cases put each projectile back before the next shot, so the first active object is
        // the one just fired. If nothing was launched, the scan finds none and returns null.
        for (const auto& o : data->BulletsPool()->PooledObjects()) {
            if (!o->activeSelf()) continue;
            o->SetActive(false);
            return o->GetComponent<ProjectileBehaviour>();
        }
        return nullptr;
    }
};

void BM_TapToLaunchedProjectile(benchmark::State& state)
{
    ShotScene s;
    // The screen is 1080 x 1920 with its centre at (540, 960), so this tap is 20 and 30 pixels off
    // centre and the shot isn't aimed straight ahead. The raw case uses the same point.
    const Vector2 tap(560, 990);
    int i = 0;
    for (auto _ : state) {
        s.controller->OnTap(tap);
        ProjectileBehaviour* shot = s.TakeBack();
        // The direction is read after the projectile went back to the pool; deactivating the
        // object leaves the component in place.
        directionSink = shot ? shot->direction.z : NAN;
        ShotScene::Compact(++i);
    }
    engineDirection = directionSink;
    state.SetItemsProcessed(state.iterations());
}

void BM_TapToLaunchedProjectile_RawCalls(benchmark::State& state)
{
    ShotScene s;
    const Vector2 tap(560, 990);
    // Clears the projectile layer's bit so the cast can't stop at another bullet. If the layer
    // were 8, the bit removed would be 1 << 8 = 256.
    const int mask = Physics::DEFAULT_RAYCAST_LAYERS & ~(1 << s.projectileLayer);
    // The pool and the muzzle are looked up once, before the loop, so the raw case times only the
    // calls that make up a shot.
    Pool* pool = s.data->BulletsPool();
    Transform* muzzle = s.controller->gunBehaviour->ShootPoint();
    for (auto _ : state) {
        Ray ray = s.camera->ScreenPointToRay(Vector3(tap, 0));
        RaycastHit hit;
        if (!Physics::SphereCast(ray, ShootingController::CAST_RADIUS, hit, ShootingController::CAST_DISTANCE,
                                 mask))
            continue;
        Vector3 from = muzzle->position();
        // The cast starts at the camera but the bullet starts at the muzzle, so the direction is
        // taken from the muzzle to the hit point. Using the ray's own direction would miss the
        // tapped point by the offset between the two.
        Vector3 direction = (hit.point - from).normalized();
        GameObject* bullet = pool->GetPooledObject(true);
        bullet->transform()->SetPosition(from);
        bullet->transform()->SetRotation(Quaternion::LookRotation(direction));
        auto* body = bullet->GetComponent<Rigidbody>();
        // Must come before AddForce, since a kinematic body ignores forces. The velocity is then
        // cleared because a pooled body could carry speed over from its last shot, and the impulse
        // would add to it.
        body->SetIsKinematic(false);
        body->SetVelocity(Vector3::zero());
        body->AddForce(direction * SPEED, ForceMode::Impulse);
        // Returns the bullet at once, so the next iteration finds it free and the pool stays at
        // one bullet in use.
        bullet->SetActive(false);
        directionSink = direction.z;
    }
    baselineDirection = directionSink;
    state.SetItemsProcessed(state.iterations());
}

/// The shooting scene with one projectile out of the pool, the splash pool and the payload it carries.
struct HitScene : ShotScene
{
    GameObject* bullet = data->BulletsPool()->GetPooledObject(true);
    Rigidbody* body = bullet->GetComponent<Rigidbody>();
    Pool* splashes = data->BulletSplashPool();
    const BulletData payload{1, nullptr};

    /// The projectile launched along +Z, as the engine cases hand it its contacts.
    ProjectileBehaviour* Launched()
    {
        auto* projectile = bullet->GetComponent<ProjectileBehaviour>();
        projectile->Shoot(data.get(), payload, Vector3::forward(), 0.0f, true);
        return projectile;
    }
    /// The splash the engine handed out put away, and now and then the timers run out as frames would.
    void AfterEngineHit(int i)
    {
        splashes->PooledObjects()[0]->SetActive(false);
        Compact(i);
    }
    /// A contact with `other` handled by hand: the hittable's hand-over, a splash, the projectile put away.
    void HitByHand(GameObject* other)
    {
        if (other && other->layer() == PhysicsHelper::LAYER_INTERACTABLE) {
            IHittable* hittable = other->GetComponent<IHittable>();
            if (hittable && hittable->IsHittableObjectActive())
                hittable->OnObjectHitted(bullet->transform()->forward(), bullet->transform()->position(),
                                         payload);
        }
        GameObject* splash = splashes->GetPooledObject(true);
        splash->transform()->SetPosition(bullet->transform()->position() - Vector3::forward() * 2.0f);
        bullet->SetActive(false);
        body->SetIsKinematic(true);
        splash->SetActive(false);
    }
};

/// Sinks the hits the owner counted and keeps them with the iterations for the check after the run.
void KeepHits(benchmark::State& state, const HitScene& s, volatile int& sink, int& hits, int& iterations)
{
    sink = s.enemy->hits;
    hits = sink;
    iterations = static_cast<int>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}

void BM_ProjectileHit(benchmark::State& state)
{
    HitScene s;
    ProjectileBehaviour* projectile = s.Launched();
    int i = 0;
    for (auto _ : state) {
        s.bullet->SetActive(true);
        projectile->OnTriggerEnter(*s.spotCollider);
        s.AfterEngineHit(++i);
    }
    KeepHits(state, s, hitSink, engineHits, engineIterations);
}

void BM_ProjectileHit_RawCalls(benchmark::State& state)
{
    HitScene s;
    for (auto _ : state) {
        s.bullet->SetActive(true);
        s.HitByHand(s.spotCollider->gameObject());
    }
    KeepHits(state, s, hitSink, baselineHits, baselineIterations);
}

// The projectile is moved from 0.95 m in front of the spot to touching it, as a physics step would.
const Vector3 SWEEP_FROM{0, -30, -1.5f};
const Vector3 SWEEP_TO{0, -30, -0.6f + 0.05f};
volatile int sweptSink;
int engineSwept = -1, baselineSwept = -1, engineSweptIterations = 0, baselineSweptIterations = 0;

void BM_ProjectileHitAfterASweptStep(benchmark::State& state)
{
    HitScene s;
    ProjectileBehaviour* projectile = s.Launched();
    int i = 0;
    for (auto _ : state) {
        s.bullet->SetActive(true);
        s.bullet->transform()->SetPosition(SWEEP_FROM);
        projectile->FixedUpdate();
        s.bullet->transform()->SetPosition(SWEEP_TO);
        projectile->OnTriggerEnter(*s.spotCollider);
        s.AfterEngineHit(++i);
    }
    KeepHits(state, s, sweptSink, engineSwept, engineSweptIterations);
}

void BM_ProjectileHitAfterASweptStep_RawCalls(benchmark::State& state)
{
    HitScene s;
    const Vector3 path = SWEEP_TO - SWEEP_FROM;
    for (auto _ : state) {
        s.bullet->SetActive(true);
        s.bullet->transform()->SetPosition(SWEEP_FROM);
        s.bullet->transform()->SetPosition(SWEEP_TO);
        std::vector<RaycastHit> hits = Physics::SphereCastAll(Ray(SWEEP_FROM, path), 0.1f, path.magnitude(),
                                                              ~(1 << s.projectileLayer),
                                                              QueryTriggerInteraction::Collide);
        GameObject* other = nullptr;
        if (!hits.empty()) {
            // The hit is handed over where the sweep touched, as the engine does.
            other = hits.front().collider->gameObject();
            s.bullet->transform()->SetPosition(SWEEP_FROM + path.normalized() * hits.front().distance);
        }
        s.HitByHand(other);
    }
    KeepHits(state, s, sweptSink, baselineSwept, baselineSweptIterations);
}

} // namespace

BENCHMARK(BM_TapToLaunchedProjectile);
BENCHMARK(BM_TapToLaunchedProjectile_RawCalls);
BENCHMARK(BM_ProjectileHit);
BENCHMARK(BM_ProjectileHit_RawCalls);
BENCHMARK(BM_ProjectileHitAfterASweptStep);
BENCHMARK(BM_ProjectileHitAfterASweptStep_RawCalls);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Only pairs that both ran are compared.
    bool ok = true;
    if (!std::isnan(engineDirection) && !std::isnan(baselineDirection) &&
        std::fabs(engineDirection - baselineDirection) > 1e-5f) {
        std::fprintf(stderr, "shooting_bench: the tap flew along z %f, the raw calls along %f\n",
                     engineDirection, baselineDirection);
        ok = false;
    }
    if (engineHits >= 0 && engineHits != engineIterations) {
        std::fprintf(stderr, "shooting_bench: %d hits handled for %d contacts\n", engineHits,
                     engineIterations);
        ok = false;
    }
    if (baselineHits >= 0 && baselineHits != baselineIterations) {
        std::fprintf(stderr, "shooting_bench: raw calls handed %d hits for %d contacts\n", baselineHits,
                     baselineIterations);
        ok = false;
    }
    if (engineSwept >= 0 && engineSwept != engineSweptIterations) {
        std::fprintf(stderr, "shooting_bench: %d hits handled for %d swept steps\n", engineSwept,
                     engineSweptIterations);
        ok = false;
    }
    if (baselineSwept >= 0 && baselineSwept != baselineSweptIterations) {
        std::fprintf(stderr, "shooting_bench: raw calls handed %d hits for %d swept steps\n", baselineSwept,
                     baselineSweptIterations);
        ok = false;
    }
    return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
