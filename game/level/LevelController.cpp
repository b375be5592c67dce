/*
 * Builds a level from stage templates, walks the player through its stages and hands out the
 * pooled markers, foam and splashes. LoadLevel builds the stages and resets the index to 0;
 * StartGameplay then reports the first stage as reached. Completing a stage starts the travel to
 * the next, and the player's arrival there raises the index and reports again, until the last
 * stage completes the level instead. Callers without a controller at hand go through `instance`,
 * and the spawn functions through pools that Awake creates, so outside the controller's life these
 * calls return null or do nothing.
 */
#include "game/level/LevelController.h"

#include "core/audio/AudioController.h"
#include "core/pool/Pool.h"
#include "core/pool/PoolManager.h"
#include "core/tween/TransformTweens.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/content/Registry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Transform.h"
#include "game/enemies/TargetBehaviour.h"
#include "game/enemies/TutorialHandBehaviour.h"
#include "game/enemies/WarningBehaviour.h"
#include "game/hits/FoamBehaviour.h"
#include "game/level/BaseEnemy.h"
#include "game/level/LevelStage.h"
#include "game/level/LevelsDatabase.h"
#include "game/player/PathSmoothTool.h"
#include "game/player/PlayerController.h"
#include "game/session/GameController.h"
#include "game/shooting/ShootingController.h"
#include "ui/framework/UIController.h"
#include "ui/pages/UIGame.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(LevelController);

namespace {
// The warning marker's pop-in: overshoot, then settle.
constexpr float WARNING_OVERSHOOT_SCALE = 1.1f;
// Both durations are unscaled seconds, so the marker settles at scale 1 after 0.3 + 0.05 = 0.35 s
// even in slow motion.
constexpr float WARNING_OVERSHOOT_DURATION = 0.3f;
constexpr float WARNING_SETTLE_DURATION = 0.05f;
} // namespace

void LevelController::Fields(FieldVisitor& v)
{
    v("levelCompleteReward", levelCompleteReward);
    v("targetTemplate", targetTemplate);
    v("warningTemplate", warningTemplate);
    v("foamTemplate", foamTemplate);
    v("foamSplashTemplate", foamSplashTemplate);
    v("tutorialHandTemplate", tutorialHandTemplate);
}

void LevelController::Awake()
{
    instance = this;

    targetPool = CreatePool("Target", targetTemplate, 1);
    warningPool = CreatePool("Warning", warningTemplate, 1);
    foamPool = CreatePool("Foam", foamTemplate, 1);
    foamSplashPool = CreatePool("FoamSplash", foamSplashTemplate, 3);

    CreateTutorialHand();
}

void LevelController::CreateTutorialHand()
{
    // Cleared first, so that each early return below leaves no hand, a state the tutorial hand
    // functions check for.
    tutorialHandBehaviour.Reset();
    if (!tutorialHandTemplate) return;
    GameObject* hand = Object::Instantiate(tutorialHandTemplate);
    hand->SetActive(false);
    TutorialHandBehaviour* behaviour = hand->GetComponent<TutorialHandBehaviour>();
    if (!behaviour) {
        Log::Error("[LevelController]: the tutorial hand template '" + hand->name +
                   "' has no TutorialHandBehaviour");
        // Without the behaviour nothing would keep a reference to this copy, and it would stay in
        // the scene unused.
        Object::Destroy(hand);
        return;
    }
    tutorialHandBehaviour = behaviour;
}

void LevelController::OnDestroy()
{
    // If another controller has woken since, the shared pointers are already its own, and clearing
    // them here would leave it without pools.
    if (instance.raw() != this) return;
    instance.Reset();
    // The pools belong to the scene's registry and go with it.
    targetPool = warningPool = foamPool = foamSplashPool = nullptr;
}

Pool* LevelController::CreatePool(const char* name, GameObject* poolTemplate, int size)
{
    return PoolManager::AddPool(PoolSettings(name, Ref<GameObject>(poolTemplate), size, true));
}

void LevelController::Init(const LevelsDatabase* database)
{
    // Has to run before LoadLevel, which finds no level without the database and cannot place the
    // player without the reference taken here.
    levelsDatabase = database;
    player = PlayerController::GetPlayer();
}

