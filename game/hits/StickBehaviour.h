#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"

namespace Engine {
class Collider;
class Rigidbody;
} // namespace Engine

namespace Lumora::Sudsfire {

class CharacterEnemy;

/// The sticky companion of a foamed body part: loose (simulated, its trigger on) until its trigger meets
/// static level geometry, then frozen there for good, so the limb jointed to it hangs glued to the wall.
class StickBehaviour : public Engine::Behaviour
{
public:
    static constexpr float SPLASH_SCALE = 1.0f;

    Engine::Ref<Engine::Rigidbody> objectRigidbody;
    /// Run once, when the object sticks (after it has frozen).
    Engine::Event<> OnObjectSticked;
    Engine::Ref<Sudsfire::CharacterEnemy> characterEnemy;
    Engine::Ref<Engine::Collider> objectCollider; // the first collider on the object: its trigger
    bool isSticked = false;

    Engine::Rigidbody* ObjectRigidbody() const { return objectRigidbody.Get(); }
    bool IsSticked() const { return isSticked; }

    /// Keeps the enemy, finds the collider and body on this object and lets the body simulate.
    void Init(Sudsfire::CharacterEnemy* enemy);
    /// Back under the enemy's root (the enemy frees its stick objects from the bones when it dies).
    void ResetParent();

    void OnTriggerEnter(Engine::Collider& other) override;
};

} // namespace Lumora::Sudsfire
