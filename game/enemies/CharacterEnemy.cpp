/*
 * Runs a jointed enemy from its setup in Awake through combat to its death. OnCombatStart sets off
 * the scenario, the target marker, aiming and running; hits come in from the body parts through
 * OnBodyPartHitted, which takes health and then plays a reaction or calls Die to turn the body
 * into a ragdoll. Shooting is a chain of delayed steps that share one handle,
 * shootingDelayTweenCase, so killing that handle stops the chain wherever it stands. FixedUpdate
 * does the polling: it holds the bodies of enemies on far stages, retries aiming that was put off
 * and moves a running enemy towards the player.
 */
#include "game/enemies/CharacterEnemy.h"

#include "game/enemies/TargetBehaviour.h"
#include "game/level/LevelController.h"

#include "core/audio/AudioController.h"
#include "core/tween/EngineTweens.h"
#include "core/tween/TransformTweens.h"
#include "core/tween/Tween.h"
#include "engine/animation/Animator.h"
#include "engine/animation/Rig.h"
#include "engine/animation/TwoBoneIKConstraint.h"
#include "engine/base/Random.h"
#include "engine/content/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "game/enemies/BodyHitPoint.h"
#include "game/enemies/TargetBehaviour.h"
#include "game/enemies/TutorialHandBehaviour.h"
#include "game/enemies/WarningBehaviour.h"
#include "game/hits/StickBehaviour.h"
#include "game/level/LevelController.h"
#include "game/player/PlayerController.h"
#include "game/session/GameController.h"
#include "game/session/PhysicsHelper.h"
#include "game/shooting/GunBehaviour.h"
#include "game/shooting/GunData.h"
#include "store/StoreController.h"

#include <cmath>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(CharacterEnemy);

// The animator is addressed by these hashes, worked out once from the names; a name changed in the
// animator controller must be changed here too.
const int CharacterEnemy::ANIMATION_SHOOT_HASH = Animator::StringToHash("Shoot");
const int CharacterEnemy::ANIMATION_AIM_HASH = Animator::StringToHash("Aim");
const int CharacterEnemy::ANIMATION_RUN_HASH = Animator::StringToHash("Run");
const std::array<int, 3> CharacterEnemy::ANIMATION_HIT_HASHES = {
    Animator::StringToHash("Hit_01"), Animator::StringToHash("Hit_02"), Animator::StringToHash("Hit_03")};
const int CharacterEnemy::ANIMATION_WALKING_HASH = Animator::StringToHash("Walking");
const int CharacterEnemy::ANIMATION_SPECIAL_HASH = Animator::StringToHash("Special");
const int CharacterEnemy::GRAYSCALE_ID = Shader::PropertyToID("_Grayscale");

namespace {

using Kind = BodyHitPoint::Type;

// The limb a kind of body part throws, with its IK goal in the enemy's own space.
struct LimbReaction
{
    // Pointers to members, because the table is shared by all enemies: an entry says which field
    // to use, and ThrowLimb reads that field from its own enemy.
    Ref<TwoBoneIKConstraint> CharacterEnemy::*constraint;
    Ref<Transform> CharacterEnemy::*controller;
    HumanBodyBones startBone;
    Vector3 goal;
    // Set for the left arm alone; ThrowLimb then ends the aiming and drops the gun before it moves
    // the limb.
    bool dropsGun;
};

// Both bones of a limb lead to one entry: LeftUpLeg (3) and LeftLeg (4) both give `leftLeg`. Head,
// hips, spine and unknown parts give null, and ThrowLimb then does nothing.
const LimbReaction* LimbFor(int kind)
{
    static const LimbReaction leftLeg{
        &CharacterEnemy::leftLegIKConstraint, &CharacterEnemy::leftLegConstraintController,
        HumanBodyBones::LeftLowerLeg, Vector3(-0.33207935f, 0.13860004f, -0.064531825f), false};
    static const LimbReaction rightLeg{
        &CharacterEnemy::rightLegIKConstraint, &CharacterEnemy::rightLegConstraintController,
        HumanBodyBones::RightLowerLeg, Vector3(0.33207694f, 0.13860068f, -0.06454241f), false};
    static const LimbReaction leftArm{&CharacterEnemy::leftHandIKConstraint,
                                      &CharacterEnemy::leftHandConstraintController,
                                      HumanBodyBones::LeftLowerArm, Vector3(-2.4f, 4.51f, -0.77f), true};
    static const LimbReaction rightArm{&CharacterEnemy::rightHandIKConstraint,
                                       &CharacterEnemy::rightHandConstraintController,
                                       HumanBodyBones::RightLowerArm, Vector3(2.4f, 4.51f, -0.77f), false};
    switch (static_cast<Kind>(kind)) {
    case Kind::LeftUpLeg:
    case Kind::LeftLeg:
        return &leftLeg;
    case Kind::RightUpLeg:
    case Kind::RightLeg:
        return &rightLeg;
    case Kind::LeftArm:
    case Kind::LeftForeArm:
        return &leftArm;
    case Kind::RightArm:
    case Kind::RightForeArm:
        return &rightArm;
    default:
        return nullptr;
    }
}

} // namespace

