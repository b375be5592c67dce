#pragma once

#include "core/save/SimpleSaveObjects.h"
#include "engine/scene/Component.h"

#include <memory>

namespace Lumora {
class CurrenciesController;
class UIController;
} // namespace Lumora

namespace Lumora::Sudsfire {

class LevelController;
class PlayerController;

/// What ended a level that was lost; the game-over page names it.
enum class LossCause
{
    Unknown,   // no cause given
    Shot,      // an enemy's shot reached the player
    Runner,    // a running enemy reached the player
    EnemyTouch // a living enemy's body touched the player
};
struct HatsDatabase;
struct LevelsDatabase;

/// The entry point of the game's logic and the owner of the state of play: whether a level is being played,
/// which level the player is on, and the switches between the pages.
///
///     state     IsGameActive  page                          left by
///     Menu      false         main menu                     the tap that starts play (OnTapToShoot)
///     Playing   true          game page                     LevelComplete or LevelFailed, the first one
///     Complete  false         game page, complete after 1 s OnCompletePageClosed (reload)
///     Failed    false         game over                     OnGameOverPageClosed / OnSkipLevelPressed
///     (reload)
///
/// Starting over is always a reload of the scene "Game"; class-wide state (the flag, the loaded save)
/// survives it, per-scene objects are rebuilt and a fresh controller starts again in Menu.
class GameController : public Engine::Behaviour
{
public:
    static constexpr const char* LEVEL_INDEX_HASH = "level_index";
    static constexpr const char* GAME_SCENE_NAME = "Game";
    /// The highest level index kept: far past any player's reach (the levels repeat), and the level number
    /// shown (index + 1) and the next index still fit an int. A saved index outside 0 to this is clamped.
    static constexpr int MAX_LEVEL_INDEX = 999999;

    const HatsDatabase* hatsDatabase = nullptr;
    const LevelsDatabase* levelsDatabase = nullptr;
    Engine::Ref<UIController> uiController;
    Engine::Ref<PlayerController> playerController;
    Engine::Ref<LevelController> levelController;
    Engine::Ref<CurrenciesController> currenciesController;

    static inline Engine::Ref<GameController> instance;

    void Fields(Engine::FieldVisitor& v) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// Levels completed or skipped: the index handed to the level controller. Setting it marks the save as
    /// required, so a completed level is kept even if the app closes before the next save point's request.
    static int LevelIndex();
    static void SetLevelIndex(int value);
    /// True from the tap that starts play until the level is completed or failed.
    static bool IsGameActive() { return isGameActive; }
    /// The balance of Money.
    static int MoneyAmount();
    static void SetMoneyAmount(int amount);

    /// Starts play (the main menu's touch area). Does nothing while play is already under way.
    static void OnTapToShoot();
    /// The last stage is cleared: the level index and the level's coin reward go in together, so that any
    /// save point after this keeps both. Ignored unless playing.
    static void LevelComplete();
    /// The player died of `cause`. Ignored unless playing.
    static void LevelFailed(LossCause cause = LossCause::Unknown);
    /// What ended the last level lost in this scene (Unknown before any).
    static LossCause LastLossCause() { return lastLossCause; }
    /// Play is under way and no page but the game page is on the screen: the player sees the stage and can
    /// answer it. False on the main menu and while it is still leaving, and over the other pages.
    static bool IsPlayViewClear();
    /// The coins the last completion credited; the complete page counts them up on screen.
    static int CreditedLevelReward() { return creditedLevelReward; }
    /// The level-complete page is left: reload, and ask for an interstitial.
    static void OnCompletePageClosed();
    /// The game-over page's skip: a rewarded video, then the next level if it was watched to the end.
    static void OnSkipLevelPressed();
    /// The game-over page's replay: reload on the same level.
    static void OnGameOverPageClosed();
    /// Starts the scene "Game" over on the current level: every tween dropped, the time scale back to 1.
    /// Every reload of the game goes through here.
    static void ReloadGame();
    /// Back to no play and no save link, as at process start (run by the engine's reset).
    static void ResetSession();

private:
    void LoadGame();

    static inline bool isGameActive = false;
    static inline LossCause lastLossCause = LossCause::Unknown;
    static inline int creditedLevelReward = 0;
    static inline std::shared_ptr<SimpleIntSave> levelIndexSave;
};

} // namespace Lumora::Sudsfire
