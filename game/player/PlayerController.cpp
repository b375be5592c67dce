/*
 * Carries the avatar along a path of points, one physics step at a time, and ends its run when
 * something kills it. MoveAlongPath stores the points, FixedUpdate steps towards the current one,
 * and AssignNextMovementTargetPoint picks the next or, past the last, settles the avatar at the
 * next stage and reports arrival. The instance and the moving flag are static, so Init has to run
 * before the static calls can find a player. Shots, touches and close enemies end in Die, which
 * acts only while the avatar is active and the game is running.
 */
#include "game/player/PlayerController.h"

#include "core/tween/TransformTweens.h"
#include "engine/animation/Animator.h"
#include "engine/content/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "game/level/BaseEnemy.h"
#include "game/level/LevelController.h"
#include "game/level/LevelStage.h"
#include "game/session/GameController.h"
#include "game/session/PhysicsHelper.h"
#include "game/shooting/ShootingController.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(PlayerController);

const int PlayerController::ANIMATION_RUNNING_BOOL_HASH = Animator::StringToHash("IsRunning");
const int PlayerController::ANIMATION_DEAD_HASH = Animator::StringToHash("Dead");

namespace {
constexpr float ARRIVAL_TIME = 0.2f; // seconds of the settle tweens at the next stage
// Applied per step, not per second: each step leaves about 0.9 of the turn, so some 35% remains
// after 10 steps in one direction.
constexpr float TURN_BLEND = 0.1f;   // share of the way to the travel direction turned per step
} // namespace

void PlayerController::Fields(FieldVisitor& v)
{
    v("movementSpeed", movementSpeed, {.help = "travel speed, world units per second"});
    v("movementAnimator", movementAnimator);
}

void PlayerController::Init()
{
    playerController = this;
    playerTransform = transform();
    playerRigidbody = GetComponent<Rigidbody>();
    isActive = false;
    // The flag is static and would otherwise carry over from an earlier instance.
    isMovementEnabled = false;
    movementVector = transform()->forward();
}

void PlayerController::OnDestroy()
{
    // A newer instance may already have published itself in Init; the statics then belong to it
    // and must stay.
    if (playerController.raw() != this) return;
    playerController.Reset();
    playerTransform.Reset();
    isMovementEnabled = false;
}

void PlayerController::SetMovementState(bool state)
{
    isMovementEnabled = state;
    ShootingController::ResetGunRotation();
    if (PlayerController* player = playerController.Get())
        if (Animator* animator = player->movementAnimator.Get())
            animator->SetBool(ANIMATION_RUNNING_BOOL_HASH, state);
}

void PlayerController::OnStageReached(LevelStage& stage)
{
    // Without a start point the avatar stays where it is but still stops.
    if (Transform* start = stage.PlayerStartPosition())
        transform()->SetPositionAndRotation(start->position(), start->rotation());
    SetMovementState(false);
}

void PlayerController::MoveAlongPath(std::vector<Vector3> path)
{
    currentPath = std::move(path);
    nextPathPointIndex = 0;
    movementVector = transform()->forward();
    AssignNextMovementTargetPoint();
    // A path of one point (or none) ends at once, in the call above: travel must not start again after it.
    if (nextPathPointIndex > 0) SetMovementState(true);
}

void PlayerController::AssignNextMovementTargetPoint()
{
    // Point 0 is where the avatar stands, so a path of 3 points gives targets 1 and 2; the next
    // call finds 3 out of bounds and ends the travel.
    int next = nextPathPointIndex + 1;
    if (next < static_cast<int>(currentPath.size())) {
        nextPathPointIndex = next;
        movementTargetPoint = currentPath[next];
        return;
    }
    SetMovementState(false);
    LevelStage* nextStage = LevelController::NextStage();
    Transform* target = nextStage ? nextStage->PlayerStartPosition() : nullptr;
    if (!target) {
        LevelController::OnPlayerReachedNextStage();
        return;
    }
    DOMove(transform(), target->position(), ARRIVAL_TIME);
    // Both tweens last equally long, so one callback is enough to report arrival.
    DORotate(transform(), target->rotation(), ARRIVAL_TIME)->OnComplete([] {
        LevelController::OnPlayerReachedNextStage();
    });
}

Vector3 PlayerController::TravelStep(Vector3& position, Quaternion& rotation, Vector3 target,
                                     float maxDistance)
{
    Vector3 old = position;
    Vector3 toTarget = target - old;
    float distance = toTarget.magnitude();
    // With 0.04 left and a step of 0.06 the position becomes the target itself; a zero distance
    // takes the same branch and never reaches the division.
    position =
        (distance == 0.0f || distance <= maxDistance) ? target : old + toTarget / distance * maxDistance;
    Vector3 moved = position - old;
    // A standstill (two path points at one place) keeps the facing instead of turning to world forward.
    if (moved.sqrMagnitude() > 0.0f)
        rotation = Quaternion::Lerp(rotation, Quaternion::LookRotation(moved, Vector3::up()), TURN_BLEND);
    return moved;
}

void PlayerController::FixedUpdate()
{
    if (!isMovementEnabled || playerController.raw() != this) return;
    Transform* t = transform();
    Vector3 position = t->position();
    Quaternion rotation = t->rotation();
    movementVector =
        TravelStep(position, rotation, movementTargetPoint, movementSpeed * Time::fixedDeltaTime);
    t->SetPosition(position);
    if (movementVector.sqrMagnitude() > 0.0f) t->SetRotation(rotation);
    // Checked after the move and once per step, so even points closer together than POINT_REACHED
    // take a step each.
    if (Vector3::Distance(position, movementTargetPoint) < POINT_REACHED) AssignNextMovementTargetPoint();
}

void PlayerController::OnEnemyTooClose()
{
    if (PlayerController* player = playerController.Get()) player->Die(LossCause::Runner);
}

void PlayerController::OnObjectHitted(Vector3, Vector3, const BulletData&)
{
    Die(LossCause::Shot);
}

void PlayerController::OnTriggerEnter(Collider& other)
{
    if (!other.CompareTag(PhysicsHelper::TAG_ENEMY)) return;
    // Enemy colliders sit on body-part bones below the enemy's root.
    BaseEnemy* enemy = other.GetComponentInParent<BaseEnemy>();
    if (enemy && !enemy->IsDead()) Die(LossCause::EnemyTouch);
}

void PlayerController::Die(LossCause cause)
{
    if (!isActive || !GameController::IsGameActive()) return;
    // Cleared before the loss is reported, so a further hit or touch is turned away by the check
    // above.
    isActive = false;
    if (Animator* animator = movementAnimator.Get()) animator->Play(ANIMATION_DEAD_HASH, -1, 0.0f);
    SetMovementState(false);
    ShootingController::SetShootingState(false);
    GameController::LevelFailed(cause);
}

} // namespace Lumora::Sudsfire
