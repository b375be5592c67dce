#pragma once

#include "engine/content/Registry.h"
#include "engine/scene/Component.h"
#include "game/hits/IHittable.h"

namespace Lumora::Sudsfire {

/// A one-shot button mounted in the level. The first hit presses its cap in (ACTIVE_POSITION over
/// PRESS_TIME), plays "wallButton", foams it and runs the authored `onButtonActivated` actions in order.
/// It stays hittable, so later projectiles still end on it with their splash, but nothing else happens.
class InteractableButtonBehaviour : public Engine::Behaviour, public IHittable
{
public:
    static constexpr Engine::Vector3 ACTIVE_POSITION{0.0f, -0.12f, 0.0f}; // the cap's pressed local position
    static constexpr float PRESS_TIME = 0.4f;                             // seconds
    static constexpr float FOAM_MIN_SIZE = 1.2f;
    static constexpr float FOAM_MAX_SIZE = 1.8f;

    Engine::Ref<Engine::Transform> buttonTransform; // the movable cap; set in the scene
    Engine::ActionList onButtonActivated;           // authored with the level, run once when pressed
    bool isButtonClicked = false;

    void Fields(Engine::FieldVisitor& v) override;

    Engine::GameObject* HittableGameObject() const override { return gameObject(); }
    Engine::Transform* HittableTransform() const override { return transform(); }
    Engine::Rigidbody* ObjectRigidbody() const override { return nullptr; }
    bool IsHittableObjectActive() const override { return true; }
    /// Presses the button, once.
    void OnObjectHitted(Engine::Vector3 direction, Engine::Vector3 hitPosition,
                        const BulletData& bulletData) override;
};

} // namespace Lumora::Sudsfire
