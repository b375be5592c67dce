#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace Lumora {

/// How a handed-out pool object is placed and activated. Only the values set through a setter are applied,
/// in this order: parent (world placement kept), world position, local position, world Euler rotation, local
/// Euler rotation, world rotation, local rotation, local scale; finally the active flag becomes `Activate`.
///
///     pool.GetPooledObject(PooledObjectSettings().SetParrent(hand).SetLocalPosition(Vector3::zero()));
class PooledObjectSettings
{
public:
    /// useActiveOnHierarchy: an object counts as free when it is not active in the hierarchy (its own flag or
    /// a parent's is off), instead of when its own flag is off.
    explicit PooledObjectSettings(bool activate = true, bool useActiveOnHierarchy = false);

    PooledObjectSettings& SetActivate(bool value);
    PooledObjectSettings& SetPosition(Engine::Vector3 value);
    PooledObjectSettings& SetLocalPosition(Engine::Vector3 value);
    /// Degrees.
    PooledObjectSettings& SetEulerRotation(Engine::Vector3 value);
    /// Degrees.
    PooledObjectSettings& SetLocalEulerRotation(Engine::Vector3 value);
    PooledObjectSettings& SetRotation(Engine::Quaternion value);
    PooledObjectSettings& SetLocalRotation(Engine::Quaternion value);
    PooledObjectSettings& SetLocalScale(Engine::Vector3 value);
    /// Uniform scale (s, s, s).
    PooledObjectSettings& SetLocalScale(float value);
    /// None re-parents to the scene root.
    PooledObjectSettings& SetParrent(Engine::Transform* value);

    bool Activate() const { return activate; }
    bool UseActiveOnHierarchy() const { return useActiveOnHierarchy; }
    Engine::Vector3 Position() const { return position; }
    bool ApplyPosition() const { return applyPosition; }
    Engine::Vector3 LocalPosition() const { return localPosition; }
    bool ApplyLocalPosition() const { return applyLocalPosition; }
    Engine::Vector3 EulerRotation() const { return eulerRotation; }
    bool ApplyEulerRotation() const { return applyEulerRotation; }
    Engine::Vector3 LocalEulerRotation() const { return localEulerRotation; }
    bool ApplyLocalEulerRotation() const { return applyLocalEulerRotation; }
    Engine::Quaternion Rotation() const { return rotation; }
    bool ApplyRotation() const { return applyRotation; }
    Engine::Quaternion LocalRotation() const { return localRotation; }
    bool ApplyLocalRotation() const { return applyLocalRotation; }
    Engine::Vector3 LocalScale() const { return localScale; }
    bool ApplyLocalScale() const { return applyLocalScale; }
    /// The parent to set; none (also once destroyed) means the scene root.
    Engine::Transform* Parrent() const { return parrent.Get(); }
    bool ApplyParrent() const { return applyParrent; }

private:
    bool activate;
    bool useActiveOnHierarchy;
    Engine::Vector3 position;
    bool applyPosition = false;
    Engine::Vector3 localPosition;
    bool applyLocalPosition = false;
    Engine::Vector3 eulerRotation;
    bool applyEulerRotation = false;
    Engine::Vector3 localEulerRotation;
    bool applyLocalEulerRotation = false;
    Engine::Quaternion rotation;
    bool applyRotation = false;
    Engine::Quaternion localRotation;
    bool applyLocalRotation = false;
    Engine::Vector3 localScale = Engine::Vector3::one();
    bool applyLocalScale = false;
    Engine::Ref<Engine::Transform> parrent;
    bool applyParrent = false;
};

} // namespace Lumora