CharacterEnemy::CharacterEnemy() = default;
CharacterEnemy::~CharacterEnemy() = default;

void CharacterEnemy::Fields(FieldVisitor& v)
{
    FieldMeta health{.group = "Health"};
    FieldMeta behaviorGroup{.group = "Behavior"};
    FieldMeta running{.group = "Behavior", .showIf = "isRunning"};
    FieldMeta aiming{.group = "Aiming"};
    FieldMeta aimingShown{.group = "Aiming", .showIf = "enableAiming"};
    FieldMeta warning{.group = "Warning"};
    FieldMeta physics{.group = "Physics"};
    FieldMeta emotions{.group = "Emotions"};
    FieldMeta target{.group = "Target"};
    FieldMeta targetShown{.group = "Target", .showIf = "enableTarget"};

    // A copy, so that the minimum of 1 holds for this field and not for whatever else uses the
    // group. `speed` and `scale` below are copies for the same reason.
    FieldMeta hits = health;
    hits.min = 1;
    v("hitsToKill", hitsToKill, hits);
    v("behavior", behavior, behaviorGroup);
    v("isRunning", isRunning, behaviorGroup);
    FieldMeta speed = running;
    speed.min = 0;
    v("runningSpeed", runningSpeed, speed);
    v("enableAiming", enableAiming, aiming);
    v("minMaxAimDelay", minMaxAimDelay, aimingShown);
    v("enableWarning", enableWarning, warning);
    v("moveOnHit", moveOnHit, physics);
    v("spawnFoamOnHit", spawnFoamOnHit, physics);
    v("useRig", useRig, physics);
    v("showEmotionOnHit", showEmotionOnHit, emotions);
    v("showEmotionOnDead", showEmotionOnDead, emotions);
    v("enableTarget", enableTarget, target);
    v("showHandClickingTarget", showHandClickingTarget, targetShown);
    v("targetTransform", targetTransform, targetShown);
    FieldMeta scale = targetShown;
    scale.min = 0;
    v("targetScale", targetScale, scale);

    v("bodyParts", bodyParts);
    v("skinnedMeshRenderer", skinnedMeshRenderer);
    v("warningTransform", warningTransform);
    v("mainRig", mainRig);
    v("rightHandIKConstraint", rightHandIKConstraint);
    v("rightHandConstraintController", rightHandConstraintController);
    v("leftHandIKConstraint", leftHandIKConstraint);
    v("leftHandConstraintController", leftHandConstraintController);
    v("rightLegIKConstraint", rightLegIKConstraint);
    v("rightLegConstraintController", rightLegConstraintController);
    v("leftLegIKConstraint", leftLegIKConstraint);
    v("leftLegConstraintController", leftLegConstraintController);
    v("scenarios", scenarios);
    v("selectedGun", selectedGun);
    v("gunHolderTransfrom", gunHolderTransfrom);
    v("emotionTransform", emotionTransform);
    v("hatBehaviour", hatBehaviour);
}

void CharacterEnemy::Awake()
{
    materialPropertyBlock = MaterialPropertyBlock();
    // A random start for the cycle of hit animations. The upper bound is excluded, so the index is
    // 0, 1 or 2, and PlayHitAnimation steps on from there.
    hitAnimationIndex = Random::Range(0, static_cast<int>(ANIMATION_HIT_HASHES.size()));
    health = hitsToKill;
    // Fetched before SetRegdollState further down, which switches this animator on.
    characterAnimator = GetComponent<Animator>();

    // Gives the parts their way back to this enemy; a part without it drops its hits in
    // BodyHitPoint::OnObjectHitted.
    for (auto& part : bodyParts)
        if (BodyHitPoint* p = part.Get()) p->Init(this);
    IgnoreCollisionsBetweenBones();

    // Without a usable gun, whether none is selected or the template has no GunBehaviour,
    // isGunKnockedOut ends up true. That flag is what keeps EnableAiming from starting for an
    // unarmed enemy.
    if (selectedGun) {
        selectedGun->Init();
        GameObject* gun =
            selectedGun->GetGunTemplate() ? Object::Instantiate(selectedGun->GetGunTemplate()) : nullptr;
        gunBehaviour = gun ? gun->GetComponent<GunBehaviour>() : nullptr;
        if (GunBehaviour* g = gunBehaviour.Get()) {
            Transform* holder = gunHolderTransfrom ? gunHolderTransfrom.Get() : transform();
            gun->transform()->SetParent(holder, false);
            // Parented without keeping its world pose and then zeroed, the gun sits exactly on the
            // holder with a local scale of one.
            gun->transform()->SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
            gun->transform()->SetLocalScale(Vector3::one());
            g->Init(selectedGun, PhysicsHelper::LAYER_INTERACTABLE);
            isGunKnockedOut = false;
        } else {
            Log::Error("[CharacterEnemy]: the gun of '" + gameObject()->name + "' has no GunBehaviour");
            if (gun) Object::Destroy(gun);
            isGunKnockedOut = true;
        }
    } else {
        isGunKnockedOut = true;
    }

    hatBehaviour.Init(Store::StoreController::GetSelectedProductData(Store::TabType::HatSkin));
    Ref<CharacterEnemy> self(this);
    // The callback holds a Ref rather than `this`, so a selection made after the enemy is gone
    // does nothing. The token is kept for UnsubscribeFromStore.
    productSelectedToken_ = Store::StoreController::OnProductSelected.Add(
        [self](Store::TabType tab, Store::ProductData& product) {
            if (CharacterEnemy* enemy = self.Get()) enemy->OnProductSelected(tab, product);
        });
    isSubscribedToStore_ = true;

    currentScenario = GetCurrentScenario();
    if (currentScenario) scenarioCase = currentScenario->Init(this);

    SetRegdollState(false);
    // At weight 0 the limbs follow the animation; ThrowLimb later raises the weight of the limb
    // that was hit to 1.
    for (auto* constraint : {rightHandIKConstraint.Get(), leftHandIKConstraint.Get(),
                             rightLegIKConstraint.Get(), leftLegIKConstraint.Get()})
        if (constraint) constraint->weight = 0;

    isCombatActive = false;
    isDead = false;
}