void LevelController::LoadLevel(int levelIndex)
{
    UnloadLevel();
    const LevelData* level = levelsDatabase ? levelsDatabase->GetLevel(levelIndex) : nullptr;
    // The list and the index are reset before the check for a missing level, so a failed load
    // leaves no stages and CurrentStage() returns null. The empty root is kept in `levelRoot` for
    // the next UnloadLevel to remove.
    levelStages.clear();
    GameObject* root = GameObject::Create("[Level]");
    levelRoot = root;
    CurrentStageIndex = 0;
    if (!level) {
        Log::Error("[LevelController]: there is no level to load: the levels database is missing or empty");
        return;
    }

    levelStages = BuildStages(*level, *root->transform());
    // Enemies far ahead of the player can let their bodies rest until their stage comes near.
    for (size_t i = 0; i < levelStages.size(); ++i)
        for (const Ref<BaseEnemy>& enemy : levelStages[i]->Enemies())
            if (BaseEnemy* e = enemy.Get()) e->stageIndex = static_cast<int>(i);
    if (const EnvironmentData* environment = level->Environment()) {
        // Takes the root, so it comes after BuildStages has hung the stages under it.
        environment->ApplyMaterials(*root);
        environment->ApplyLighting();
    }

    ShowLevelOnGamePage(GameController::LevelIndex());
    // Shooting stays off until StartGameplay reports the first stage. Only the player hears of the
    // stage here; the stage itself is told in OnStageReached.
    ShootingController::SetShootingState(false);
    if (player && CurrentStage()) player->OnStageReached(*CurrentStage());
}

// Chains the stages end to end: the first stands at the root, and each later one at the
// NextStagePosition of the last stage built. That anchor belongs to the placed copy, so a copy
// must be in position before the next one is made.
std::vector<Ref<LevelStage>> LevelController::BuildStages(const LevelData& level, Transform& root)
{
    std::vector<Ref<LevelStage>> stages;
    for (GameObject* stageTemplate : level.Stages()) {
        // Empty entries are skipped, so stage indices count the stages built, not the entries in
        // the level data.
        if (!stageTemplate) continue;
        Transform* anchor = stages.empty() ? &root : stages.back()->NextStagePosition();
        if (!anchor) anchor = &root;
        GameObject* copy = Object::Instantiate(stageTemplate, &root);
        copy->transform()->SetPositionAndRotation(anchor->position(), anchor->rotation());
        // A copy without a LevelStage stays in the level as scenery but gets no index, and the
        // next copy is anchored to the last real stage.
        if (LevelStage* stage = copy->GetComponent<LevelStage>()) stages.push_back(Ref<LevelStage>(stage));
    }
    return stages;
}

std::vector<Vector3> LevelController::TravelPath(const LevelStage& from, const Transform* nextStart)
{
    std::vector<Vector3> path = from.GetCameraPath();
    // Added before the smoothing, so the last leg into the next stage is smoothed with the rest.
    // With no next start the path ends where the stage's own camera path does.
    if (nextStart) path.push_back(nextStart->position());
    return PathSmoothTool::Smooth(path, PATH_SMOOTHNESS);
}

void LevelController::UnloadLevel()
{
    // All stages are children of the root and go with it. The stage list keeps its entries until
    // LoadLevel clears it.
    if (levelRoot) Object::Destroy(levelRoot.Get());
    levelRoot.Reset();
}

void LevelController::StartGameplay()
{
    if (player) player->isActive = true;
    OnStageReached();
}

void LevelController::EnableShooting()
{
    ShootingController::SetShootingState(true);
}

void LevelController::DisableShooting()
{
    ShootingController::SetShootingState(false);
}

LevelStage* LevelController::CurrentStage()
{
    if (!instance) return nullptr;
    int i = instance->CurrentStageIndex;
    if (i < 0 || i >= static_cast<int>(instance->levelStages.size())) return nullptr;
    return instance->levelStages[i].Get();
}

LevelStage* LevelController::NextStage()
{
    if (!instance) return nullptr;
    // Null on the last stage: with three stages and the index at 2, i is 3 and fails the range
    // check.
    int i = instance->CurrentStageIndex + 1;
    if (i < 0 || i >= static_cast<int>(instance->levelStages.size())) return nullptr;
    return instance->levelStages[i].Get();
}

int LevelController::LevelCompleteReward()
{
    return instance ? instance->levelCompleteReward : 0;
}

bool LevelController::IsTutorialHandActive()
{
    return tutorialHandBehaviour && tutorialHandBehaviour->gameObject()->activeInHierarchy();
}

