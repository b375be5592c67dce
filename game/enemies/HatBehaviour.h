#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/scene/Object.h"
#include "game/enemies/HatsDatabase.h"

namespace Engine {
class GameObject;
class Rigidbody;
class Transform;
} // namespace Engine

namespace Lumora::Store {
struct ProductData;
}

namespace Lumora::Sudsfire {

/// An enemy's hat slot: the hat of the store's selected hat product rides on the head, kinematic, and flies
/// off when the enemy dies.
struct HatBehaviour
{
    static constexpr float DETACH_UP_IMPULSE = 38.5f;
    static constexpr float DETACH_BACK_IMPULSE = -15.000001f;
    static constexpr float DETACH_SIDE_RANGE = 0.15f; // times DETACH_SIDE_SCALE, either way
    static constexpr float DETACH_SIDE_SCALE = 50.0f;
    static constexpr float DETACH_TORQUE_RANGE = 50.0f;
    /// Our bodies have no spin cap of their own; a torque impulse of 50 on a hat this small would spin it
    /// so fast that it flickers. Radians per second.
    static constexpr float MAX_FLYING_SPIN = 7.0f;
    static constexpr float SHRINK_DELAY = 1.5f;
    static constexpr float SHRINK_TIME = 0.4f;

    Engine::Ref<Engine::Transform> holderTransform; // "Hat Holder", under the head
    HatType defaultHatType = HatType::Random;       // None: this enemy never wears a hat
    Engine::Ref<Engine::GameObject> hatObject;
    Engine::Ref<Engine::Rigidbody> hatRigidbody;
    bool isInitialised = false; // a hat has been put on; stays true after it flew off

    void Fields(Engine::FieldVisitor& v)
    {
        v("holderTransform", holderTransform);
        v("defaultHatType", defaultHatType);
    }

    Engine::Transform* HolderTrasform() const { return holderTransform.Get(); }
    void InitHatHolderTransform(Engine::Transform* holder) { holderTransform = holder; }

    /// Puts on the hat of a store product, replacing (destroying) a hat already on. None, or an enemy that
    /// never wears a hat, leaves the head bare.
    void Init(const Store::ProductData* product);
    /// The hat jumps off the head as a dynamic body and shrinks away; deactivated 1.9 s later.
    void DetachHat();
};

} // namespace Lumora::Sudsfire