// Takes the first scenario of the chosen behavior, else the first one that exists at all, else
// null. A behavior with no scenario of its own therefore falls back on the list's first entry.
EnemyBaseScenario* CharacterEnemy::GetCurrentScenario() const
{
    for (EnemyBaseScenario* scenario : scenarios)
        if (scenario && scenario->Type() == behavior) return scenario;
    for (EnemyBaseScenario* scenario : scenarios)
        if (scenario) return scenario;
    return nullptr;
}

void CharacterEnemy::OnProductSelected(Store::TabType tab, Store::ProductData& product)
{
    // A dead enemy's hat has flown; nothing puts a new one on.
    if (tab == Store::TabType::HatSkin && !isDead) hatBehaviour.Init(&product);
}

void CharacterEnemy::UnsubscribeFromStore()
{
    // OnCombatStart, OnDisable and OnDestroy all end up here, often one after another; the flag
    // makes sure that the token is removed once.
    if (!isSubscribedToStore_) return;
    Store::StoreController::OnProductSelected.Remove(productSelectedToken_);
    isSubscribedToStore_ = false;
}

void CharacterEnemy::OnDisable()
{
    UnsubscribeFromStore();
}

void CharacterEnemy::OnDestroy()
{
    UnsubscribeFromStore();
    if (shootingDelayTweenCase) shootingDelayTweenCase->Kill();
}

void CharacterEnemy::OnCombatStart()
{
    // Comes before the check for death, so that from combat on a hat picked in the store no longer
    // reaches this enemy, dead or alive.
    UnsubscribeFromStore();
    if (isDead) return;
    if (currentScenario && scenarioCase) currentScenario->InvokeScenario(*scenarioCase);
    if (enableTarget) {
        if (showHandClickingTarget)
            EnableTargetWithHand();
        else
            EnableTarget();
    }
    // EnableAiming turns a running enemy away, so an enemy with both settings on runs and does not
    // shoot.
    if (enableAiming) EnableAiming();
    if (isRunning) {
        if (Animator* animator = characterAnimator.Get()) {
            animator->SetBool(ANIMATION_RUN_HASH, true);
            // A random starting point in the walk cycle keeps enemies that set off together out of
            // step.
            animator->Play(ANIMATION_WALKING_HASH, 0, Random::Range(0.0f, 1.0f));
        }
    }
    // From here on FixedUpdate may move a running enemy, and OnBodyPartHitted may start the aiming
    // again after a hit.
    isCombatActive = true;
}

bool CharacterEnemy::IsFarFromPlay() const
{
    LevelController* level = LevelController::instance.Get();
    // A hit enemy may carry foam jointed to its bones, which only a moving bone takes along.
    if (!level || stageIndex < 0 || isDead || health < hitsToKill) return false;
    // The limit itself still counts as near: with the player on stage 2, an enemy on stage 2 +
    // NEAR_STAGES is live and one a stage further is held. A missing level or a negative stage
    // index counts as near as well.
    return stageIndex > level->CurrentStageIndex + NEAR_STAGES;
}

void CharacterEnemy::UpdateHeldBodies()
{
    bool hold = IsFarFromPlay();
    // Runs on every fixed step but touches the bodies only when the answer changes, for example
    // when the player comes near or a hit takes health.
    if (hold == areBodiesHeld) return;
    areBodiesHeld = hold;
    for (const Ref<BodyHitPoint>& part : bodyParts)
        if (BodyHitPoint* p = part.Get())
            if (Rigidbody* body = p->ObjectRigidbody()) body->SetHeld(hold);
    // A gun that has left the hand is not held along with its enemy.
    if (GunBehaviour* gun = gunBehaviour.Get())
        if (Rigidbody* body = gun->ObjectRigidbody()) body->SetHeld(hold && !isGunKnockedOut);
    if (Rigidbody* body = hatBehaviour.hatRigidbody.Get()) body->SetHeld(hold);
}

