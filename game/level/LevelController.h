#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <vector>

namespace Engine {
class ParticleSystem;
}

namespace Lumora {
class Pool;
}

namespace Lumora::Sudsfire {

class FoamBehaviour;
class LevelStage;
class TargetBehaviour;
class TutorialHandBehaviour;
class PlayerController;
struct LevelData;
struct LevelsDatabase;

/// Builds the current level from its data, runs it stage by stage and owns the small effects many gameplay
/// objects spawn. One per game scene, reachable through `instance`; most services are static so that
/// enemies, hit points and props can call them without a reference.
///
/// A level is a chain of stages laid end to end: each stage is placed where the previous one's
/// next-stage anchor says. The player stands at a stage until it reports itself clear, then travels along a
/// smoothed path to the next stage's start point; clearing the last stage completes the level.
class LevelController : public Engine::Behaviour
{
public:
    int levelCompleteReward = 0; // coins offered on the level-complete page
    Engine::GameObject* targetTemplate = nullptr;
    Engine::GameObject* warningTemplate = nullptr;
    Engine::GameObject* foamTemplate = nullptr;
    Engine::GameObject* foamSplashTemplate = nullptr;
    Engine::GameObject* tutorialHandTemplate = nullptr;

    const LevelsDatabase* levelsDatabase = nullptr;
    Engine::Ref<Engine::GameObject> levelRoot; // "[Level]": holds the built stages
    Engine::Ref<PlayerController> player;
    std::vector<Engine::Ref<LevelStage>> levelStages; // the built stages, in play order
    int CurrentStageIndex = 0;                        // the stage the player is at or leaving

    static inline Engine::Ref<LevelController> instance;
    static inline Pool* targetPool = nullptr;
    static inline Pool* warningPool = nullptr;
    static inline Pool* foamPool = nullptr;
    static inline Pool* foamSplashPool = nullptr;
    static inline Engine::Ref<TutorialHandBehaviour> tutorialHandBehaviour; // the single tutorial hand

    void Fields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    /// Keeps the database; takes the player from its class-wide instance (initialised before this call).
    void Init(const LevelsDatabase* database);
    /// Builds the level for a level index: the stages chained from the origin and dressed in the level's
    /// environment, the player at the first.
    void LoadLevel(int levelIndex);
    /// Destroys the built level (at the end of the frame, with everything parented under it).
    void UnloadLevel();
    /// Starts play at the current stage.
    void StartGameplay();
    void EnableShooting();
    void DisableShooting();

    /// Path points per control point of the travel between two stages.
    static constexpr float PATH_SMOOTHNESS = 10.0f;
    /// Copies of a level's stage templates under `root`, each placed at the previous one's next-stage anchor
    /// (the first at the root), in play order. Entries without a LevelStage are placed but not listed.
    static std::vector<Engine::Ref<LevelStage>> BuildStages(const LevelData& level, Engine::Transform& root);
    /// The smoothed travel from a stage to the next: the stage's camera path, then the next stage's start
    /// point (none: the path stays the camera path).
    static std::vector<Engine::Vector3> TravelPath(const LevelStage& from,
                                                   const Engine::Transform* nextStart);

    static LevelStage* CurrentStage();
    /// Read only during a transition from a stage that is not the last.
    static LevelStage* NextStage();
    static int LevelCompleteReward();
    /// The tutorial hand's object is active in the scene.
    static bool IsTutorialHandActive();

    /// The current stage's enemies are all dead.
    static void OnStageCompleted();
    /// The player's travel to the next stage has ended.
    static void OnPlayerReachedNextStage();

    /// A foam splash effect at a world position, scaled uniformly; playing.
    static Engine::ParticleSystem* SpawnFoamSplash(Engine::Vector3 position, float scale);
    /// A foam blob from the "Foam" pool at a world position, parented to `parent` (none: the scene root) and
    /// burst out to a size drawn between minSize and maxSize (both included). None without a foam pool.
    static FoamBehaviour* SpawnFoam(Engine::Vector3 position, float minSize, float maxSize,
                                    Engine::Transform* parent);

    /// A target marker from the "Target" pool, scaled uniformly, parented to `target` at its origin and
    /// fading in. None (with an error) without a target or a usable pool.
    static TargetBehaviour* SpawnTarget(Engine::Transform* target, float scale);
    /// A warning marker from the "Warning" pool at `target`'s origin, popping in from nothing: to 1.1 in 0.3
    /// s, then to 1 in 0.05 s, in unscaled time. The caller deactivates it to give it back. None (with an
    /// error) without a target or a usable pool.
    static Engine::GameObject* SpawnWarning(Engine::Transform* target);
    /// Shows the tutorial hand at `target`'s world position (not parented).
    static void SpawnTutorialHand(Engine::Transform* target);
    /// Detaches the tutorial hand from any parent and hides it.
    static void DisableTutorialHand();

private:
    void OnStageReached();
    void StageCompleted();
    void StartTransitionToTheNextStage();
    static Pool* CreatePool(const char* name, Engine::GameObject* poolTemplate, int size);
    void CreateTutorialHand();
    // The game page's progress bar and level caption.
    void ShowLevelOnGamePage(int levelIndex);
    void ShowProgressOnGamePage(float progress);

    bool isTransitioning = false; // the player is travelling to the next stage
};

} // namespace Lumora::Sudsfire
