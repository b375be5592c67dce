// A whole level played headless, as the bot plays it, beside an empty frame of the engine:
//  - BM_LevelFrame: one frame (1/60 s) of the game on a level whose stages hold ten enemies (the
//    level is built whole, so all ten stand, animate and take part in physics from the start), with the bot
//    tapping at a human pace; counters give game time per wall second (x_realtime) and the frame's CPU split
//    into physics (physics steps and trigger calls), animation (animators and rigs), tweens (the three
//    tween lists), UI (canvas layout and batching) and the rest (behaviours, routines, the end of frame);
//  - BM_EmptyFrame: one frame of the engine with nothing in the scene: the loop's own floor.
// Headless means no GL: what is measured is the game's own work. Run it on one core:
//   taskset -c 0 build/release/bench/level_bench
// The level is the first with ten enemies (or the one with the most); LEVEL_BENCH_LEVEL=N picks another
// (numbered from 1).
#include "app/BuildList.h"
#include "core/ads/AdsManager.h"
#include "core/save/SaveController.h"
#include "core/save/SimpleSaveObjects.h"
#include "core/startup/GameLoading.h"
#include "core/tween/Tween.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/content/Assets.h"
#include "engine/content/LazyContent.h"
#include "engine/physics/Physics.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/bot/Bot.h"
#include "game/enemies/CharacterEnemy.h"
#include "game/level/LevelController.h"
#include "game/level/LevelsDatabase.h"
#include "game/session/GameController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Engine;
using namespace Lumora;
using namespace Lumora::Sudsfire;

namespace {

constexpr float FRAME = 1.0f / 60.0f;
using Clock = std::chrono::steady_clock;

volatile double sink;

/// Where the frame's time goes: probe systems at the ends of the system lists, and the tween component
/// stepped from a timing stand-in.
struct Split
{
    double physics = 0, animation = 0, ui = 0, tweens = 0;
    Clock::time_point physicsStart, animateStart, uiStart;
} split;

double Since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

class FirstProbe final : public EngineSystem
{
public:
    void OnPhysicsStep(float) override { split.physicsStart = Clock::now(); }
    void OnAnimate() override { split.animateStart = Clock::now(); }
};
class MiddleProbe final : public EngineSystem // after the animators and rigs, before the canvases
{
public:
    void OnAnimate() override
    {
        split.animation += Since(split.animateStart);
        split.uiStart = Clock::now();
    }
};
class LastProbe final : public EngineSystem
{
public:
    void OnAfterPhysicsStep() override { split.physics += Since(split.physicsStart); }
    void OnAnimate() override { split.ui += Since(split.uiStart); }
};

/// Steps the tween lists in the tween component's place (which is switched off), timing them.
class TimedTweens final : public Behaviour
{
public:
    void Update() override
    {
        Timed([] { Tween::instance->Update(); });
    }
    void FixedUpdate() override
    {
        Timed([] { Tween::instance->FixedUpdate(); });
    }
    void LateUpdate() override
    {
        Timed([] { Tween::instance->LateUpdate(); });
    }

private:
    template <class F> void Timed(F step)
    {
        if (!Tween::instance) return;
        Clock::time_point t = Clock::now();
        step();
        split.tweens += Since(t);
    }
};

FirstProbe firstProbe;
MiddleProbe middleProbe;
LastProbe lastProbe;

/// Enemies the stages of a level list, all of which stand from the level's start.
int EnemiesOf(const LevelData& level)
{
    int count = 0;
    for (GameObject* stage : level.Stages())
        if (stage) count += static_cast<int>(stage->GetComponentsInChildren<CharacterEnemy>(true).size());
    return count;
}

/// LEVEL_BENCH_LEVEL, or the first level with ten enemies, or else the one with the most.
int BenchLevel()
{
    if (const char* text = std::getenv("LEVEL_BENCH_LEVEL"); text && std::atoi(text) > 0)
        return std::atoi(text);
    Physics::RegisterLayerNames(); // the stages name their layers
    auto levels = Assets::Load<LevelsDatabase>("databases/levels");
    if (!levels) {
        std::fprintf(stderr, "level_bench: %s\n", levels.error().ToString().c_str());
        return 1;
    }
    int best = 1, most = -1;
    const auto& list = levels.value()->Levels();
    for (size_t i = 0; i < list.size(); ++i) {
        int enemies = EnemiesOf(list[i]);
        if (enemies >= 10) return static_cast<int>(i) + 1;
        if (enemies > most) most = enemies, best = static_cast<int>(i) + 1;
    }
    return best;
}

/// The game from its first scene, consent given, on the level, until its menu shows; then the bot.
std::unique_ptr<Bot> StartGame(int level, uint64_t seed)
{
    Application::headless = true;
    Random::InitState(seed);
    Physics::RegisterLayerNames();
    PreferenceStore::Shared().SetInt(AdsManager::GDPR_STATE_KEY, 1);
    SaveController::Initialise(false, false, -1.0f);
    SaveController::GetSaveObject<SimpleIntSave>(GameController::LEVEL_INDEX_HASH)->SetValue(level - 1);
    AdsManager::SetClock([] { return Time::unscaledTime; });
    RegisterBuildList();
    SceneManager::LoadScene(0);
    auto ready = [] {
        return LevelController::instance && !LevelController::instance->levelStages.empty() &&
               Tween::instance && !GameLoading::isLoading();
    };
    for (int i = 0; i < 1200 && !ready(); ++i)
        Application::Step(FRAME);
    // A drawn game makes its pictures and sounds behind the loading screen; headless, they would be made at
    // first use, inside the measured frames.
    LazyContent::MakeAll();
    Bot::Settings settings;
    settings.firstLevel = settings.lastLevel = level;
    settings.seed = seed;
    settings.maxTries = INT_MAX; // keeps playing: every try is a level's worth of frames
    return std::make_unique<Bot>(settings, [](const std::string&) {});
}

int LivingEnemies()
{
    int count = 0;
    for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects())
        for (CharacterEnemy* enemy : root->GetComponentsInChildren<CharacterEnemy>())
            count += !enemy->IsDead();
    return count;
}