void CharacterEnemy::FixedUpdate()
{
    // These two come before the early return below because standing enemies need them as well as
    // running ones.
    UpdateHeldBodies();
    ResumeDeferredAiming();
    if (isWarningEnabled && warningTransform && playerTransform)
        warningTransform->LookAt(playerTransform->position());

    if (!isRunning || isDead || !isCombatActive) return;
    // EnableAiming, which also looks the player up, returns early for a running enemy, so the
    // lookup has to happen here.
    if (!playerTransform) playerTransform = PlayerController::PlayerTransform();
    Transform* player = playerTransform.Get();
    if (!player) return;

    Transform* self = transform();
    Vector3 position = self->position();
    Vector3 goal = player->position();
    // Levelled to the enemy's own height, so that it neither climbs nor sinks towards the player.
    goal.y = position.y;
    Vector3 toGoal = goal - position;
    float distance = toGoal.magnitude();
    float step = runningSpeed * Time::fixedDeltaTime;
    // Stops on the goal instead of overshooting. With a step of 0.1 and 4 to go, the factor is
    // 0.025 and the enemy moves 0.1; with 0.05 to go, it lands on the goal. The test for zero also
    // keeps the division defined.
    Vector3 next = distance <= step || distance <= 0 ? goal : position + toGoal * (step / distance);
    self->SetPosition(next);
    // On the goal there is no direction left to look in, so the enemy keeps the one it has.
    if ((goal - next).magnitude() > 1e-5f) self->LookAt(goal);

    // Measured to the player's real position, not the levelled goal, so a difference in height
    // counts. The call repeats on every fixed step while the enemy stays this close.
    if ((player->position() - self->position()).magnitude() < TOO_CLOSE_DISTANCE)
        PlayerController::OnEnemyTooClose();
}

// Left empty: the body parts report their hits to OnBodyPartHitted instead.
void CharacterEnemy::OnHitPointTriggered(Vector3, Vector3, const BulletData&) {}

void CharacterEnemy::Die()
{
    if (isDead) return;
    // Set before anything else, so that a second call, even one made by a listener of OnEnemyDied
    // below, returns at once.
    isDead = true;

    DisableAiming();

    if (Renderer* body = skinnedMeshRenderer.Get()) {
        // Reads the renderer's present overrides into the block first, so that the fade changes
        // the grayscale and keeps the others.
        body->GetPropertyBlock(materialPropertyBlock);
        DOPropertyBlockFloat(body, GRAYSCALE_ID, materialPropertyBlock, 1.0f, GRAYSCALE_TIME)
            ->SetEasing(Ease::Type::CircIn);
    }

    DisableTarget();
    // The ragdoll falls from where the body is: a push still sliding the root would drag it along.
    if (hitMovementTweenCase && !hitMovementTweenCase->isCompleted) hitMovementTweenCase->Kill();
    DisableBodyPartsSickParents();
    SetRegdollState(true);
    DropGun();
    hatBehaviour.DetachHat();

    OnEnemyDied.Invoke();

    const Sounds& sounds = AudioController::Sounds();
    AudioController::PlaySound(Random::value() < 0.5f ? sounds.scream1 : sounds.scream2, 1.0f, 1.0f);
}

void CharacterEnemy::DisableBodyPartsSickParents()
{
    for (auto& part : bodyParts)
        if (BodyHitPoint* p = part.Get())
            if (StickBehaviour* stick = p->StickBehaviour()) stick->ResetParent();
}

// The animator and the physics would both drive the bones, so one is switched off as the other
// comes on: `true` stops the animator and simulates the bodies, `false` does the reverse.
void CharacterEnemy::SetRegdollState(bool state)
{
    if (Animator* animator = characterAnimator.Get()) animator->SetEnabled(!state);
    for (auto& part : bodyParts)
        if (BodyHitPoint* p = part.Get()) p->SetPhysicsState(state);
}

// Triggers are left out because they push nothing. The components are read anew on each call, so
// the list holds what the bones carry at that moment.
std::vector<Collider*> CharacterEnemy::BoneColliders() const
{
    std::vector<Collider*> solids;
    for (const auto& part : bodyParts)
        if (BodyHitPoint* p = part.Get())
            for (Collider* c : p->gameObject()->GetComponents<Collider>())
                if (!c->isTrigger()) solids.push_back(c);
    return solids;
}

