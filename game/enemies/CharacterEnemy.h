#pragma once

#include "core/tween/TweenCase.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/scene/Event.h"
#include "game/enemies/EmotionsController.h"
#include "game/enemies/EnemyScenario.h"
#include "game/enemies/HatBehaviour.h"
#include "game/level/BaseEnemy.h"
#include "store/StoreDatabase.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Animator;
class AnimatorController;
class Collider;
class Rig;
class SkinnedMeshRenderer;
class TwoBoneIKConstraint;
} // namespace Engine

namespace Lumora::Sudsfire {

class BodyHitPoint;
class GunBehaviour;
class TargetBehaviour;
struct GunData;

/// A range of two floats: the minimum and the maximum.
struct DuoFloat
{
    float firstValue = 0;
    float secondValue = 0;

    void Fields(Engine::FieldVisitor& v)
    {
        v("firstValue", firstValue);
        v("secondValue", secondValue);
    }
};

/// The root of a humanoid enemy. Arms it with its gun and hat, picks its scenario, keeps the body animated
/// and kinematic while it lives, runs it at the player when it is set to, reacts to hits on its body parts
/// (health, hit animation, foam, push, limb thrown by IK, gun knocked out), raises its gun, warns and fires
/// one shot at the player when it aims, and dies as a grey ragdoll that drops its gun and tells its stage.
///
/// The enemy is built from a humanoid model (`CreateAndInitRequiredObjects`, run by the content tool's
/// "enemy build"): holder anchors, the "Main Rig" with one two-bone IK per limb, and a body part on eleven
/// bones. The ragdoll (bodies, colliders and joints on those bones) comes with the model.
class CharacterEnemy : public BaseEnemy
{
public:
    static const int ANIMATION_SHOOT_HASH;                // trigger "Shoot"
    static const int ANIMATION_AIM_HASH;                  // bool "Aim"
    static const int ANIMATION_RUN_HASH;                  // bool "Run"
    static const std::array<int, 3> ANIMATION_HIT_HASHES; // states "Hit_01", "Hit_02", "Hit_03"
    static const int ANIMATION_WALKING_HASH;              // state "Walking"
    static const int ANIMATION_SPECIAL_HASH;              // state "Special"
    static const int GRAYSCALE_ID;                        // body material float "_Grayscale"

    /// Closer than this (world units, all three axes) a running enemy kills the player: it has visibly
    /// reached them, filling most of the screen (the player's trigger is 0.6 around them).
    static constexpr float TOO_CLOSE_DISTANCE = 1.5f;
    static constexpr float HIT_PUSH_DISTANCE = 5.0f; // the push multiplies the unit hit direction by this
    static constexpr float HIT_PUSH_TIME = 0.4f;
    static constexpr float PUSH_PROBE_HEIGHT = 1.0f; // the waist: what a push meets on its way
    static constexpr float PUSH_PROBE_RADIUS = 0.25f; // about the torso's half width
    static constexpr float LIMB_THROW_TIME = 0.4f;
    static constexpr float DEATH_FLING_FORCE = 1500.0f;
    static constexpr float GRAYSCALE_TIME = 0.3f;
    /// A gun knocked out of the hand leaves it at this speed (metres per second, whatever it weighs), pushed
    /// away from the hit; the push fades to nothing GUN_DROP_RADIUS metres from it.
    static constexpr float GUN_DROP_SPEED = 3.5f;
    static constexpr float GUN_DROP_RADIUS = 200.0f;
    /// A dropped gun that falls this far (metres) below its enemy's feet with nothing under it to land on
    /// has left the level and is put away; it is looked at every GUN_WATCH_INTERVAL seconds.
    static constexpr float GUN_LOST_DEPTH = 2.0f;
    static constexpr float GUN_WATCH_INTERVAL = 0.25f;
    static constexpr float EMOTION_SCALE = 2.2f;
    /// The aim-and-fire sequence's last two waits: the gun raised, then the warning shown long enough for a
    /// person to see it, turn to the enemy and tap it before the shot leaves.
    static constexpr float GUN_RAISED_TIME = 1.0f;
    static constexpr float WARNING_TIME = 2.0f;
    static constexpr float SHOOT_TIME = GUN_RAISED_TIME + WARNING_TIME;
    static constexpr float WARNING_SHRINK_TIME = 0.2f; // seconds of unscaled time
    /// The first non-lethal hit shows one of these, drawn alike.
    static constexpr std::array<Emotion::Type, 3> HIT_EMOTIONS = {Emotion::Type::Angry, Emotion::Type::Cry,
                                                                  Emotion::Type::Sad};

