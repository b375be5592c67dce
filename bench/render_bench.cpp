// The renderer's frame, in two scenes:
//  - BM_DensestStage/<settings>: the game's densest stage (the most triangles at today's settings; level 29
//    unless RENDER_BENCH_LEVEL=N names another, numbered from 1), seen from its start point at 540 x 960,
//    drawn with today's settings (every mesh at full detail, the High tier's shadows and samples: the
//    baseline) and at each quality tier. Counters: triangles and draw calls per frame (the shadow map's
//    included, and apart), the CPU time of building and submitting the frame (cpuMs), the GPU time from a
//    GL_TIME_ELAPSED query (gpuMs, -1 where the GL has no timer query), and the whole frame with the GPU
//    finished (frameMs: what a window waits for; software GL draws on the CPU, so it is most of it).
//    RENDER_BENCH_DUMP=1 lists the opaque batches of each case on stderr.
//  - RenderFrame: 10 skinned humanoids, 300 foam parts, 50 particles and one UI canvas, instanced beside
//    one draw call per renderer (GPU work finished outside the timing).
//  - BuildDrawLists: gathering, culling and grouping alone (no GPU), instanced beside one batch per renderer.
// Needs a display (run under xvfb-run); without one the GPU cases report an error and the CPU cases still
// run.
#include "bench/ScratchDataFolder.h"
#include "app/BuildList.h"
#include "core/ads/AdsManager.h"
#include "core/save/SaveController.h"
#include "core/save/SimpleSaveObjects.h"
#include "core/startup/GameLoading.h"
#include "engine/content/Assets.h"
#include "engine/physics/Physics.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Screen.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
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
#include "tests/engine/render/RenderScenes.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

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

volatile int sink;

std::unique_ptr<Window>& SharedWindow()
{
    static std::unique_ptr<Window> window = [] {
        WindowSettings s;
        s.hidden = true;
        return Window::Open(s);
    }();
    return window;
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------------------------------------------------
// The densest stage

constexpr float FRAME = 1.0f / 60.0f;
constexpr int START_FRAMES = 1200; // the loading screen and the game scene take a few seconds
constexpr int SETTLE_FRAMES = 20;  // the player placed, a few frames for animation and particles

struct Stage
{
    bool ready = false;
    int level = 0, stage = 0;
    std::string error;
};

void HideCanvases(Scene& scene)
{
    for (GameObject* root : scene.GetRootGameObjects())
        for (Canvas* canvas : root->GetComponentsInChildren<Canvas>())
            canvas->gameObject()->SetActive(false);
}

void PutPlayerAt(int stage)
{
    LevelController* controller = LevelController::instance.Get();
    if (PlayerController* player = PlayerController::GetPlayer())
        if (LevelStage* built = controller->levelStages[static_cast<size_t>(stage - 1)].Get())
            player->OnStageReached(*built);
    for (int i = 0; i < SETTLE_FRAMES; ++i)
        Application::Step(FRAME);
}

int TrianglesNow(ForwardRenderer& renderer)
{
    renderer.RenderFrame(false);
    renderer.RenderFrame(false);
    return renderer.stats().triangles;
}

// Starts the game on the level (as `sudsfire-content shot` does, in a scratch data folder) and puts the
// player at the stage that draws the most triangles at today's settings. Once per process.
const Stage& DensestStage()
{
    static Stage s = [] {
        Stage st;
        st.level = 29;
        if (const char* v = std::getenv("RENDER_BENCH_LEVEL")) st.level = std::max(1, std::atoi(v));
        Log::SetVerbose(false);
        Physics::RegisterLayerNames();
        Application::headless = false;
        Screen::Override(540, 960);
        PreferenceStore::Shared().SetInt(AdsManager::GDPR_STATE_KEY, 1);
        SaveController::Initialise(false, false, -1.0f);
        SaveController::GetSaveObject<SimpleIntSave>(GameController::LEVEL_INDEX_HASH)
            ->SetValue(st.level - 1);
        RegisterBuildList();
        SceneManager::LoadScene(0);
        auto levels = Assets::Load<LevelsDatabase>("databases/levels");
        if (!levels || st.level > static_cast<int>(levels.value()->Levels().size())) {
            st.error =
                levels ? "the game has no level " + std::to_string(st.level) : levels.error().ToString();
            return st;
        }
        const int stages = static_cast<int>(levels.value()->Levels()[st.level - 1].Stages().size());
        bool ready = false;
        for (int i = 0; i < START_FRAMES && !ready; ++i) {
            Application::Step(FRAME);
            LevelController* c = LevelController::instance.Get();
            ready = SceneManager::GetActiveScene().name() == GameController::GAME_SCENE_NAME && c &&
                    static_cast<int>(c->levelStages.size()) == stages && !GameLoading::isLoading();
        }
        if (!ready) {
            st.error = "the game did not reach level " + std::to_string(st.level);
            return st;
        }
        HideCanvases(SceneManager::GetActiveScene());
        HideCanvases(SceneManager::persistentScene());
        QualitySettings::Apply(QualityTier::High);
        QualitySettings::reduceGeometry = false;
        int most = -1;
        {
            ForwardRenderer probe;
            for (int stage = 1; stage <= stages; ++stage) {
                PutPlayerAt(stage);
                int triangles = TrianglesNow(probe);
                std::fprintf(stderr, "level %d stage %d: %d triangles at today's settings\n", st.level, stage,
                             triangles);
                if (triangles > most) most = triangles, st.stage = stage;
            }
        }
        PutPlayerAt(st.stage);
        std::fprintf(stderr, "densest: level %d stage %d\n", st.level, st.stage);
        st.ready = true;
        return st;
    }();
    return s;
}

// GPU time of one frame through a timer query; -1 without one.
double GpuMilliseconds(ForwardRenderer& renderer)
{
    if (!epoxy_has_gl_extension("GL_ARB_timer_query") && epoxy_gl_version() < 33) return -1;
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_TIME_ELAPSED, query);
    renderer.RenderFrame(false);
    glEndQuery(GL_TIME_ELAPSED);
    GLuint64 ns = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &ns);
    glDeleteQueries(1, &query);
    return static_cast<double>(ns) / 1e6;
}

