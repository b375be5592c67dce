// sudsfire-content shot: a stage as the player sees it from its start point, for reviewing content.
#include "app/StageShot.h"

#include "app/BuildList.h"
#include "core/ads/AdsManager.h"
#include "core/save/SaveController.h"
#include "core/save/SimpleSaveObjects.h"
#include "core/startup/GameLoading.h"
#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Window.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/level/LevelController.h"
#include "game/level/LevelStage.h"
#include "game/level/LevelsDatabase.h"
#include "game/player/PlayerController.h"
#include "game/session/GameController.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace Lumora::Sudsfire {

using namespace Engine;

namespace {

constexpr float FRAME = 1.0f / 60.0f;
constexpr int START_FRAMES = 1200; // the loading screen and the game scene take a few seconds
constexpr int SETTLE_FRAMES = 20;  // the player placed, a few frames for animation and particles

bool ParseNumber(const std::string& text, int& out)
{
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoi(text);
    return out >= 1;
}

void HideCanvases(Scene& scene)
{
    for (GameObject* root : scene.GetRootGameObjects())
        for (Canvas* canvas : root->GetComponentsInChildren<Canvas>())
            canvas->gameObject()->SetActive(false);
}

} // namespace

int RunStageShot(const std::vector<std::string>& args)
{
    int level = 0, stage = 1;
    std::string out;
    if (args.size() == 2 && ParseNumber(args[0], level)) {
        out = args[1];
    } else if (args.size() == 3 && ParseNumber(args[0], level) && ParseNumber(args[1], stage)) {
        out = args[2];
    } else {
        std::fprintf(stderr, "sudsfire-content shot: wants LEVEL [STAGE] OUT.png, numbers from 1\n");
        return 2;
    }
    auto levels = Assets::Load<LevelsDatabase>("databases/levels");
    if (!levels) {
        std::fprintf(stderr, "sudsfire-content shot: %s\n", levels.error().ToString().c_str());
        return 1;
    }
    const int count = static_cast<int>(levels.value()->Levels().size());
    if (level > count) {
        std::fprintf(stderr, "sudsfire-content shot: level %d: the game has %d levels\n", level, count);
        return 1;
    }
    const int stages = static_cast<int>(levels.value()->Levels()[level - 1].Stages().size());
    if (stage > stages) {
        std::fprintf(stderr, "sudsfire-content shot: stage %d: level %d has %d stages\n", stage, level,
                     stages);
        return 1;
    }

    // A scratch data folder: the player's own save and consent stay untouched.
    std::error_code ec;
    std::filesystem::path data =
        std::filesystem::temp_directory_path(ec) / ("sudsfire-shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data, ec);
    ::setenv("SUDSFIRE_DATA_DIR", data.c_str(), 1);

    WindowSettings settings;
    settings.hidden = true;
    std::unique_ptr<Window> window = Window::Open(settings);
    if (!window) {
        std::fprintf(
            stderr,
            "sudsfire-content shot: no display or GL 3.3 context to draw with (run it under xvfb-run)\n");
        std::filesystem::remove_all(data, ec);
        return 1;
    }
    Application::headless = false;
    ForwardRenderer* renderer = ForwardRenderer::Install();
    // Content is reviewed at the full look unless SUDSFIRE_QUALITY asks for a tier.
    if (std::optional<QualityTier> tier = QualitySettings::FromEnvironment()) QualitySettings::Apply(*tier);

    // Consent given beforehand, the save on the level: the game starts straight into its menu there.
    PreferenceStore::Shared().SetInt(AdsManager::GDPR_STATE_KEY, 1);
    SaveController::Initialise(false, false, -1.0f);
    SaveController::GetSaveObject<SimpleIntSave>(GameController::LEVEL_INDEX_HASH)->SetValue(level - 1);
    RegisterBuildList();
    SceneManager::LoadScene(0);

    int code = 1;
    bool ready = false;
    for (int i = 0; i < START_FRAMES && !ready; ++i) {
        Application::Step(FRAME);
        LevelController* controller = LevelController::instance.Get();
        ready = SceneManager::GetActiveScene().name() == GameController::GAME_SCENE_NAME && controller &&
                static_cast<int>(controller->levelStages.size()) == stages && !GameLoading::isLoading();
    }
    if (!ready) {
        std::fprintf(stderr, "sudsfire-content shot: the game did not reach level %d's menu\n", level);
    } else {
        LevelController* controller = LevelController::instance.Get();
        if (PlayerController* player = PlayerController::GetPlayer())
            if (LevelStage* built = controller->levelStages[stage - 1].Get()) player->OnStageReached(*built);
        HideCanvases(SceneManager::GetActiveScene());
        HideCanvases(SceneManager::persistentScene());
        for (int i = 0; i < SETTLE_FRAMES; ++i)
            Application::Step(FRAME);
        if (renderer->CaptureScreenshot(out)) {
            std::printf("level %d, stage %d of %d: %s\n", level, stage, stages, out.c_str());
            code = 0;
        }
    }
    Application::QuitNow();
    ForwardRenderer::Uninstall();
    Application::Reset();
    window.reset();
    std::filesystem::remove_all(data, ec);
    return code;
}

} // namespace Lumora::Sudsfire
