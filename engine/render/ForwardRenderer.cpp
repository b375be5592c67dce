/*
 * Owns the installed renderer and drives each frame from start to finish. OnRender calls
 * RenderFrame, which resets the counters, collects the items and, without a GL device, only lets
 * the canvas callback count its quads. Otherwise it makes the GPU state and targets ready, runs
 * DrawCamera for render-texture cameras and then for screen cameras, and ends with the canvas,
 * resolve and swap. The passes share stats_ and the collected items, and each DrawCamera call
 * carries its own CameraPass through them in a fixed order.
 */
#include "engine/render/ForwardRenderer.h"

#include "engine/content/LazyContent.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/render/internal/ForwardGpu.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

// The frame: cameras in order, each through its passes (ForwardShadowPass, ForwardOpaquePass,
// ForwardTransparentPass), then the canvas (ForwardUiPass) and the resolve and present (ForwardPostPass).
// Culling and grouping live in ForwardDrawList.

namespace Engine {

using namespace Internal;

namespace {
ForwardRenderer* installed = nullptr;
} // namespace

ForwardRenderer* ForwardRenderer::Install()
{
    if (installed) return installed;
    installed = new ForwardRenderer();
    Application::AddSystem(installed, SYSTEM_ORDER);
    // Only ever clears the flag; without a window it keeps the value it had.
    if (Window::current()) Application::headless = false;
    return installed;
}

void ForwardRenderer::Uninstall()
{
    if (!installed) return;
    // The frame loop must let go of the pointer before it is deleted. Clearing `installed`
    // afterwards lets Install create a new renderer.
    Application::RemoveSystem(installed);
    delete installed;
    installed = nullptr;
}

ForwardRenderer* ForwardRenderer::instance()
{
    return installed;
}

namespace {
ForwardRenderer::CanvasDraw& CanvasHook()
{
    // A local static is built on first use, so a callback can be set before this file's own
    // globals are initialised.
    static ForwardRenderer::CanvasDraw hook;
    return hook;
}
} // namespace

void ForwardRenderer::SetCanvasDraw(CanvasDraw draw)
{
    CanvasHook() = std::move(draw);
}
const ForwardRenderer::CanvasDraw& ForwardRenderer::canvasDraw()
{
    return CanvasHook();
}

namespace {
// SUDSFIRE_GL_CHECKS=1 (or 0) overrides the build's choice, to hunt a GL error in a release build.
bool FrameChecksByDefault()
{
    // Unset or empty falls through to the build's default. Only the exact text "0" turns checks
    // off; other values, even "false", turn them on.
    if (const char* v = std::getenv("SUDSFIRE_GL_CHECKS"); v && *v) return std::string_view(v) != "0";
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}
} // namespace

bool ForwardRenderer::checkErrorsEveryFrame = FrameChecksByDefault();

ForwardRenderer::ForwardRenderer() : gpu_(std::make_unique<Gpu>()) {}

ForwardRenderer::~ForwardRenderer()
{
    // Cleared only if it points at this renderer's state, so another renderer's active state is
    // left in place.
    if (ActiveGpu() == gpu_.get()) ActiveGpu() = nullptr;
}

void ForwardRenderer::OnRender()
{
    RenderFrame(true);
    // After the frame is shown: start-up's put-off pictures and sounds get made behind the loading screen,
    // so the store's first page and the first shot find them ready.
    LazyContent::MakeSome(WARM_UP_SECONDS);
}

void ForwardRenderer::DrawCamera(const Camera& camera, bool toScreen)
{
    Gpu& g = *gpu_;
    CameraPass pass(camera);
    BuildDrawList(camera, pass.list);
    stats_.culled += pass.list.culled;
    pass.view = camera.view();
    pass.light = CurrentLight();

    GLuint target = toScreen ? g.screenFbo() : camera.targetTexture->framebuffer();
    // A render texture without a framebuffer skips the whole camera before any pass runs, though
    // its culled items are already counted.
    if (!toScreen && !target) return;

    // Has to come before the target is bound and the lit uniforms are set, because BeginLitPasses
    // reads the shadow results from `pass`.
    DrawShadowPass(pass);
    ClearCameraTarget(pass, target);
    BeginLitPasses(pass);
    DrawOpaquePass(pass);
    DrawBlobShadows(pass);
    DrawTransparentPass(pass);
    DrawParticlePass(pass);
    DrawSpritePass(pass);
    // Puts back neutral state, since blended draws may have left depth writes off and blending on
    // for whatever is drawn next.
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (!toScreen) camera.targetTexture->Resolve();
}

void ForwardRenderer::RenderFrame(bool present)
{
    double start = Now();
    // Saved before the reset because the overlay is drawn while the new counters are still filling
    // up.
    previousStats_ = stats_;
    stats_ = FrameStats();
    for (const Renderer* r : Renderer::all())
        r->isVisible_ = false;
    CollectItems();

    if (!Internal::GLDevice::available()) {
        // Headless: the canvas still sees its frame so layouts can be counted.
        canvas_.Begin(Screen::width(), Screen::height(), false);
        if (const CanvasDraw& draw = CanvasHook()) draw(canvas_);
        canvas_.End();
        stats_.canvasQuads = canvas_.quadCount();
        stats_.cpuMilliseconds = (Now() - start) * 1000.0;
        return;
    }
    // A new device generation means the GL names held here belong to a device that is gone. The
    // state is replaced by a fresh one, which the `ok` check below then initialises; the active
    // pointer is dropped first so it never points at the deleted object.
    if (gpu_->ok && gpu_->generation != Internal::GLDevice::generation()) {
        if (ActiveGpu() == gpu_.get()) ActiveGpu() = nullptr;
        gpu_ = std::make_unique<Gpu>();
    }
    Gpu& g = *gpu_;
    if (!g.ok && !g.Init()) return;
    ActiveGpu() = &g;
    // The lower of the two limits wins: a setting of 8 on a tier that allows 4 gives 4.
    const int samples = std::min(RenderSettings::msaaSamples, QualitySettings::currentLevel().msaaSamples);
    if (!g.EnsureTargets(Screen::width(), Screen::height(), samples)) return;
    stats_.msaaSamples = g.samples;

    std::vector<Camera*> cameras = Camera::allCameras();
    // Texture cameras go first so that screen cameras can show this frame's textures. Zero-sized
    // cameras are skipped in both loops.
    for (Camera* c : cameras) {
        if (c->targetTexture && c->pixelWidth() > 0 && c->pixelHeight() > 0) DrawCamera(*c, false);
    }
    // The cameras above may have left another framebuffer bound. The full clear gives black
    // wherever no screen camera draws.
    glBindFramebuffer(GL_FRAMEBUFFER, g.screenFbo());
    glViewport(0, 0, g.targetWidth, g.targetHeight);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (Camera* c : cameras) {
        if (!c->targetTexture && c->pixelWidth() > 0 && c->pixelHeight() > 0) DrawCamera(*c, true);
    }
    DrawCanvasPass();

    ResolveFrame(present);
    if (checkErrorsEveryFrame) Internal::GLDevice::CheckError("frame");
    // Taken before the swap, so time spent waiting for the display is not counted.
    stats_.cpuMilliseconds = (Now() - start) * 1000.0;
    Window* window = Window::current();
    if (present && window) window->SwapBuffers();

    double now = Now();
    // The first frame has no earlier time to compare with. After that each frame counts for a
    // tenth: a smoothed 60 followed by a frame at 30 gives 54 + 3 = 57. The floor on the time
    // difference prevents a division by zero.
    if (lastFrameTime_ > 0) {
        double fps = 1.0 / std::max(now - lastFrameTime_, 1e-6);
        fpsSmoothed_ = fpsSmoothed_ <= 0 ? fps : fpsSmoothed_ * 0.9 + fps * 0.1;
    }
    lastFrameTime_ = now;
}

} // namespace Engine