void CharacterEnemy::IgnoreCollisionsBetweenBones()
{
    const std::vector<Collider*> solids = BoneColliders();
    // Starting `k` at i + 1 covers each pair once and pairs no collider with itself: 11 colliders
    // make 55 pairs. Without this, bones that overlap at a joint would push each other apart once
    // they are simulated.
    for (size_t i = 0; i < solids.size(); ++i)
        for (size_t k = i + 1; k < solids.size(); ++k)
            Physics::IgnoreCollision(*solids[i], *solids[k]);
}

// Lets go of the gun but does not stop an aim under way, so Die and ThrowLimb call DisableAiming
// first. gunBehaviour stays set, as the watch below still needs it.
void CharacterEnemy::DropGun()
{
    GunBehaviour* gun = gunBehaviour.Get();
    if (!gun) return;
    isGunKnockedOut = true;
    // Keeps the world pose, so the gun starts falling from where the hand held it.
    gun->transform()->SetParent(nullptr, true);
    // The gun starts inside the hand that held it: the flung arm would bat it away at the arm's speed.
    for (Collider* gunCollider : gun->gameObject()->GetComponents<Collider>())
        for (Collider* bone : BoneColliders())
            Physics::IgnoreCollision(*gunCollider, *bone);
    gun->SetPhysicsState(true);
    // Never hit (a shock wave): the push comes from the enemy itself rather than the world's origin.
    Vector3 centre = lastBodyPart ? lastHitPosition : transform()->position();
    // A knock, not a shot: the gun tumbles a metre or two away.
    if (Rigidbody* body = gun->GetComponent<Rigidbody>())
        body->AddExplosionForce(GUN_DROP_SPEED, centre, GUN_DROP_RADIUS, 0.0f, ForceMode::VelocityChange);
    WatchDroppedGun();
}

void CharacterEnemy::WatchDroppedGun()
{
    // One watch at a time: a pending one is killed before the next is set. CheckDroppedGun calls
    // back here, which makes this a poll every GUN_WATCH_INTERVAL.
    if (droppedGunWatch_ && !droppedGunWatch_->isCompleted) droppedGunWatch_->Kill();
    Ref<CharacterEnemy> self(this);
    droppedGunWatch_ = Tween::DelayedCall(GUN_WATCH_INTERVAL, [self] {
        if (CharacterEnemy* enemy = self.Get()) enemy->CheckDroppedGun();
    });
}

void CharacterEnemy::CheckDroppedGun()
{
    GunBehaviour* gun = gunBehaviour.Get();
    // Returning without a new call to WatchDroppedGun ends the watch, here for a gun that is gone
    // or switched off and below for one that was lost.
    if (!gun || !gun->gameObject()->activeInHierarchy()) return;
    // Off the edge of the level nothing would ever stop it; it goes once it is out of sight below the floor.
    // One lying on the floor is still watched: a shock wave may yet sweep it over the edge.
    Vector3 at = gun->transform()->position();
    RaycastHit ground;
    // Depth alone is not enough, since the gun may be over a lower floor: it goes only if the ray
    // straight down finds no ground either.
    bool belowFloor = at.y < transform()->position().y - GUN_LOST_DEPTH;
    if (belowFloor && !Physics::Raycast(at, Vector3::down(), ground, Physics::INFINITY_DISTANCE,
                                        Physics::DEFAULT_RAYCAST_LAYERS, QueryTriggerInteraction::Ignore)) {
        gun->gameObject()->SetActive(false);
        return;
    }
    WatchDroppedGun();
}

void CharacterEnemy::AddForceToBodyParts(Vector3 direction, float force)
{
    for (auto& part : bodyParts)
        if (BodyHitPoint* p = part.Get())
            if (Rigidbody* body = p->ObjectRigidbody()) body->AddForce(direction * force);
}

void CharacterEnemy::PlaySpecialAnimation()
{
    if (Animator* animator = characterAnimator.Get()) animator->Play(ANIMATION_SPECIAL_HASH);
}

void CharacterEnemy::SetRuntimeAnimatorController(AnimatorController* animatorController)
{
    if (Animator* animator = characterAnimator.Get())
        animator->SetRuntimeAnimatorController(animatorController);
}

namespace {
// A step of the sequence, run only while its enemy lives.
TweenCallback SequenceStep(CharacterEnemy* enemy, void (CharacterEnemy::*step)())
{
    // The Ref covers an enemy that no longer exists. A dead one still does, so each step also asks
    // CanKeepAiming before it acts.
    Ref<CharacterEnemy> self(enemy);
    return [self, step] {
        if (CharacterEnemy* e = self.Get()) (e->*step)();
    };
}
} // namespace

