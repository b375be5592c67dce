/*
 * Drives a session from the main menu through play to a result page and back by reloading the
 * scene. Awake links the save and sets up the controllers, Start readies the pages and calls
 * LoadGame, and from then on static entry points change the state. The static isGameActive flag
 * gates them: OnTapToShoot raises it, and the first LevelComplete or LevelFailed lowers it, so a
 * later result is ignored. Both result pages are left through ReloadGame, after which a new
 * controller runs the same sequence.
 */
#include "game/session/GameController.h"

#include "core/ResetOrder.h"
#include "core/ads/AdsManager.h"
#include "core/audio/AudioController.h"
#include "core/audio/Vibration.h"
#include "core/currency/CurrenciesController.h"
#include "core/save/SaveController.h"
#include "core/startup/GameLoading.h"
#include "core/tween/Tween.h"
#include "engine/base/Log.h"
#include "engine/content/Registry.h"
#include "engine/scene/Application.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/enemies/HatsDatabase.h"
#include "game/level/LevelController.h"
#include "game/level/LevelsDatabase.h"
#include "game/player/PlayerController.h"
#include "game/session/PhysicsHelper.h"
#include "game/session/TimeController.h"
#include "store/StoreController.h"
#include "ui/framework/UIController.h"
#include "ui/pages/RewardedVideoOffer.h"
#include "ui/pages/UIComplete.h"
#include "ui/pages/UIGame.h"
#include "ui/pages/UIGameOver.h"
#include "ui/pages/UIMainMenu.h"

#include <algorithm>

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(GameController);

namespace {
constexpr float COMPLETE_PAGE_DELAY = 1.0f; // seconds of game time between completion and the complete page

// A run that ends mid-level must not leave the next one playing.
const bool RESET_REGISTERED = [] {
    // The hook is registered as a side effect of initialising the constant, whose own value
    // carries no information.
    Application::AddResetHook("GameController", RESET_ORDER_SESSION, [] {
        GameController::instance = nullptr;
        GameController::ResetSession();
    });
    return true;
}();
} // namespace

void GameController::ResetSession()
{
    isGameActive = false;
    lastLossCause = LossCause::Unknown;
    creditedLevelReward = 0;
    // With the link dropped, LevelIndex returns 0 and SetLevelIndex does nothing until the next
    // Awake fetches the save object again.
    levelIndexSave.reset();
}

void GameController::Fields(FieldVisitor& v)
{
    v("hatsDatabase", hatsDatabase);
    v("levelsDatabase", levelsDatabase);
    v("uiController", uiController);
    v("playerController", playerController);
    v("levelController", levelController);
    v("currenciesController", currenciesController);
}

void GameController::Awake()
{
    instance = this;
    PhysicsHelper::Init();
    // The save system comes up before the level index is fetched from it, and both precede Start,
    // where LoadGame reads the index.
    SaveController::Initialise(false, false, -1.0f);
    levelIndexSave = SaveController::GetSaveObject<SimpleIntSave>(LEVEL_INDEX_HASH);
    if (currenciesController) currenciesController->Initialise();
    if (hatsDatabase) hatsDatabase->Init();
    if (playerController) playerController->Init();
    if (levelController) levelController->Init(levelsDatabase);
}

void GameController::Start()
{
    if (uiController) {
        // The pages are set up before LoadGame below asks for the main menu.
        uiController->Initialise();
        uiController->InitialisePages();
    } else {
        Log::Error("[GameController]: no UIController: point GameController.uiController at the main canvas");
    }
    Lumora::Store::StoreController::Init();
    LoadGame();
    GameLoading::MarkAsReadyToHide();
}

void GameController::OnDestroy()
{
    // The slot is cleared only if it still points here, so a controller destroyed late does not
    // wipe out its successor.
    if (instance.raw() == this) instance.Reset();
}

void GameController::LoadGame()
{
    // These statics survive a scene reload, so the previous level's result has to be cleared by
    // hand.
    isGameActive = false;
    lastLossCause = LossCause::Unknown;
    creditedLevelReward = 0;
    if (levelController) levelController->LoadLevel(LevelIndex());
    UIController::ShowPage<UIMainMenu>();
    Log::Info("[GameController]: level " + std::to_string(LevelIndex() + 1) + " on the main menu");
}

// A stored -5 is read as 0 and a stored 2000000 as 999999; the saved value itself is not rewritten
// here.
int GameController::LevelIndex()
{
    // A damaged or edited save may hold any int; the next level is index + 1.
    return levelIndexSave ? std::clamp(levelIndexSave->Value(), 0, MAX_LEVEL_INDEX) : 0;
}