    // Settings.
    int hitsToKill = 1;
    BehaviorType behavior = BehaviorType::Standing;
    bool isRunning = false;
    float runningSpeed = 2;
    bool enableAiming = false;
    DuoFloat minMaxAimDelay{0.1f, 1.0f};
    bool enableWarning = true;
    bool moveOnHit = true;
    bool spawnFoamOnHit = true;
    bool useRig = true;
    bool showEmotionOnHit = true;
    bool showEmotionOnDead = false;
    bool enableTarget = false;
    bool showHandClickingTarget = false;
    Engine::Ref<Engine::Transform> targetTransform;
    float targetScale = 0.1f;

    // References (authored or filled in by the builder).
    std::vector<Engine::Ref<BodyHitPoint>> bodyParts;
    Engine::Ref<Engine::SkinnedMeshRenderer> skinnedMeshRenderer;
    Engine::Ref<Engine::Transform> warningTransform;
    Engine::Ref<Engine::Rig> mainRig;
    Engine::Ref<Engine::TwoBoneIKConstraint> rightHandIKConstraint;
    Engine::Ref<Engine::Transform> rightHandConstraintController;
    Engine::Ref<Engine::TwoBoneIKConstraint> leftHandIKConstraint;
    Engine::Ref<Engine::Transform> leftHandConstraintController;
    Engine::Ref<Engine::TwoBoneIKConstraint> rightLegIKConstraint;
    Engine::Ref<Engine::Transform> rightLegConstraintController;
    Engine::Ref<Engine::TwoBoneIKConstraint> leftLegIKConstraint;
    Engine::Ref<Engine::Transform> leftLegConstraintController;
    std::vector<EnemyBaseScenario*> scenarios;
    GunData* selectedGun = nullptr;
    Engine::Ref<Engine::Transform> gunHolderTransfrom;
    Engine::Ref<Engine::Transform> emotionTransform;
    HatBehaviour hatBehaviour;

    // Run-time state.
    Engine::Ref<Engine::Animator> characterAnimator;
    TweenCaseRef<> shootingDelayTweenCase;
    Engine::Ref<Engine::Transform> playerTransform;
    Engine::Ref<GunBehaviour> gunBehaviour;
    std::unique_ptr<ScenarioCase> scenarioCase;
    EnemyBaseScenario* currentScenario = nullptr;
    Engine::MaterialPropertyBlock materialPropertyBlock;
    int hitAnimationIndex = 0;
    int health = 0;
    bool isWarningEnabled = false;
    bool isFirstEmotionsShown = false;
    bool isCombatActive = false;
    Engine::Ref<TargetBehaviour> activeTargetBehaviour; // the target marker this enemy shows, if any
    bool isAiming = false;
    bool isCharacterSticked = false;
    bool isGunKnockedOut = false;
    Engine::Ref<Engine::Transform> warningActiveTransform;
    TweenCaseRef<> hitMovementTweenCase;
    Engine::Vector3 lastHitPosition;
    Engine::Ref<BodyHitPoint> lastBodyPart;
    /// Aiming was asked for while the player could not see the stage or answer it (a page over the view,
    /// play not started): it starts once they can.
    bool isAimingDeferred = false;
    /// Its kinematic bodies (body parts, gun, hat) are held (`Rigidbody::SetHeld`): animated far from play,
    /// they sleep where the animation has them instead of waking and pushing what they touch every step.
    bool areBodiesHeld = false;