void CharacterEnemy::EnableAiming()
{
    // Called at the start of combat, after hits and by ResumeDeferredAiming; the test of isAiming
    // keeps a second chain from starting beside the first.
    if (isAiming || isDead || isGunKnockedOut || isRunning || !gunBehaviour) return;
    // The clock of the first wait must not run while the player cannot see the stage or answer it.
    if (!GameController::IsPlayViewClear()) {
        isAimingDeferred = true;
        return;
    }
    isAimingDeferred = false;
    isAiming = true;
    playerTransform = PlayerController::PlayerTransform();
    float wait = Random::Range(minMaxAimDelay.firstValue, minMaxAimDelay.secondValue);
    // The first wait is held like the later ones, so that a death or a knocked-out gun cancels it too: a gun
    // lying on the floor must never fire.
    shootingDelayTweenCase = nullptr;
    if (wait <= 0) {
        RaiseGun();
        return;
    }
    // First link of the chain: RaiseGun, ShowWarningAndWait and Shoot follow. Undisturbed, the
    // shot comes after wait + GUN_RAISED_TIME + WARNING_TIME, and each step stores its own delay
    // in the same handle.
    shootingDelayTweenCase = Tween::DelayedCall(wait, SequenceStep(this, &CharacterEnemy::RaiseGun));
}

// Asked on every fixed step. A death or a lost gun drops the request for good; otherwise it stands
// until the view is clear, and EnableAiming takes the flag down when it starts.
void CharacterEnemy::ResumeDeferredAiming()
{
    if (!isAimingDeferred) return;
    if (isDead || isGunKnockedOut) {
        isAimingDeferred = false;
        return;
    }
    if (GameController::IsPlayViewClear()) EnableAiming();
}

void CharacterEnemy::RaiseGun()
{
    if (!CanKeepAiming()) return;
    if (Animator* animator = characterAnimator.Get()) animator->SetBool(ANIMATION_AIM_HASH, true);
    shootingDelayTweenCase =
        Tween::DelayedCall(GUN_RAISED_TIME, SequenceStep(this, &CharacterEnemy::ShowWarningAndWait));
}

void CharacterEnemy::ShowWarningAndWait()
{
    if (!CanKeepAiming()) return;
    EnableWarning();
    shootingDelayTweenCase = Tween::DelayedCall(WARNING_TIME, SequenceStep(this, &CharacterEnemy::Shoot));
}

void CharacterEnemy::Shoot()
{
    if (!CanKeepAiming()) return;
    if (Animator* animator = characterAnimator.Get()) {
        animator->SetBool(ANIMATION_AIM_HASH, false);
        animator->SetTrigger(ANIMATION_SHOOT_HASH);
    }
    GunBehaviour* gun = gunBehaviour.Get();
    if (!playerTransform) playerTransform = PlayerController::PlayerTransform();
    if (playerTransform) {
        Transform* muzzle = gun->ShootPoint() ? gun->ShootPoint() : gun->transform();
        // The vector from the muzzle to the aim point, not normalised: its length is the distance
        // between them.
        gun->Shoot(PlayerAimPoint() - muzzle->position(), false);
    }
    DisableWarning();
    // One sequence gives one shot. Clearing the flag lets the next call of EnableAiming begin
    // another.
    isAiming = false;
}

// Aims at the middle of the player's first enabled solid collider, else of the first enabled
// trigger, else at the transform's position. With a trigger A and solids B and C in that order, A
// is taken first, B replaces it and C changes nothing. Without a player the result is zero, so
// Shoot checks for one beforehand.
Vector3 CharacterEnemy::PlayerAimPoint() const
{
    Transform* player = playerTransform.Get();
    if (!player) return Vector3::zero();
    const Collider* body = nullptr;
    for (const Collider* collider : player->gameObject()->GetComponents<Collider>()) {
        if (!collider->enabled()) continue;
        if (!body || (body->isTrigger() && !collider->isTrigger())) body = collider;
    }
    return body ? body->bounds().center : player->position();
}

void CharacterEnemy::DisableAiming()
{
    // Aiming that was merely put off does not count as aiming and passes by here;
    // ResumeDeferredAiming drops it when the enemy is dead or has lost its gun.
    if (!isAiming) return;
    if (shootingDelayTweenCase && !shootingDelayTweenCase->isCompleted) shootingDelayTweenCase->Kill();
    shootingDelayTweenCase = nullptr;
    if (isWarningEnabled) DisableWarning();
    // The arm comes down: there is nothing left to aim at, or nothing to aim with.
    if (Animator* animator = characterAnimator.Get()) animator->SetBool(ANIMATION_AIM_HASH, false);
    isAiming = false;
}

void CharacterEnemy::EnableWarning()
{
    if (!enableWarning) return;
    // While this is set, FixedUpdate keeps warningTransform turned towards the player, even if no
    // marker could be spawned.
    isWarningEnabled = true;
    GameObject* marker = LevelController::SpawnWarning(warningTransform.Get());
    warningActiveTransform = marker ? marker->transform() : nullptr;
}