void LevelController::OnStageReached()
{
    // Must be cleared before the stage is told. A stage with nothing left to fight can complete
    // inside that call and set the flag again; clearing it afterwards would switch shooting on
    // during the travel.
    isTransitioning = false;
    Log::Info("[LevelController]: stage " + std::to_string(CurrentStageIndex + 1) + " of " +
              std::to_string(levelStages.size()) + " reached");
    if (LevelStage* stage = CurrentStage()) stage->OnStageReached();
    // A stage that was clear on arrival has already started the travel on (or completed the level): shooting
    // stays off.
    if (!isTransitioning && GameController::IsGameActive()) ShootingController::SetShootingState(true);
}

void LevelController::OnStageCompleted()
{
    // A dead player's stage must not move it on, nor start the next stage's combat.
    if (!instance || !GameController::IsGameActive()) return;
    instance->StageCompleted();
}

void LevelController::StageCompleted()
{
    int count = static_cast<int>(levelStages.size());
    // The share of stages done, counting this one: finishing index 1 of 4 gives 2 / 4 = 0.5, and
    // the last stage gives 1. The casts keep the division from rounding down to 0.
    ShowProgressOnGamePage(static_cast<float>(CurrentStageIndex + 1) / static_cast<float>(count));
    if (CurrentStageIndex >= count - 1) {
        GameController::LevelComplete();
        return;
    }
    AudioController::PlaySound(AudioController::Sounds().win, 1.0f, 1.0f);
    StartTransitionToTheNextStage();
}

void LevelController::StartTransitionToTheNextStage()
{
    // The index does not change here: throughout the travel CurrentStage() is still the stage
    // being left.
    isTransitioning = true;
    ShootingController::SetShootingState(false);
    LevelStage* current = CurrentStage();
    LevelStage* next = NextStage();
    std::vector<Vector3> path =
        current ? TravelPath(*current, next ? next->PlayerStartPosition() : nullptr) : std::vector<Vector3>{};
    if (player) player->MoveAlongPath(std::move(path));
}

void LevelController::OnPlayerReachedNextStage()
{
    if (!instance || !GameController::IsGameActive()) return;
    LevelController& self = *instance;
    // Raised first, because CurrentStage() reads it in the next two steps. The player is told
    // before the stage is, so it has been handed its new stage when the combat there starts.
    self.CurrentStageIndex += 1;
    if (self.player && CurrentStage()) self.player->OnStageReached(*CurrentStage());
    self.OnStageReached();
}

void LevelController::ShowLevelOnGamePage(int levelIndex)
{
    if (UIGame* page = UIController::GetPage<UIGame>()) {
        // Set without animation, unlike the progress after a stage, so a new level's bar does not
        // run back from the old one's value.
        page->SetProgress(0);
        page->SetLevel(levelIndex);
    }
}

void LevelController::ShowProgressOnGamePage(float progress)
{
    if (UIGame* page = UIController::GetPage<UIGame>()) {
        page->SetProgressWithAnimation(progress);
        page->ShowCongratulationText();
    }
}

// Returns null when there is no pool or no object to take, and also when the splash has no
// particle system, though the object is then placed and active all the same.
ParticleSystem* LevelController::SpawnFoamSplash(Vector3 position, float scale)
{
    if (!foamSplashPool) return nullptr;
    GameObject* splash = foamSplashPool->GetPooledObject(true);
    if (!splash) return nullptr;
    splash->transform()->SetPosition(position);
    // Set on every use, since a pooled splash still has the scale of its last one.
    splash->transform()->SetLocalScale(Vector3(scale, scale, scale));
    splash->SetActive(true);
    ParticleSystem* particles = splash->GetComponent<ParticleSystem>();
    if (particles) particles->Play();
    return particles;
}

FoamBehaviour* LevelController::SpawnFoam(Vector3 position, float minSize, float maxSize, Transform* parent)
{
    if (!foamPool) return nullptr;
    GameObject* foam = foamPool->GetPooledObject(true);
    if (!foam) return nullptr;
    foam->transform()->SetParent(parent, true);
    foam->transform()->SetPosition(position);
    foam->SetActive(true);
    FoamBehaviour* behaviour = foam->GetComponent<FoamBehaviour>();
    if (!behaviour) {
        Log::Error("[LevelController]: the foam template '" + foam->name + "' has no FoamBehaviour");
        return nullptr;
    }
    // The size is drawn anew for each blob: with 1.3 and 1.5 its parts grow to a local scale
    // somewhere between the two.
    behaviour->Spawn(Random::Range(minSize, maxSize));
    return behaviour;
}

