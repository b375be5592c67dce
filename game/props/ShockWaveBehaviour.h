#pragma once

#include "core/tween/TweenCase.h"
#include "engine/content/FieldVisitor.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <vector>

namespace Engine {
class Rigidbody;
}

namespace Lumora::Sudsfire {

class CharacterEnemy;

/// A trigger volume that sweeps SWEEP_DISTANCE forward in SWEEP_TIME from where a pipe bursts. A living
/// character enemy it meets dies; in the next physics step its body parts are pushed along the wave with
/// ENEMY_PUSH_FORCE and each gets a foam blob. A loose prop (a rigid body on the "Interactable" layer) is
/// pushed once per sweep with PROP_PUSH_FORCE. The volume's object is inactive outside a sweep; it carries a
/// kinematic rigid body besides its trigger, or props resting asleep would not meet it. The sweep meets what
/// the volume moves into, so author the volume behind its origin: what already stands inside it when a sweep
/// starts is not met.
class ShockWaveBehaviour : public Engine::Behaviour
{
public:
    static constexpr float SWEEP_DISTANCE = 40.0f;     // world units along the forward axis
    static constexpr float SWEEP_TIME = 0.5f;          // seconds
    static constexpr float ENEMY_PUSH_FORCE = 5000.0f; // per body part
    static constexpr float PROP_PUSH_FORCE = 1000.0f;
    static constexpr float BODY_FOAM_MIN_SIZE = 1.2f;
    static constexpr float BODY_FOAM_MAX_SIZE = 1.8f;
    static constexpr float MIN_AXIS_LENGTH = 1e-5f; // a shorter forward axis pushes nothing

    /// Starts a sweep from directionTransform's position, along its forward axis. A sweep still running
    /// is cut off first, so its end does not stop the new one.
    void Explode(Engine::Transform* directionTransform);

    void OnTriggerEnter(Engine::Collider& other) override;

    /// The volume is moved by its sweep, never by physics: its body is kinematic.
    void Awake() override;
    /// Refuses content without a collider and a rigid body on the wave's own object.
    void Validate(Engine::ReadContext& ctx) const;

private:
    Engine::Vector3 PushDirection() const;
    void HitEnemy(CharacterEnemy* enemy);

    TweenCaseRef<> moveTweenCase;                                  // the sweep under way
    std::vector<Engine::Ref<Engine::Rigidbody>> pushedRigidbodies; // props already pushed in this sweep
};

} // namespace Lumora::Sudsfire