void GameController::SetLevelIndex(int value)
{
    if (!levelIndexSave) return;
    levelIndexSave->SetValue(std::clamp(value, 0, MAX_LEVEL_INDEX));
    SaveController::MarkAsSaveIsRequired();
}

int GameController::MoneyAmount()
{
    return CurrenciesController::Get(Currency::Type::Money);
}

void GameController::SetMoneyAmount(int amount)
{
    CurrenciesController::Set(Currency::Type::Money, amount);
}

void GameController::OnTapToShoot()
{
    // A second start would start the stage's combat again and count its deaths twice.
    if (isGameActive) return;
    // The flag goes up before StartGameplay, because a level result reported while it is down
    // would be dropped.
    isGameActive = true;
    Log::Info("[GameController]: play started");
    if (instance && instance->levelController) instance->levelController->StartGameplay();
    UIController::HidePage<UIMainMenu>();
    UIController::ShowPage<UIGame>();
}

void GameController::LevelComplete()
{
    if (!isGameActive) return;
    // Lowering the flag before the reward is added keeps a second call from crediting the level
    // twice.
    isGameActive = false;
    // Completing the level at index 4 stores 5; at MAX_LEVEL_INDEX the clamp keeps the index where
    // it is.
    SetLevelIndex(LevelIndex() + 1);
    // Credited with the level, not when the page shows: a reload or the app ending before then must not
    // keep the level and lose its coins.
    creditedLevelReward = LevelController::LevelCompleteReward();
    CurrenciesController::Add(Currency::Type::Money, creditedLevelReward);
    Log::Info("[GameController]: level complete");
    AudioController::PlaySound(AudioController::Sounds().complete, 1.0f, 1.0f);
    // ReloadGame removes this pending call along with the other tweens, so a reload within the
    // delay does not open the complete page over the new menu.
    Tween::DelayedCall(COMPLETE_PAGE_DELAY, [] {
        UIController::HidePage<UIGame>();
        UIController::ShowPage<UIComplete>();
    });
}

void GameController::LevelFailed(LossCause cause)
{
    if (!isGameActive) return;
    isGameActive = false;
    // The cause is stored before the game-over page is shown, so the page can already read it.
    lastLossCause = cause;
    Log::Info("[GameController]: level failed");
    AudioController::PlaySound(AudioController::Sounds().lose, 1.0f, 1.0f);
    Vibration::Vibrate(AudioController::Vibrations().longVibration);
    UIController::HidePage<UIGame>();
    UIController::ShowPage<UIGameOver>();
}

bool GameController::IsPlayViewClear()
{
    if (!isGameActive) return false;
    UIController* ui = UIController::Instance();
    if (!ui) return true;
    for (const auto& ref : ui->pages) {
        UIPage* page = ref.Get();
        // Empty entries and the game page itself are skipped, as neither can cover the stage.
        if (!page || dynamic_cast<UIGame*>(page)) continue;
        // A page that is leaving still draws until its canvas goes off.
        const Canvas* canvas = page->Canvas();
        if (page->IsPageDisplayed() ||
            (canvas && canvas->enabled() && canvas->gameObject()->activeInHierarchy()))
            return false;
    }
    return true;
}

void GameController::OnCompletePageClosed()
{
    // LevelComplete has already advanced the index, so the count handed to the ads manager below
    // includes the level just finished.
    ReloadGame();
    // Whether one shows is the ads manager's decision; the reload does not wait for it.
    AdsManager::SetCompletedLevels(LevelIndex());
    AdsManager::ShowInterstitial([](bool) {});
}

void GameController::OnSkipLevelPressed()
{
    RewardedVideoOffer::ShowRewardedVideo(
        [](bool finished) {
            // The index moves before the reload because the new scene's LoadGame reads it. An
            // unfinished video reloads the same level, and a skip adds no coins.
            if (finished) SetLevelIndex(LevelIndex() + 1);
            OnGameOverPageClosed();
        },
        true);
}

void GameController::OnGameOverPageClosed()
{
    ReloadGame();
}

void GameController::ReloadGame()
{
    // Pending delayed calls belong to the scene being left and would otherwise run in the new one.
    // The play flag is not touched here; LoadGame lowers it.
    Tween::RemoveAll();
    // A slow-motion scale must not carry into the next level.
    TimeController::ResetTime();
    SceneManager::LoadScene(GAME_SCENE_NAME);
}

} // namespace Lumora::Sudsfire