/// The game on the level with the probes in place; every cleared level starts over with the next seed, so
/// every frame is play and the figures are not those of one lucky or unlucky game.
std::unique_ptr<Bot> StartInstrumented(int level, uint64_t seed)
{
    Application::Reset();
    Assets::UnloadAll();
    std::unique_ptr<Bot> bot = StartGame(level, seed);
    Tween::instance->SetEnabled(false);
    Tween::instance->gameObject()->AddComponent<TimedTweens>();
    Application::AddSystem(&firstProbe, -1000000);
    Application::AddSystem(&middleProbe, 500);
    Application::AddSystem(&lastProbe, 1000000);
    return bot;
}

void BM_LevelFrame(benchmark::State& state)
{
    const int level = BenchLevel();
    std::unique_ptr<Bot> bot = StartInstrumented(level, 1);
    const int enemies = LivingEnemies();
    split = Split{};
    double frameSeconds = 0;
    int frames = 0, restarts = 0;
    for (auto _ : state) {
        if (bot->Finished()) {
            state.PauseTiming();
            ++restarts;
            bot = StartInstrumented(level, 1 + restarts);
            state.ResumeTiming();
        }
        state.PauseTiming(); // the bot's looking is not the game's work
        bot->BeforeFrame();
        state.ResumeTiming();
        Clock::time_point t = Clock::now();
        Application::Step(FRAME);
        frameSeconds += Since(t);
        ++frames;
    }
    sink = frameSeconds;
    const double perFrame = frames ? 1000.0 / frames : 0;
    state.counters["level"] = level;
    state.counters["enemies"] = enemies;
    state.counters["restarts"] = restarts;
    state.counters["x_realtime"] = frameSeconds > 0 ? frames * FRAME / frameSeconds : 0;
    state.counters["frame_ms"] = frameSeconds * perFrame;
    state.counters["physics_ms"] = split.physics * perFrame;
    state.counters["animation_ms"] = split.animation * perFrame;
    state.counters["tweens_ms"] = split.tweens * perFrame;
    state.counters["ui_ms"] = split.ui * perFrame;
    state.counters["rest_ms"] =
        (frameSeconds - split.physics - split.animation - split.tweens - split.ui) * perFrame;
    Application::Reset();
    Assets::UnloadAll();
}
BENCHMARK(BM_LevelFrame)->Iterations(7200)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state)
{
    Application::headless = true;
    Application::Reset();
    double seconds = 0;
    for (auto _ : state) {
        Clock::time_point t = Clock::now();
        Application::Step(FRAME);
        seconds += Since(t);
    }
    sink = seconds;
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // A scratch data folder: the bench never touches a player's save or consent.
    std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("sudsfire-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    ::setenv("SUDSFIRE_DATA_DIR", data.c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    Log::SetVerbose(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Application::Reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return 0;
}