void CharacterEnemy::DisableWarning()
{
    if (!enableWarning) return;
    isWarningEnabled = false;
    // The marker shown now is the one given back when the shrink ends, whatever is shown by then; and once
    // it is on its way back nothing here may touch it again, as the pool may hand it to another enemy.
    Transform* marker = warningActiveTransform.Get();
    warningActiveTransform.Reset();
    if (!marker) return;
    Ref<Transform> shrinking(marker);
    // On unscaled time the marker goes on shrinking while the game's time is slowed or stopped.
    TweenCaseRef<> shrink = DOScale(marker, 0.0f, WARNING_SHRINK_TIME, {.unscaledTime = true});
    shrink->SetEasing(Ease::Type::CircOut);
    shrink->OnComplete([shrinking] {
        Transform* t = shrinking.Get();
        if (!t) return;
        // Taken off the enemy before it is switched off; left as a child, it would be destroyed
        // together with the enemy.
        t->SetParent(nullptr, true);
        t->gameObject()->SetActive(false);
    });
    // The shrink replaces a pop-in still under way, which would otherwise grow the marker back.
    if (WarningBehaviour* warning = marker->GetComponent<WarningBehaviour>()) warning->SetScaleTween(shrink);
}

void CharacterEnemy::EnableTarget()
{
    // One marker per enemy: a second call must not leave the first one behind for good.
    if (TargetBehaviour* shown = activeTargetBehaviour.Get()) shown->DisableImmediately();
    activeTargetBehaviour = LevelController::SpawnTarget(targetTransform.Get(), targetScale);
}

void CharacterEnemy::EnableTargetWithHand()
{
    EnableTarget();
    LevelController::SpawnTutorialHand(targetTransform.Get());
}

void CharacterEnemy::DisableTarget()
{
    ReleaseTarget(false);
}

void CharacterEnemy::DisableTargetImmediately()
{
    ReleaseTarget(true);
}

void CharacterEnemy::ReleaseTarget(bool immediately)
{
    TargetBehaviour* target = activeTargetBehaviour.Get();
    if (!target) return;
    if (immediately)
        target->DisableImmediately();
    else
        target->Disable();
    // Forgetting the marker makes a second release do nothing. The hand is let go along with it,
    // so an enemy without an active target leaves the hand alone.
    activeTargetBehaviour.Reset();
    DisableTutorialHand();
}

void CharacterEnemy::DisableTutorialHand()
{
    if (!showHandClickingTarget) return;
    // There is one hand for the whole level, at the enemy that asked for it last: another enemy leaving
    // must not take it away from that one.
    TutorialHandBehaviour* hand = LevelController::tutorialHandBehaviour.Get();
    // A hand that points at nothing passes this test and is switched off too.
    if (hand && hand->pointTarget && hand->pointTarget != targetTransform) return;
    LevelController::DisableTutorialHand();
}

void CharacterEnemy::ShowHitEmotion()
{
    Transform* holder = emotionTransform ? emotionTransform.Get() : transform();
    Emotion::Type type = HIT_EMOTIONS[Random::Range(0, static_cast<int>(HIT_EMOTIONS.size()))];
    EmotionsController::SpawnEmotion(type, holder->position(), EMOTION_SCALE);
}

void CharacterEnemy::ShowDeadEmotion()
{
    Transform* holder = emotionTransform ? emotionTransform.Get() : transform();
    EmotionsController::SpawnEmotion(Emotion::Type::Dead, holder->position(), EMOTION_SCALE);
}

void CharacterEnemy::OnBodyPartHitted(BodyHitPoint* bodyPart, Vector3 direction, Vector3 hitPosition,
                                      const BulletData&)
{
    if (isDead || !bodyPart) return;
    // Both are stored before any call to Die, as DropGun pushes the gun away from the last hit
    // position.
    lastHitPosition = hitPosition;
    lastBodyPart = bodyPart;
    health -= 1;
    // A hit on the head kills whatever health is left. With hitsToKill at 3, hits elsewhere leave
    // 2, then 1, and the third one kills.
    if (bodyPart->BodyPartType() == BodyHitPoint::Type::Head) health = 0;

    if (health <= 0) {
        // The foam comes first, so that its new stick object is there when Die resets the stick
        // parents. A killing hit leaves foam even with spawnFoamOnHit off.
        bodyPart->SpawnFoam();
        Die();
        Ref<CharacterEnemy> self(this);
        // The push waits for a later fixed step, when the bodies that Die has just set free can
        // take it. An enemy that has stuck to something by then is not flung.
        Tween::NextFrame(
            [self, direction] {
                CharacterEnemy* enemy = self.Get();
                if (!enemy || enemy->isCharacterSticked) return;
                BodyHitPoint* last = enemy->lastBodyPart.Get();
                Vector3 force = direction * DEATH_FLING_FORCE;
                for (auto& part : enemy->bodyParts) {
                    BodyHitPoint* p = part.Get();
                    // The part that was hit is skipped here and pushed after the loop, so it gets
                    // the force once like the others.
                    if (!p || p == last) continue;
                    if (Rigidbody* body = p->ObjectRigidbody()) body->AddForce(force);
                }
                if (last)
                    if (Rigidbody* body = last->ObjectRigidbody()) body->AddForce(force);
            },
            1, false, TweenType::FixedUpdate);
        return;
    }

    if (!isFirstEmotionsShown) {
        if (showEmotionOnHit) ShowHitEmotion();
        // Set even when emotions are off: the first hit the enemy survives uses up the chance.
        isFirstEmotionsShown = true;
    }

    PlayHitAnimation();
    if (spawnFoamOnHit) bodyPart->SpawnFoam();
    if (moveOnHit && !isCharacterSticked) PushBack(direction);

    // Sets the pending step back to its start instead of cancelling it, so a hit delays the gun,
    // the warning or the shot, while steps already done stay done.
    if (shootingDelayTweenCase && !shootingDelayTweenCase->isCompleted) shootingDelayTweenCase->state = 0;

    // Runs before the aiming below: a hit on the left arm drops the gun here, and EnableAiming
    // then refuses.
    if (useRig) ThrowLimb(static_cast<int>(bodyPart->BodyPartType()));

    // A hit reaches an enemy whose stage the player has not reached only by a stray shot: it reacts, but
    // does not take up a fight that has not begun.
    if (isCombatActive) EnableAiming();
}

