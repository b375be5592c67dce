#pragma once

#include "core/tween/TweenCase.h"
#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "game/shooting/BulletData.h"

namespace Engine {
class Collider;
class Rigidbody;
} // namespace Engine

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
/// reports itself active. Every shot passes through the sticky foam on enemies (StickBehaviour objects),
/// so a foamed limb can still be hit.
///
/// A fast shot crosses several colliders in one physics step, and their contacts arrive in no useful
/// order. The flight ends on the relevant one nearest along the step's path from where the shot was when
/// the step began (a sweep of its sphere along that path), and the shot is put back where it touched it,
/// so the hit position and the splash are in front of what it hit and not behind it.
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
    void FixedUpdate() override;
    void OnTriggerEnter(Engine::Collider& other) override;

    /// Launches the projectile (already taken from its pool, placed at the muzzle and active): an impulse of
    /// direction x speed (newton seconds) on a body at rest, and the timed return.
    void Shoot(GunData* gunData, BulletData data, Engine::Vector3 flightDirection, float speed,
               bool playerShooting);

private:
    /// Of the contacts of this step, the relevant one nearest along the path (`reported` among them),
    /// and where the shot's centre was when it touched it; none when every contact is passed through.
    Engine::Collider* NearestContact(Engine::Collider& reported, Engine::Vector3& touchPosition) const;
    /// A contact the shot flies on through: sticky foam, and the player's own colliders for the player's
    /// shots.
    bool PassesThrough(const Engine::Collider& other) const;
    /// Layers that meet the projectile's own layer.
    int ContactLayerMask() const;
    void EndOn(Engine::Collider& other);
    void SpawnSplash();
    void DisableProjectile();

    Engine::Vector3 stepStart; // where the shot was when this physics step began
};

} // namespace Lumora::Sudsfire