    CharacterEnemy();
    ~CharacterEnemy() override;

    void Fields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void FixedUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Stages ahead of the player's whose living enemies keep their bodies moving with the animation.
    static constexpr int NEAR_STAGES = 1;

    void Die() override;
    void OnCombatStart() override;
    /// Character enemies react through their body parts; a plain hit point reports nothing here.
    void OnHitPointTriggered(Engine::Vector3 direction, Engine::Vector3 hitPosition,
                             const BulletData& bulletData) override;

    /// A projectile hit one of the body parts: every hit costs one health whatever the bullet's damage.
    void OnBodyPartHitted(BodyHitPoint* bodyPart, Engine::Vector3 direction, Engine::Vector3 hitPosition,
                          const BulletData& bulletData);
    /// A body part's foam has stuck to the environment.
    void OnBodyPartSticked(BodyHitPoint* bodyPart);

    /// Adds direction × force to the rigid body of every body part.
    void AddForceToBodyParts(Engine::Vector3 direction, float force);
    void PlaySpecialAnimation();
    void SetRuntimeAnimatorController(Engine::AnimatorController* animatorController);

    /// Starts the aim-and-fire sequence if the enemy can aim (alive, gun in hand, not running, not aiming
    /// already): a random wait from `minMaxAimDelay`, the gun raised for 1 s, the warning shown for 2 s,
    /// one shot at the player. Every wait is held in `shootingDelayTweenCase`, which hits set back to its
    /// start. The random wait counts from the moment the player sees the stage and can shoot
    /// (`GameController::IsPlayViewClear`); asked for earlier, the sequence waits for that moment.
    void EnableAiming();
    /// Stops a running sequence: the held wait is killed, a shown warning shrinks away, the gun comes down.
    void DisableAiming();

    /// Shows the target marker on `targetTransform` (and, with the hand, the tutorial hand pointing at it).
    void EnableTarget();
    void EnableTargetWithHand();
    /// Fades the target marker out (and hides the tutorial hand if this enemy shows it).
    void DisableTarget();
    /// The same at once.
    void DisableTargetImmediately();
    /// A tap met one of this enemy's body parts: its target marker goes at once.
    void OnEnemyClicked() { DisableTargetImmediately(); }

protected:
    /// Pops the warning marker in above the head (when `enableWarning`).
    void EnableWarning();
    /// Shrinks the shown warning marker away and gives it back to its pool.
    void DisableWarning();

private:
    void ReleaseTarget(bool immediately);
    /// Hides the shared tutorial hand if it points at this enemy's target.
    void DisableTutorialHand();
    // The steps of the aim-and-fire sequence, each run from the held wait before it.
    void RaiseGun();
    void ShowWarningAndWait();
    void Shoot();
    /// Still in the sequence it started: alive, aiming and holding the gun.
    bool CanKeepAiming() const { return isAiming && !isDead && !isGunKnockedOut && gunBehaviour; }
    /// Where the shot goes: the middle of the player's body (its feet are on the floor the shot would graze).
    Engine::Vector3 PlayerAimPoint() const;
    /// Starts a deferred sequence once the player can see the stage and answer it.
    void ResumeDeferredAiming();
    /// Far from play: alive and untouched, on a stage more than NEAR_STAGES ahead of the player's.
    bool IsFarFromPlay() const;
    /// Holds or releases the kinematic bodies as IsFarFromPlay says.
    void UpdateHeldBodies();

public:
    // Authoring, run by the content tool; messages go to the log.
    /// Builds or rebuilds the enemy's holders, IK rig and body parts from its humanoid avatar.
    bool CreateAndInitRequiredObjects();
    /// Makes a bone a body part of a kind (an existing one is returned unchanged).
    BodyHitPoint* AddBodyPartAndCollider(Engine::Transform* partTransform, int type);
    /// The bones' boxes overlap at the joints and around the chest: meeting each other, a dead body would
    /// writhe on the floor for ever. An enemy's bones never meet one another.
    void IgnoreCollisionsBetweenBones();
    /// Logs the names of the thirteen bones the builder maps.
    void PrintBonesNames();