void CharacterEnemy::PlayHitAnimation()
{
    if (Animator* animator = characterAnimator.Get())
        animator->Play(ANIMATION_HIT_HASHES[hitAnimationIndex], 0, 0.02f);
    // Steps through the hit animations in order and wraps round: 0, 1, 2, then 0 again.
    hitAnimationIndex = (hitAnimationIndex + 1) % static_cast<int>(ANIMATION_HIT_HASHES.size());
}

void CharacterEnemy::PushBack(Vector3 direction)
{
    Vector3 offset = direction * HIT_PUSH_DISTANCE;
    // The vertical part is dropped and not made up for, so a steep shot pushes less: a direction
    // of (0, -0.8, 0.6) moves the enemy 0.6 of HIT_PUSH_DISTANCE.
    offset.y = 0;
    // The push moves the body without physics: stop it at the level's walls, or a hit enemy slides through
    // a wall out of sight and its stage can never be cleared. The body's edge reaches the wall, so a
    // foamed limb still touches it and sticks.
    if (PhysicsHelper::LAYER_ENVIRONMENT >= 0 && offset.sqrMagnitude() > 0) {
        const float length = offset.magnitude();
        RaycastHit wall;
        if (Physics::SphereCast(transform()->position() + Vector3(0, PUSH_PROBE_HEIGHT, 0), PUSH_PROBE_RADIUS,
                                offset / length, wall, length, 1 << PhysicsHelper::LAYER_ENVIRONMENT,
                                QueryTriggerInteraction::Ignore))
            offset = offset * (wall.distance / length);
    }
    // An older push still running would drag the enemy on towards its own goal.
    if (hitMovementTweenCase && !hitMovementTweenCase->isCompleted) hitMovementTweenCase->Kill();
    hitMovementTweenCase =
        DOMove(this, transform()->position() + offset, HIT_PUSH_TIME, {.tweenType = TweenType::FixedUpdate});
}

void CharacterEnemy::ThrowLimb(int kind)
{
    const LimbReaction* limb = LimbFor(kind);
    if (!limb) return;
    if (limb->dropsGun) {
        // Aiming stops before the gun goes, so that no pending step can fire a gun that has left
        // the hand.
        DisableAiming();
        DropGun();
    }
    TwoBoneIKConstraint* constraint = (this->*(limb->constraint)).Get();
    Transform* controller = (this->*(limb->controller)).Get();
    if (constraint) {
        Ref<TwoBoneIKConstraint> ik(constraint);
        // Blends the limb from the animation over to the IK goal. The Ref lets the tween outlive
        // the constraint.
        Tween::DoFloat(0.0f, 1.0f, LIMB_THROW_TIME, [ik](float value) {
            if (TwoBoneIKConstraint* c = ik.Get()) c->weight = value;
        })->SetEasing(Ease::Type::ExpoOut);
    }
    if (controller) {
        Animator* animator = characterAnimator.Get();
        // Starts the controller at the limb's present place, so that the throw leaves from there
        // without a jump. If the bone is not found, it starts from where it last was.
        if (Transform* start = animator ? animator->GetBoneTransform(limb->startBone) : nullptr)
            controller->SetPosition(start->position());
        DOLocalMove(controller, limb->goal, LIMB_THROW_TIME)->SetEasing(Ease::Type::ExpoOut);
    }
}

void CharacterEnemy::OnBodyPartSticked(BodyHitPoint*)
{
    // Comes before the early return, so that an enemy that stuck while alive still shows this when
    // another part sticks after its death.
    if (isDead && showEmotionOnDead) ShowDeadEmotion();
    if (isCharacterSticked) return;
    // From now on hits no longer push the enemy back and its death no longer flings it; a push
    // still running is stopped here, or it would drag the body away from where it stuck.
    isCharacterSticked = true;
    if (hitMovementTweenCase && !hitMovementTweenCase->isCompleted) hitMovementTweenCase->Kill();
}

} // namespace Lumora::Sudsfire
