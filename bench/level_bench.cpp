// Every level played headless, as the bot plays it, each with the shipped physics settings beside the
// settings the game had before resting bodies were frozen (the baseline), and an empty frame of the engine:
//  - BM_LevelFrame/level:N/physics:shipped|baseline: one frame (1/60 s) of the game on level N (built whole,
//    so all its enemies stand, animate and take part in physics from the start), with the bot tapping at a
//    human pace; counters give game time per wall second (x_realtime), the frame's CPU split into physics
//    (physics steps and trigger calls), animation (animators and rigs), tweens (the three tween lists), UI
//    (canvas layout and batching) and the rest (behaviours, routines, the end of frame), and what the
//    physics steps work on, averaged over the frames: awake dynamic bodies (dyn_awake), awake kinematic
//    bodies (kin_awake), contact points (contacts), joints in the solver with an awake side (joints) and
//    bodies frozen at rest (frozen);
//  - BM_EmptyFrame: one frame of the engine with nothing in the scene: the loop's own floor.
// Headless means no GL: what is measured is the game's own work. Run it on one core:
//   taskset -c 0 build/release/bench/level_bench
// LEVEL_BENCH_LEVEL=N (or A-B) picks the levels (numbered from 1); LEVEL_BENCH_FRAMES=N the frames per level
// (3600 by default).
#include "bench/ScratchDataFolder.h"
#include "app/BuildList.h"
#include "bench/BaselinePhysics.h"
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
#include "engine/physics/internal/PhysicsWorld.h"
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

#include <algorithm>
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
constexpr int DEFAULT_FRAMES = 3600; // a minute of game per level and settings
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

/// The number of levels the game has (0 when its levels cannot be read).
int LevelCount()
{
    Physics::RegisterLayerNames(); // the stages name their layers
    auto levels = Assets::Load<LevelsDatabase>("databases/levels");
    if (!levels) {
        std::fprintf(stderr, "level_bench: %s\n", levels.error().ToString().c_str());
        return 0;
    }
    int count = static_cast<int>(levels.value()->Levels().size());
    Assets::UnloadAll();
    return count;
}

/// LEVEL_BENCH_LEVEL (N or A-B), or every level.
std::pair<int, int> BenchLevels(int count)
{
    const char* text = std::getenv("LEVEL_BENCH_LEVEL");
    if (!text || !*text) return {1, count};
    int first = 0, last = 0;
    if (std::sscanf(text, "%d-%d", &first, &last) < 2) last = first;
    return {std::clamp(first, 1, count), std::clamp(last, 1, count)};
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
std::unique_ptr<Bot> StartInstrumented(int level, uint64_t seed, bool baseline)
{
    Application::Reset();
    Assets::UnloadAll();
    std::unique_ptr<Bot> bot = StartGame(level, seed);
    if (auto error = Physics::ApplySettings(Bench::PhysicsSettingsFor(baseline)))
        std::fprintf(stderr, "level_bench: %s\n", error->ToString().c_str());
    Tween::instance->SetEnabled(false);
    Tween::instance->gameObject()->AddComponent<TimedTweens>();
    Application::AddSystem(&firstProbe, -1000000);
    Application::AddSystem(&middleProbe, 500);
    Application::AddSystem(&lastProbe, 1000000);
    return bot;
}

/// What the physics steps work on, summed over frames.
struct Workload
{
    double dynamicAwake = 0, kinematicAwake = 0, contacts = 0, joints = 0, frozen = 0;

    void Add(const Engine::Internal::PhysicsWorld::Statistics& s)
    {
        dynamicAwake += s.dynamicAwake;
        kinematicAwake += s.kinematicAwake;
        contacts += s.contacts;
        joints += s.joints;
        frozen += s.frozen;
    }
};

void BM_LevelFrame(benchmark::State& state, int level, bool baseline)
{
    std::unique_ptr<Bot> bot = StartInstrumented(level, 1, baseline);
    const int enemies = LivingEnemies();
    split = Split{};
    Workload work;
    double frameSeconds = 0;
    int frames = 0, restarts = 0;
    for (auto _ : state) {
        if (bot->Finished()) {
            state.PauseTiming();
            ++restarts;
            bot = StartInstrumented(level, 1 + restarts, baseline);
            state.ResumeTiming();
        }
        state.PauseTiming(); // the bot's looking is not the game's work
        bot->BeforeFrame();
        state.ResumeTiming();
        Clock::time_point t = Clock::now();
        Application::Step(FRAME);
        frameSeconds += Since(t);
        ++frames;
        state.PauseTiming();
        work.Add(Engine::Internal::PhysicsWorld::Get().GetStatistics());
        state.ResumeTiming();
    }
    sink = frameSeconds;
    const double perFrame = frames ? 1000.0 / frames : 0;
    const double average = frames ? 1.0 / frames : 0;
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
    state.counters["dyn_awake"] = work.dynamicAwake * average;
    state.counters["kin_awake"] = work.kinematicAwake * average;
    state.counters["contacts"] = work.contacts * average;
    state.counters["joints"] = work.joints * average;
    state.counters["frozen"] = work.frozen * average;
    Application::Reset();
    Assets::UnloadAll();
}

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
    const Bench::ScratchDataFolder data("sudsfire-bench");
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    Log::SetVerbose(false);
    const int count = LevelCount();
    const auto [first, last] = BenchLevels(count);
    const char* framesText = std::getenv("LEVEL_BENCH_FRAMES");
    const int frames = framesText && std::atoi(framesText) > 0 ? std::atoi(framesText) : DEFAULT_FRAMES;
    for (int level = first; level <= last && count > 0; ++level)
        for (bool baseline : {false, true}) {
            std::string name = "BM_LevelFrame/level:" + std::to_string(level) +
                               (baseline ? "/physics:baseline" : "/physics:shipped");
            benchmark::RegisterBenchmark(name.c_str(), BM_LevelFrame, level, baseline)
                ->Iterations(frames)
                ->Unit(benchmark::kMicrosecond);
        }
    // One row per level and settings, the counters as columns.
    std::vector<char*> args(argv, argv + argc);
    std::string tabular = "--benchmark_counters_tabular=true";
    args.insert(args.begin() + 1, tabular.data());
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Application::Reset();
    return 0;
}