    // Conditions of the authoring view: true hides what they guard.
    bool HideRunningSettings() const { return !isRunning; }
    bool HideAimingSettings() const { return !enableAiming; }
    bool HideTargetSettings() const { return !enableTarget; }
    bool HideWarningSettings() const { return !enableWarning; }

    int HitsToKill() const { return hitsToKill; }
    void SetHitsToKill(int newHits) { hitsToKill = newHits; }
    BehaviorType Behavior() const { return behavior; }
    void SetBehaviorType(BehaviorType newType) { behavior = newType; }
    bool IsRunning() const { return isRunning; }
    void SetIsRunning(bool newState) { isRunning = newState; }
    float RunningSpeed() const { return runningSpeed; }
    void SetRunningSpeed(float newSpeed) { runningSpeed = newSpeed; }
    bool EnableAimingValue() const { return enableAiming; }
    void SetEnableAiming(bool newState) { enableAiming = newState; }
    const DuoFloat& MinMaxAimDelay() const { return minMaxAimDelay; }
    void SetMinMaxAimDelay(const DuoFloat& newValue) { minMaxAimDelay = newValue; }
    bool EnableWarningValue() const { return enableWarning; }
    void SetEnableWarning(bool newState) { enableWarning = newState; }
    bool MoveOnHit() const { return moveOnHit; }
    void SetMoveOnHit(bool newState) { moveOnHit = newState; }
    bool SpawnFoamOnHit() const { return spawnFoamOnHit; }
    void SetSpawnFoamOnHit(bool newState) { spawnFoamOnHit = newState; }
    bool UseRig() const { return useRig; }
    void SetUseRig(bool newState) { useRig = newState; }
    bool ShowEmotionOnHit() const { return showEmotionOnHit; }
    void SetShowEmotionOnHit(bool newState) { showEmotionOnHit = newState; }
    bool ShowEmotionOnDead() const { return showEmotionOnDead; }
    void SetShowEmotionOnDead(bool newState) { showEmotionOnDead = newState; }
    bool EnableTargetValue() const { return enableTarget; }
    void SetEnableTarget(bool newState) { enableTarget = newState; }
    bool ShowHandClickingTarget() const { return showHandClickingTarget; }
    void SetShowHandClickingTarget(bool newState) { showHandClickingTarget = newState; }
    float TargetScale() const { return targetScale; }
    void SetTargetScale(float newScale) { targetScale = newScale; }
    Engine::Animator* CharacterAnimator() const { return characterAnimator.Get(); }
    const std::vector<Engine::Ref<BodyHitPoint>>& BodyParts() const { return bodyParts; }
    /// The solid (non-trigger) colliders on the body parts' bones.
    std::vector<Engine::Collider*> BoneColliders() const;

private:
    EnemyBaseScenario* GetCurrentScenario() const;
    void SetRegdollState(bool state);
    void OnProductSelected(Store::TabType tab, Store::ProductData& product);
    void DropGun();
    void WatchDroppedGun();
    void CheckDroppedGun();
    void DisableBodyPartsSickParents();
    void PlayHitAnimation();
    void PushBack(Engine::Vector3 direction);
    void ThrowLimb(int bodyPartType);
    // Emotions pop up at `emotionTransform` through the emotions controller.
    void ShowHitEmotion();
    void ShowDeadEmotion();
    void UnsubscribeFromStore();

    uint64_t productSelectedToken_ = 0;
    bool isSubscribedToStore_ = false;
    TweenCaseRef<> droppedGunWatch_; // the next look at the dropped gun
};

} // namespace Lumora::Sudsfire
