// The whole bot run, headless on one core, as `sudsfire --headless --bot --seed 1` plays it (from a first
// start, every level), with what the game ships beside the baseline in the same run:
//  - BM_BotRun/shipped: the bot looks at the screen only when it could tap, audio without a device is not
//    mixed, bodies at rest freeze;
//  - BM_BotRun/baseline: the bot looks every few frames whatever it could do, audio nobody hears is mixed,
//    and the physics settings the game had before freezing.
// Counters: game seconds played (game_s), wall seconds (wall_s), game time per wall second (x_realtime), the
// bot's own looking before each frame (bot_s, bot_share) and the audio mixer (audio_s, audio_share), the
// levels cleared and the slowest level's x_realtime (worst_level_x, at worst_level). Run it on one core:
//   taskset -c 0 build/release/bench/bot_bench
#include "bench/ScratchDataFolder.h"
#include "app/BuildList.h"
#include "bench/BaselinePhysics.h"
#include "core/ads/AdsManager.h"
#include "core/save/SaveController.h"
#include "core/save/SimpleSaveObjects.h"
#include "engine/audio/AudioMixer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/content/Assets.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/bot/Bot.h"
#include "game/level/LevelsDatabase.h"
#include "game/session/GameController.h"

#include <benchmark/benchmark.h>

#include <chrono>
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
constexpr int MAX_FRAMES = 60 * 60 * 30; // half an hour of game: a bot that never finishes stops here
using Clock = std::chrono::steady_clock;

volatile double sink;

double Since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

/// Times the audio mixer, which advances at the end of every frame between these two (orders 999, 1001).
struct AudioTimer
{
    double seconds = 0;
    Clock::time_point start;
} audio;

class BeforeMixer final : public EngineSystem
{
public:
    void OnFrameEnd() override { audio.start = Clock::now(); }
};
class AfterMixer final : public EngineSystem
{
public:
    void OnFrameEnd() override { audio.seconds += Since(audio.start); }
};
BeforeMixer beforeMixer;
AfterMixer afterMixer;

int LevelCount()
{
    Physics::RegisterLayerNames();
    auto levels = Assets::Load<LevelsDatabase>("databases/levels");
    return levels ? static_cast<int>(levels.value()->Levels().size()) : 0;
}

/// A first start in an empty data folder, as the program's headless bot run makes it.
std::unique_ptr<Bot> StartRun(bool baseline)
{
    Application::Reset();
    Assets::UnloadAll();
    std::error_code ec;
    std::filesystem::remove(DataFolder::Path() + "/" + SaveController::SAVE_FILE_NAME, ec);
    PreferenceStore::Shared().DeleteAll();
    Application::headless = true;
    const int count = LevelCount();
    Bot::Settings settings;
    settings.seed = 1;
    settings.firstLevel = 1;
    settings.lastLevel = count;
    settings.lookWhileWaiting = baseline;
    AudioMixer::Instance().mixUnheard = baseline;
    SaveController::Initialise(false, false, -1.0f);
    SaveController::GetSaveObject<SimpleIntSave>(GameController::LEVEL_INDEX_HASH)->SetValue(0);
    AdsManager::SetClock([] { return Time::unscaledTime; });
    Random::InitState(1);
    RegisterBuildList();
    SceneManager::LoadScene(0);
    if (auto error = Physics::ApplySettings(Bench::PhysicsSettingsFor(baseline)))
        std::fprintf(stderr, "bot_bench: %s\n", error->ToString().c_str());
    Application::AddSystem(&beforeMixer, 999);
    Application::AddSystem(&afterMixer, 1001);
    return std::make_unique<Bot>(settings, [](const std::string&) {});
}

void BM_BotRun(benchmark::State& state, bool baseline)
{
    double wall = 0, bot = 0, game = 0;
    int cleared = 0, worstLevel = 0;
    double worstX = 0;
    audio = AudioTimer{};
    for (auto _ : state) {
        std::unique_ptr<Bot> run = StartRun(baseline);
        const Clock::time_point start = Clock::now();
        for (int frame = 0; frame < MAX_FRAMES && !run->Finished(); ++frame) {
            const Clock::time_point look = Clock::now();
            run->BeforeFrame();
            bot += Since(look);
            Application::Step(FRAME);
            game += FRAME;
        }
        wall += Since(start);
        for (const Bot::LevelResult& r : run->Results()) {
            cleared += r.cleared;
            const double x = r.wallSeconds > 0 ? r.gameSeconds / r.wallSeconds : 0;
            if (worstLevel == 0 || x < worstX) worstX = x, worstLevel = r.level;
        }
        if (run->ExitCode() != 0) state.SkipWithError("the bot did not clear every level");
        AudioMixer::Instance().mixUnheard = false;
    }
    sink = wall;
    state.counters["game_s"] = game;
    state.counters["wall_s"] = wall;
    state.counters["x_realtime"] = wall > 0 ? game / wall : 0;
    state.counters["bot_s"] = bot;
    state.counters["bot_share"] = wall > 0 ? bot / wall : 0;
    state.counters["audio_s"] = audio.seconds;
    state.counters["audio_share"] = wall > 0 ? audio.seconds / wall : 0;
    state.counters["cleared"] = cleared;
    state.counters["worst_level"] = worstLevel;
    state.counters["worst_level_x"] = worstX;
    Application::Reset();
    Assets::UnloadAll();
}
BENCHMARK_CAPTURE(BM_BotRun, shipped, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BotRun, baseline, true)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const Bench::ScratchDataFolder data("sudsfire-bot-bench");
    Log::SetVerbose(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Application::Reset();
    return 0;
}
