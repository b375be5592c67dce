#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"

namespace Engine {
class AudioClip;
class Collider;
class ParticleSystem;
class Rigidbody;
class Transform;
} // namespace Engine

namespace Lumora::Sudsfire {

struct GunData;

/// A gun object in the scene (the player's or an enemy's). It fires one projectile per call, straight along
/// the given direction, from its muzzle: no cooldown, ammunition or spread. It is either held (physics off)
/// or dropped (physics on).
class GunBehaviour : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::Transform> shootPoint;               // the muzzle; set in the template
    Engine::Ref<Engine::ParticleSystem> shootParticleSystem; // the muzzle flash; set in the template
    /// This gun's own shot sound; none plays the game's common "shoot" clip.
    const Engine::AudioClip* shootSound = nullptr;
    Engine::Ref<Engine::Rigidbody> objectRigidbody; // found on the gun object
    Engine::Ref<Engine::Collider> objectCollider;   // found on the gun object
    GunData* data = nullptr;                        // the definition it fires with; set by Init

    Engine::Transform* ShootPoint() const { return shootPoint.Get(); }
    Engine::Rigidbody* ObjectRigidbody() const { return objectRigidbody.Get(); }
    Engine::Collider* ObjectCollider() const { return objectCollider.Get(); }

    void Fields(Engine::FieldVisitor& v) override;
    void Awake() override;

    /// Binds the definition, switches the gun's physics off and puts the gun object and its direct
    /// children (not theirs) on `layer`.
    void Init(GunData* gunData, int layer);
    /// True: the body is simulated and the collider on (the gun falls); false: kinematic, collider off.
    void SetPhysicsState(bool state);
    /// Fires one projectile from the muzzle along `direction` (any length). Ignored while no level is being
    /// played: no projectile, flash or sound.
    void Shoot(Engine::Vector3 direction, bool isPlayerShooting);

private:
    void FindPhysics();
};

} // namespace Lumora::Sudsfire
