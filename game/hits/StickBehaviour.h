#pragma once

#include "engine/base/Math.h"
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
    // The whole body (over 100 kg) comes to hang from limbs of 3 to 4 kg: the enemy's joints get passes of
    // their own and pull their pivots back firmly, or the ones next to the glue stay 10 to 20 cm open.
    static constexpr int HANGING_JOINT_ITERATIONS = 60;
    static constexpr float HANGING_JOINT_CORRECTION = 0.8f;

    Engine::Ref<Engine::Rigidbody> objectRigidbody;
    /// Run once, when the object sticks (after it has frozen).
    Engine::Event<> OnObjectSticked;
    Engine::Ref<Sudsfire::CharacterEnemy> characterEnemy;
    Engine::Ref<Engine::Collider> objectCollider; // the first collider on the object: its trigger
    bool isSticked = false;
    Engine::Vector3 stickPoint; // world position of the spot where it met the environment, once stuck
    Engine::Ref<Engine::Transform> restParent; // the bone it was spawned on
    Engine::Vector3 restLocalPosition;         // its place on that bone, in the bone's space
    Engine::Quaternion restLocalRotation;

    Engine::Rigidbody* ObjectRigidbody() const { return objectRigidbody.Get(); }
    bool IsSticked() const { return isSticked; }
    Engine::Vector3 StickPoint() const { return stickPoint; }

    /// Keeps the enemy, finds the collider and body on this object and lets the body simulate; the object's
    /// solid shapes stop meeting the enemy's bones.
    void Init(Sudsfire::CharacterEnemy* enemy);
    /// Back under the enemy's root (the enemy frees its stick objects from the bones when it dies); the
    /// glue then holds its limb where the limb is now. A loose object first goes back to its place on the
    /// bone.
    void ResetParent();

    void OnTriggerEnter(Engine::Collider& other) override;

private:
    /// The enemy is to hang from this object: all of its joints, the glue among them, hold firmer.
    void StiffenEnemyJoints();
};

} // namespace Lumora::Sudsfire