TargetBehaviour* LevelController::SpawnTarget(Transform* target, float scale)
{
    if (!target) {
        Log::Error("[LevelController]: SpawnTarget needs a target to put the marker on");
        return nullptr;
    }
    if (!targetPool) return nullptr;
    GameObject* marker = targetPool->GetPooledObject(true);
    if (!marker) return nullptr;
    TargetBehaviour* behaviour = marker->GetComponent<TargetBehaviour>();
    if (!behaviour) {
        Log::Error("[LevelController]: the target template '" + marker->name + "' has no TargetBehaviour");
        // Deactivating the marker makes it free in its pool again.
        marker->SetActive(false);
        return nullptr;
    }
    marker->SetActive(true);
    // Comes before SetTarget, which keeps the world scale, so the anchor's scale does not change
    // the marker's size. For an unparented marker with `scale` 0.5 and an anchor scaled by 2, the
    // size stays 0.5; set afterwards it would be 1.
    marker->transform()->SetLocalScale(Vector3(scale, scale, scale));
    behaviour->SetTarget(target);
    // Last, because it turns the marker towards the player from the place SetTarget has given it.
    behaviour->Enable();
    return behaviour;
}

GameObject* LevelController::SpawnWarning(Transform* target)
{
    if (!target) {
        Log::Error("[LevelController]: SpawnWarning needs a target to put the marker on");
        return nullptr;
    }
    if (!warningPool) return nullptr;
    GameObject* marker = warningPool->GetPooledObject(true);
    if (!marker) return nullptr;
    WarningBehaviour* behaviour = marker->GetComponent<WarningBehaviour>();
    if (!behaviour) {
        Log::Error("[LevelController]: the warning template '" + marker->name + "' has no WarningBehaviour");
        marker->SetActive(false);
        return nullptr;
    }
    marker->SetActive(true);
    behaviour->Init();

    Transform* t = marker->transform();
    // Here the parent comes first, so the scales below are relative to the anchor: at local scale
    // 1 on an anchor scaled by 2 the marker is twice its own size. WarningBehaviour::PlaceInView
    // measures the marker by the anchor's scale and relies on this.
    t->SetParent(target, true);
    t->SetLocalPosition(Vector3::zero());
    t->SetLocalScale(Vector3::zero());

    // The callback runs when the first tween ends, and the marker may be gone by then, so it holds
    // references it can test instead of raw pointers.
    Ref<Transform> markerTransform(t);
    Ref<WarningBehaviour> warning(behaviour);
    TweenCaseRef<> grow =
        DOScale(t, WARNING_OVERSHOOT_SCALE, WARNING_OVERSHOOT_DURATION, {.unscaledTime = true});
    grow->SetEasing(Ease::Type::CircOut);
    grow->OnComplete([markerTransform, warning] {
        if (!markerTransform || !warning) return;
        TweenCaseRef<> settle =
            DOScale(markerTransform.Get(), 1.0f, WARNING_SETTLE_DURATION, {.unscaledTime = true});
        settle->SetEasing(Ease::Type::CircOut);
        // Handing over the second tween too lets the marker's deactivation, or a shrink, stop the
        // pop-in in either phase.
        warning->SetScaleTween(settle);
    });
    behaviour->SetScaleTween(grow);
    return marker;
}

void LevelController::SpawnTutorialHand(Transform* target)
{
    if (!tutorialHandBehaviour) {
        Log::Warning("[LevelController]: there is no tutorial hand to show (no tutorialHandTemplate)");
        return;
    }
    if (!target) {
        Log::Error("[LevelController]: SpawnTutorialHand needs a target to point at");
        return;
    }
    TutorialHandBehaviour& hand = *tutorialHandBehaviour;
    // The facing, the target and the position are all set before the activation, so the hand never
    // shows at its previous spot. There is one hand, so a call while it is showing moves it to the
    // new target.
    hand.Init();
    hand.pointTarget = target;
    hand.transform()->SetPosition(target->position());
    hand.gameObject()->SetActive(true);
}

void LevelController::DisableTutorialHand()
{
    if (!tutorialHandBehaviour) return;
    tutorialHandBehaviour->pointTarget.Reset();
    // Awake makes the hand once, so it must not stay under a parent that could be destroyed and
    // take it along.
    tutorialHandBehaviour->transform()->SetParent(nullptr, true);
    tutorialHandBehaviour->gameObject()->SetActive(false);
}

} // namespace Lumora::Sudsfire
