#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "game/hits/IHittable.h"

#include <vector>

namespace Engine {
class Animator;
class Rigidbody;
class Transform;
} // namespace Engine

namespace Lumora::Sudsfire {

class LevelStage;
enum class LossCause;

/// The player's avatar: stands at each stage's start point, is carried along a smoothed path to the next
/// stage when a stage is cleared, and dies when an enemy shot hits it or an enemy reaches it. It does not
/// aim or shoot; it moves, faces its way, drives its running and death animation and reports its death.
///
/// States: waiting (after Init: inactive, not moving), at a stage (active), travelling (active, moving,
/// "IsRunning" on), arriving (0.2 s settle tweens), dead (inactive, state "Dead"). Death is final for the
/// scene.
class PlayerController : public Engine::Behaviour, public IHittable
{
public:
    float movementSpeed = 3; // world units per second
    Engine::Ref<Engine::Animator> movementAnimator;
    Engine::Vector3 movementTargetPoint; // the path point moved towards
    Engine::Ref<Engine::Rigidbody> playerRigidbody;
    bool isActive = false;                    // alive and in play
    std::vector<Engine::Vector3> currentPath; // the smoothed path being followed
    int nextPathPointIndex = 0;               // index of movementTargetPoint in currentPath
    Engine::Vector3 movementVector;           // displacement of the last physics step

    static const int ANIMATION_RUNNING_BOOL_HASH; // "IsRunning"
    static const int ANIMATION_DEAD_HASH;         // "Dead"

    void Fields(Engine::FieldVisitor& v) override;
    void FixedUpdate() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnDestroy() override;

    /// Publishes the instance and transform, finds the rigid body; not active until play starts.
    void Init();
    /// Snaps to the stage's start point and stops travelling.
    void OnStageReached(LevelStage& stage);
    /// Travels along `path` (its first point is where the avatar stands), then settles at the next stage's
    /// start point and reports arrival to the level controller.
    void MoveAlongPath(std::vector<Engine::Vector3> path);
    void Activate() { isActive = true; }

    /// One physics step of travel: moves `position` towards `target` by at most `maxDistance` (landing on it
    /// when that close, travel left over is not carried on) and turns `rotation` a share of the way to look
    /// along the move, world up kept up. Returns the displacement.
    static Engine::Vector3 TravelStep(Engine::Vector3& position, Engine::Quaternion& rotation,
                                      Engine::Vector3 target, float maxDistance);
    /// A path point this close (world units) counts as reached.
    static constexpr float POINT_REACHED = 0.01f;

    static void SetMovementState(bool state);
    /// An enemy is close enough to reach the avatar: it dies.
    static void OnEnemyTooClose();
    static PlayerController* GetPlayer() { return playerController.Get(); }
    static Engine::Transform* PlayerTransform() { return playerTransform.Get(); }
    static bool IsMovementEnabled() { return isMovementEnabled; }

    Engine::GameObject* HittableGameObject() const override { return gameObject(); }
    Engine::Transform* HittableTransform() const override { return transform(); }
    Engine::Rigidbody* ObjectRigidbody() const override { return playerRigidbody.Get(); }
    bool IsHittableObjectActive() const override { return true; }
    /// Any hit kills the avatar.
    void OnObjectHitted(Engine::Vector3 direction, Engine::Vector3 hitPosition,
                        const BulletData& bulletData) override;

private:
    void AssignNextMovementTargetPoint();
    void Die(LossCause cause);

    static inline Engine::Ref<PlayerController> playerController;
    static inline Engine::Ref<Engine::Transform> playerTransform;
    static inline bool isMovementEnabled = false;
};

} // namespace Lumora::Sudsfire
