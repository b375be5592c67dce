#pragma once

#include "engine/base/Math.h"
#include "game/shooting/BulletData.h"

namespace Engine {
class GameObject;
class Transform;
class Rigidbody;
} // namespace Engine

namespace Lumora::Sudsfire {

/// Everything a projectile can hit in a meaningful way. A projectile finds it on the scene object of the
/// collider it touched (GetComponent<IHittable>), asks IsHittableObjectActive and, if so, hands it the hit.
class IHittable
{
public:
    virtual ~IHittable() = default;

    /// The scene object and transform that carry the implementation.
    virtual Engine::GameObject* HittableGameObject() const = 0;
    virtual Engine::Transform* HittableTransform() const = 0;
    /// The rigid body foam and joints attach to, or none.
    virtual Engine::Rigidbody* ObjectRigidbody() const = 0;
    /// Whether a projectile should hand it a hit now.
    virtual bool IsHittableObjectActive() const = 0;
    /// A hit: `direction` is the projectile's forward axis (unit length), `hitPosition` where the projectile
    /// was at the contact, `bulletData` its payload.
    virtual void OnObjectHitted(Engine::Vector3 direction, Engine::Vector3 hitPosition,
                                const BulletData& bulletData) = 0;
};

} // namespace Lumora::Sudsfire