enum class Settings
{
    Today,
    High,
    Medium,
    Low,
};

void DensestStageFrame(benchmark::State& state, Settings settings)
{
    if (!SharedWindow()) {
        state.SkipWithError("no display or GL 3.3 context (run under xvfb-run)");
        return;
    }
    const Stage& stage = DensestStage();
    if (!stage.ready) {
        state.SkipWithError(stage.error.c_str());
        return;
    }
    QualitySettings::reduceGeometry = settings != Settings::Today;
    QualitySettings::Apply(settings == Settings::Low      ? QualityTier::Low
                           : settings == Settings::Medium ? QualityTier::Medium
                                                          : QualityTier::High);
    ForwardRenderer renderer;
    for (int i = 0; i < 3; ++i)
        renderer.RenderFrame(false);
    glFinish();
    double cpu = 0, frame = 0;
    int frames = 0;
    for (auto _ : state) {
        double t = Now();
        renderer.RenderFrame(false);
        cpu += renderer.stats().cpuMilliseconds;
        glFinish();
        frame += (Now() - t) * 1000.0;
        ++frames;
    }
    const FrameStats s = renderer.stats();
    sink = s.triangles;
    if (std::getenv("RENDER_BENCH_DUMP")) {
        DrawList list;
        renderer.CollectItems();
        renderer.BuildDrawList(*Camera::main(), list);
        for (const DrawBatch& b : list.opaque) {
            const DrawItem& it = renderer.items()[list.order[b.first]];
            float d = (it.worldBounds.center - Camera::main()->transform()->position()).magnitude();
            std::fprintf(stderr, "opaque %-30s %-20s x%d skinned=%d tris=%d dist=%.1f obj=%s\n",
                         b.mesh->name.c_str(), b.material->name.c_str(), b.count, b.skinned,
                         b.mesh->triangleCount(), d, it.renderer->gameObject()->name.c_str());
        }
        for (const DrawBatch& b : list.transparent)
            std::fprintf(stderr, "transparent %s x%d\n", b.mesh->name.c_str(), b.count);
        std::fprintf(stderr, "particles %zu sprites %zu culled %d\n", list.particleSystems.size(),
                     list.sprites.size(), list.culled);
    }
    state.counters["level"] = stage.level;
    state.counters["stage"] = stage.stage;
    state.counters["triangles"] = s.triangles;
    state.counters["shadowTriangles"] = s.shadowTriangles;
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["shadowDrawCalls"] = s.shadowDrawCalls;
    state.counters["blobShadows"] = s.blobShadows;
    state.counters["msaa"] = s.msaaSamples;
    state.counters["cpuMs"] = frames ? cpu / frames : 0;
    state.counters["frameMs"] = frames ? frame / frames : 0;
    state.counters["gpuMs"] = GpuMilliseconds(renderer);
    QualitySettings::Apply(QualityTier::High);
    QualitySettings::reduceGeometry = true;
}

