// The game started and driven stage by stage for the content tool's census, check and shots.
#include "app/LevelHarness.h"

#include "app/BuildList.h"
#include "core/ads/AdsManager.h"
#include "core/save/SaveController.h"
#include "core/save/SimpleSaveObjects.h"
#include "core/startup/GameLoading.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/hits/HitPoint.h"
#include "game/hits/InteractableButtonBehaviour.h"
#include "game/level/BaseEnemy.h"
#include "game/level/LevelController.h"
#include "game/level/LevelStage.h"
#include "game/player/PlayerController.h"
#include "game/session/GameController.h"

#include <cstdlib>
#include <unistd.h>

namespace Lumora::Sudsfire {

using namespace Engine;

// Runs the game itself, without a frame loop of its own, so that a tool can look at chosen stages.
// Construction points the game at a data folder named after the tool and process id and sets the
// save's level, which must come before Start loads the first scene. Start steps frames until the
// game scene is playable, and ArriveAt then loads a level and jumps to a stage in it. All of them
// drive the same static engine and game state.
LevelHarness::LevelHarness(const std::string& tool, int level)
{
    std::error_code ec;
    data = std::filesystem::temp_directory_path(ec) / (tool + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data, ec);
    ::setenv("SUDSFIRE_DATA_DIR", data.c_str(), 1);
    PreferenceStore::Shared().SetInt(AdsManager::GDPR_STATE_KEY, 1);
    SaveController::Initialise(false, false, -1.0f);
    SaveController::GetSaveObject<SimpleIntSave>(GameController::LEVEL_INDEX_HASH)->SetValue(level - 1);
    RegisterBuildList();
}

LevelHarness::~LevelHarness()
{
    // Quitting saves, so the folder is deleted only after the quit path and the engine reset.
    Application::QuitNow();
    Application::Reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}

bool LevelHarness::Start()
{
    SceneManager::LoadScene(0);
    for (int i = 0; i < START_FRAMES; ++i) {
        Application::Step(FRAME);
        // The scene's name alone is not enough: the level controller and the player must exist and
        // loading must be over, since ArriveAt uses them at once.
        if (SceneManager::GetActiveScene().name() == GameController::GAME_SCENE_NAME &&
            LevelController::instance && !GameLoading::isLoading() && PlayerController::GetPlayer())
            return true;
    }
    return false;
}

// Spots are marked unhittable and buttons already clicked; the objects stay active.
void LevelHarness::RefuseHits(GameObject& levelRoot)
{
    for (HitPoint* spot : levelRoot.GetComponentsInChildren<HitPoint>(true))
        spot->isHittableObjectActive = false;
    for (InteractableButtonBehaviour* button :
         levelRoot.GetComponentsInChildren<InteractableButtonBehaviour>(true))
        button->isButtonClicked = true;
}

void LevelHarness::HideCanvases(Scene& scene)
{
    for (GameObject* root : scene.GetRootGameObjects())
        for (Canvas* canvas : root->GetComponentsInChildren<Canvas>())
            canvas->gameObject()->SetActive(false);
}

// Pages can live in the persistent scene as well as the active one, so both are walked.
void LevelHarness::HidePages()
{
    HideCanvases(SceneManager::GetActiveScene());
    HideCanvases(SceneManager::persistentScene());
}

bool LevelHarness::ParseLevelList(const std::vector<std::string>& args, int count, std::vector<int>& levels,
                                  std::string& error)
{
    auto number = [](const std::string& text, int& out) {
        // At most six digits keeps std::stoi in range; signs and spaces are refused, and 0 fails
        // the check below.
        if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out = std::stoi(text);
        return out >= 1;
    };
    for (const std::string& arg : args) {
        int a = 0, b = 0;
        size_t dash = arg.find('-');
        // "4" becomes the range 4-4 and "3-5" gives 3 and 5; "3-", "-5" and "1-2-3" fail because
        // one side is empty or holds a dash.
        bool ok = dash == std::string::npos
                      ? number(arg, a) && (b = a, true)
                      : number(arg.substr(0, dash), a) && number(arg.substr(dash + 1), b);
        if (!ok || b < a) {
            error = "'" + arg + "' is no level number or range A-B (numbers from 1)";
            return false;
        }
        // a is not above b here, so checking b covers the whole range.
        if (b > count) {
            error = "level " + std::to_string(b) + ": the game has " + std::to_string(count) + " levels";
            return false;
        }
        // Order and repeats are kept: "2-3" then "3" gives 2, 3, 3.
        for (int l = a; l <= b; ++l)
            levels.push_back(l);
    }
    if (levels.empty())
        for (int l = 1; l <= count; ++l)
            levels.push_back(l);
    return true;
}

LevelStage* LevelHarness::ArriveAt(int level, int stageIndex, int settleFrames)
{
    LevelController* controller = LevelController::instance.Get();
    if (!controller) return nullptr;
    // Levels count from 1 for callers and from 0 in the controller.
    controller->LoadLevel(level - 1);
    Application::Step(FRAME);
    // A session not yet active is started by the tap; an active one only needs the new level's
    // gameplay started.
    if (!GameController::IsGameActive())
        GameController::OnTapToShoot();
    else
        controller->StartGameplay();
    HidePages();
    // Enemy shots and runners must not end the run early.
    if (PlayerController* player = PlayerController::GetPlayer()) player->isActive = false;
    if (stageIndex >= static_cast<int>(controller->levelStages.size())) return nullptr;
    if (stageIndex > 0) {
        // The enemies behind are out of the way, as they would be dead by now.
        for (int b = 0; b < stageIndex; ++b)
            if (LevelStage* before = controller->levelStages[b].Get())
                for (const Ref<BaseEnemy>& e : before->Enemies())
                    if (e) e->gameObject()->SetActive(false);
        // To arrive at stage 2 the index is set to 1, then the game's own handler for reaching the
        // next stage runs.
        controller->CurrentStageIndex = stageIndex - 1;
        LevelController::OnPlayerReachedNextStage();
    }
    for (int i = 0; i < settleFrames; ++i)
        Application::Step(FRAME);
    return controller->levelStages[stageIndex].Get();
}

} // namespace Lumora::Sudsfire
