// The renderer's frame: 10 skinned humanoids, 300 foam parts, 50 particles and one UI canvas.
//  - RenderFrame: time to gather, cull, group and submit the frame (GPU work finished outside the timing; the
//    CPU column is the main thread's own time, the Time column includes waits inside the GL driver),
//    instanced beside one draw call per renderer, with the draw calls each takes;
//  - BuildDrawLists: gathering, culling and grouping alone (no GPU), instanced beside one batch per renderer.
// Needs a display (run under xvfb-run); without one the GPU cases report an error and the CPU cases still
// run.
#include "engine/platform/Screen.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Window.h"
#include "engine/scene/Application.h"
#include "tests/engine/render/RenderScenes.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>

using namespace Engine;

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

BENCHMARK_MAIN();