void BM_DensestStage_Today(benchmark::State& state)
{
    DensestStageFrame(state, Settings::Today);
}
void BM_DensestStage_High(benchmark::State& state)
{
    DensestStageFrame(state, Settings::High);
}
void BM_DensestStage_Medium(benchmark::State& state)
{
    DensestStageFrame(state, Settings::Medium);
}
void BM_DensestStage_Low(benchmark::State& state)
{
    DensestStageFrame(state, Settings::Low);
}
BENCHMARK(BM_DensestStage_Today)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DensestStage_High)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DensestStage_Medium)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DensestStage_Low)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---------------------------------------------------------------------------------------------------------
// The showcase scene

void BuildScene()
{
    Application::Reset();
    RenderSettings::Reset();
    Screen::Override(540, 960);
    Random::InitState(11);
    Testing::BuildShowcaseScene();
}

// One canvas like the game page: a panel, a progress bar of 8 segments, labels of a few dozen glyph quads.
void DrawCanvas(CanvasBatch& batch)
{
    batch.DrawQuad(nullptr, Rect(20, 880, 500, 60), Color(0, 0, 0, 0.4f));
    for (int i = 0; i < 8; ++i)
        batch.DrawQuad(nullptr, Rect(40 + i * 58.0f, 895, 50, 30), Color(1, 0.8f, 0.2f, 1));
    for (int i = 0; i < 40; ++i) {
        batch.DrawQuad(nullptr, Rect(30 + i * 12.0f, 40, 10, 18), Color::white(), Rect(0, 0, 1, 1),
                       QuadMode::DistanceField);
    }
}

void RenderFrame(benchmark::State& state, bool instancing)
{
    if (!SharedWindow()) {
        state.SkipWithError("no display or GL 3.3 context (run under xvfb-run)");
        return;
    }
    BuildScene();
    RenderSettings::instancing = instancing;
    ForwardRenderer renderer;
    ForwardRenderer::SetCanvasDraw(&DrawCanvas);
    // Warm up: uploads of meshes and textures, shader compilation.
    for (int i = 0; i < 3; ++i)
        renderer.RenderFrame(false);
    glFinish();
    for (auto _ : state) {
        renderer.RenderFrame(false);
        // The GPU (software GL here) finishes outside the measured time.
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    const FrameStats& s = renderer.stats();
    sink = s.drawCalls;
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["instances"] = s.instances;
    state.counters["skinnedDraws"] = s.skinnedDraws;
    state.counters["particles"] = s.particles;
    state.counters["canvasQuads"] = s.canvasQuads;
    ForwardRenderer::SetCanvasDraw(nullptr);
    Application::Reset();
}

void BM_RenderFrame_Instanced(benchmark::State& state)
{
    RenderFrame(state, true);
}
void BM_RenderFrame_OneCallPerRenderer(benchmark::State& state)
{
    RenderFrame(state, false);
}
BENCHMARK(BM_RenderFrame_Instanced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrame_OneCallPerRenderer)->Unit(benchmark::kMillisecond);

void BuildDrawLists(benchmark::State& state, bool instancing)
{
    BuildScene();
    RenderSettings::instancing = instancing;
    ForwardRenderer renderer;
    Camera* camera = Camera::main();
    DrawList list;
    int batches = 0, instances = 0;
    for (auto _ : state) {
        renderer.CollectItems();
        renderer.BuildDrawList(*camera, list);
        batches = static_cast<int>(list.opaque.size() + list.transparent.size());
        instances = static_cast<int>(list.order.size());
        sink = batches;
    }
    state.counters["batches"] = batches;
    state.counters["instances"] = instances;
    Application::Reset();
}

void BM_BuildDrawLists_Instanced(benchmark::State& state)
{
    BuildDrawLists(state, true);
}
void BM_BuildDrawLists_OneBatchPerRenderer(benchmark::State& state)
{
    BuildDrawLists(state, false);
}
BENCHMARK(BM_BuildDrawLists_Instanced)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildDrawLists_OneBatchPerRenderer)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    const Bench::ScratchDataFolder data("sudsfire-render-bench");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The game goes before the window and its GL context.
    Application::QuitNow();
    Application::Reset();
    Assets::UnloadAll();
    SharedWindow().reset();
    return 0;
}
