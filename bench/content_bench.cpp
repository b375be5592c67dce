// The game's start-up content check beside its baseline:
//  - loading the build list's scene prefabs and every asset the code names, from cold;
//  - loading the scene prefabs alone, which the game does anyway when it builds its scenes.
// The difference is what the check adds to start-up.
#include "app/BuildList.h"
#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/ContentCheck.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderAssets.h"
#include "engine/scene/Application.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace Engine;

namespace {

void Cold()
{
    Assets::UnloadAll();
    RenderAssets::Clear();
}

void BM_StartupContentCheck(benchmark::State& state)
{
    const std::vector<std::string> scenes = Lumora::Sudsfire::SceneContent();
    for (auto _ : state) {
        state.PauseTiming();
        Cold();
        state.ResumeTiming();
        std::vector<ContentError> errors = CheckContent(scenes, true);
        if (!errors.empty()) {
            state.SkipWithError(errors.front().ToString().c_str());
            break;
        }
    }
}
BENCHMARK(BM_StartupContentCheck)->Unit(benchmark::kMillisecond);

void BM_ScenePrefabsAlone(benchmark::State& state)
{
    const std::vector<std::string> scenes = Lumora::Sudsfire::SceneContent();
    for (auto _ : state) {
        state.PauseTiming();
        Cold();
        state.ResumeTiming();
        for (const std::string& scene : scenes) {
            auto r = Assets::LoadPrefab(scene);
            if (!r) {
                state.SkipWithError(r.error().ToString().c_str());
                break;
            }
        }
    }
}
BENCHMARK(BM_ScenePrefabsAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Log::SetVerbose(false);
    Physics::RegisterLayerNames(); // the prefabs name their layers, as in the game
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Cold();
    Application::Reset();
    return 0;
}
