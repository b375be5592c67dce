#pragma once

#include "core/tween/TweenCase.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "game/shooting/BulletData.h"

namespace Engine {
class Rigidbody;
}

namespace Lumora::Sudsfire {

struct GunData;

/// A pooled projectile: a rigid body with a trigger collider that physics moves after one launch impulse.
/// Its first relevant contact ends the flight: the hit goes to the hittable it touched, a splash is left
/// two units back along the flight path, and the projectile deactivates (back into its pool). One that
/// touches nothing goes back after LIFETIME seconds, without a splash.
///
/// Relevant contacts: any object that is not on the Interactable or Enemy layer (walls, floor) ends the
/// flight with a splash and no hit; on those two layers the player's own shots pass through colliders
/// tagged "Player", and everything else ends the flight, handing the hit over only to a hittable that
/// reports itself active.
///
/// Pooled (inactive, kinematic) -> launched (simulated, timed disable pending) -> ended -> pooled.
class ProjectileBehaviour : public Engine::Behaviour
{
public:
    static constexpr float LIFETIME = 5.0f;           // seconds of scaled time before an unended shot returns
    static constexpr float SPLASH_LIFETIME = 3.0f;    // seconds a splash stays before going back
    static constexpr float SPLASH_BACK_OFFSET = 2.0f; // units back along the flight path

    BulletData bulletData;
    Engine::Vector3 direction; // unit flight direction given at launch
    Engine::Ref<Engine::Rigidbody> projectileRigidbody;
    GunData* gun = nullptr; // the definition that fired it; supplies the splash pool
    TweenCaseRef<> disableTweenCase;
    bool isPlayerShooting = false;

    void Awake() override;
    void OnTriggerEnter(Engine::Collider& other) override;

    /// Launches the projectile (already taken from its pool, placed at the muzzle and active): an impulse of
    /// direction x speed (newton seconds) on a body at rest, and the timed return.
    void Shoot(GunData* gunData, BulletData data, Engine::Vector3 flightDirection, float speed,
               bool playerShooting);

private:
    void SpawnSplash();
    void DisableProjectile();
};

} // namespace Lumora::Sudsfire
