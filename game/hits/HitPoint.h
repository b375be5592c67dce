#pragma once

#include "engine/scene/Component.h"
#include "game/hits/IHittable.h"

namespace Engine {
class Collider;
class ParticleSystem;
} // namespace Engine

namespace Lumora::Sudsfire {

class BaseEnemy;
class FoamBehaviour;

/// A hittable spot that belongs to an enemy or obstacle and carries foam. It reports every hit to its
/// owner (set by Init; a spot without an owner swallows hits). Foaming it again grows the blob already on
/// it instead of adding one.
class HitPoint : public Engine::Behaviour, public IHittable
{
public:
    static constexpr float FOAM_MIN_SIZE = 1.3f;
    static constexpr float FOAM_MAX_SIZE = 1.5f;
    static constexpr float FOAM_RESIZE = 1.2f; // growth of the blob on every further foaming

    Engine::Ref<Engine::Transform> foamSpawnTransform; // where foam goes and what it is parented to
    Engine::Ref<Engine::Rigidbody> objectRigidbody;    // on the same object; found by Init
    Engine::Ref<Engine::Collider> objectCollider;      // on the same object; found by Init
    bool isHittableObjectActive = true;
    Engine::Ref<BaseEnemy> enemy;                       // the owner told of hits; set by Init
    Engine::Ref<Sudsfire::FoamBehaviour> foamBehaviour; // the blob on this spot, if any

    Engine::Transform* FoamSpawnTransform() const { return foamSpawnTransform.Get(); }
    Engine::Collider* ObjectCollider() const { return objectCollider.Get(); }
    BaseEnemy* Enemy() const { return enemy.Get(); }
    Sudsfire::FoamBehaviour* FoamBehaviour() const { return foamBehaviour.Get(); }

    void Fields(Engine::FieldVisitor& v) override;

    /// Called by the owner when it is set up: keeps it and finds the body and collider on this object.
    virtual void Init(BaseEnemy* owner);
    /// Reports the hit to the owner, if any.
    void OnObjectHitted(Engine::Vector3 direction, Engine::Vector3 hitPosition,
                        const BulletData& bulletData) override;
    /// Foams this spot: a new blob (FOAM_MIN_SIZE..FOAM_MAX_SIZE) at foamSpawnTransform, parented to it, or
    /// the blob already there grown by FOAM_RESIZE.
    virtual void SpawnFoam();

    Engine::GameObject* HittableGameObject() const override { return gameObject(); }
    Engine::Transform* HittableTransform() const override { return transform(); }
    Engine::Rigidbody* ObjectRigidbody() const override { return objectRigidbody.Get(); }
    bool IsHittableObjectActive() const override { return isHittableObjectActive; }
};

/// A spot that spouts a fluid stream until it is hit once: the hit plugs it with foam, the stream shrinks
/// to STREAM_END_SCALE over STREAM_FADE_TIME and stops, and the owner is told. Later projectiles still end
/// on it but hand it nothing.
class FluidHitPoint : public HitPoint
{
public:
    static constexpr float PLUG_MIN_SIZE = 1.1f;
    static constexpr float PLUG_MAX_SIZE = 1.3f;
    static constexpr float STREAM_END_SCALE = 0.3f;
    static constexpr float STREAM_FADE_TIME = 1.0f; // seconds

    Engine::Ref<Engine::ParticleSystem>
        streamParticleSystem; // the stream pouring from here; set in the scene

    void Fields(Engine::FieldVisitor& v) override;
    /// As HitPoint, then hittable again and the stream playing.
    void Init(BaseEnemy* owner) override;
    void OnObjectHitted(Engine::Vector3 direction, Engine::Vector3 hitPosition,
                        const BulletData& bulletData) override;
};

} // namespace Lumora::Sudsfire
