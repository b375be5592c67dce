#pragma once
// The game from its first scene with consent already given, stepped by a headless fixture to its main menu.
#include "app/BuildList.h"
#include "core/ads/AdsManager.h"
#include "core/save/SaveController.h"
#include "core/startup/GameLoading.h"
#include "core/tween/Tween.h"
#include "engine/physics/Physics.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/base/Random.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/level/LevelController.h"
#include "game/session/GameController.h"

namespace Lumora::Sudsfire::Testing {

/// Loads the first scene with consent given and a fresh save (seed 1).
inline void LoadConsented()
{
    Engine::Random::InitState(1);
    Engine::Physics::RegisterLayerNames();
    Engine::PreferenceStore::Shared().SetInt(AdsManager::GDPR_STATE_KEY, 1);
    SaveController::Initialise(false, false, -1.0f);
    AdsManager::SetClock([] { return Engine::Time::unscaledTime; });
    RegisterBuildList();
    Engine::SceneManager::LoadScene(0);
}

/// Steps (the fixture's `stepFrames(n)` and `stepSeconds(s)`) until the game scene has its level built and
/// loading is over, then a second more; false without a level.
template <class StepFrames, class StepSeconds> bool StepToMenu(StepFrames stepFrames, StepSeconds stepSeconds)
{
    for (int i = 0; i < 1200; ++i) {
        if (Engine::SceneManager::GetActiveScene().name() == GameController::GAME_SCENE_NAME &&
            LevelController::instance && !LevelController::instance->levelStages.empty() && Tween::instance &&
            !GameLoading::isLoading())
            break;
        stepFrames(1);
    }
    stepSeconds(1.0f);
    return LevelController::instance && !LevelController::instance->levelStages.empty();
}

} // namespace Lumora::Sudsfire::Testing
