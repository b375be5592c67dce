#pragma once

#include "engine/render/CanvasBatch.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Application.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Camera;
class ParticleSystem;
class Renderer;
class SpriteRenderer;

/// One sub-mesh of one renderer, ready to draw: the values a property block overrides already resolved.
struct DrawItem
{
    const Mesh* mesh = nullptr;       // at the level of detail the quality tier and its size on screen ask
    const Mesh* shadowMesh = nullptr; // what it casts its shadow with: the same or a coarser level
    int subMesh = 0;
    const Material* material = nullptr;
    const Renderer* renderer = nullptr;
    Matrix4x4 model;
    Color color = Color::white();
    float grayscale = 0;
    float glossiness = 0;
    Color emission = Color(0, 0, 0, 1);
    Bounds worldBounds;
    int layer = 0;
    bool castShadows = true;
    int skinOffset = -1; // first bone matrix in the frame's palette; -1 when not skinned
    int skinCount = 0;
};

/// Items drawn with one call: one mesh and material, `count` instances from `first` in the list's order.
struct DrawBatch
{
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    int first = 0;
    int count = 0;
    bool skinned = false;
};

/// What one camera draws, after culling and grouping.
struct DrawList
{
    std::vector<int> order;                             // indices into the frame's items, batch by batch
    std::vector<DrawBatch> opaque;                      // first/count index into `order`
    std::vector<DrawBatch> transparent;                 // back to front
    std::vector<const ParticleSystem*> particleSystems; // back to front
    std::vector<const SpriteRenderer*> sprites;         // by sorting order, then back to front
    int culled = 0;                                     // renderers' sub-meshes left out by layer or frustum
};

/// Counters of the last rendered frame.
struct FrameStats
{
    int drawCalls = 0;
    int instancedBatches = 0; // draw calls that drew more than one instance
    int instances = 0;
    int skinnedDraws = 0;
    int particles = 0;
    int culled = 0;
    int triangles = 0;       // every pass's, the shadow map's included
    int shadowDrawCalls = 0; // of drawCalls, those into the shadow map
    int shadowTriangles = 0; // of triangles, those into the shadow map
    int blobShadows = 0;     // soft discs drawn in place of the shadow map
    int msaaSamples = 0;     // samples per pixel of the screen's frame (0: none)
    int canvasQuads = 0;
    int sprites = 0;            // world-space sprite quads
    double cpuMilliseconds = 0; // building and submitting the frame
};

/// The forward renderer: every camera in depth order (render-texture cameras first), each with a shadow map
/// for the directional light, an opaque pass (instanced where mesh and material match), a transparent pass
/// back to front, particles, world-space sprites; then the canvas draw and the frame-rate overlay over the
/// screen; then the frame is shown. Screen cameras draw into a multisampled target, so edges are
/// anti-aliased.
///
/// It runs as the rendering step of the frame loop (skipped headless). Culling and grouping need no GPU and
/// can be used headless through `CollectItems` and `BuildDrawList`.
class ForwardRenderer : public EngineSystem
{
public:
    /// Order among the frame loop's systems.
    static constexpr int SYSTEM_ORDER = 1000;
    /// Real time spent after each drawn frame making what loading left to be made on first use
    /// (LazyContent); at least one piece is made while any waits.
    static constexpr double WARM_UP_SECONDS = 0.004;

    /// Creates the renderer and adds it to the frame loop; also sets `Application::headless` to false when a
    /// window is open. Returns the existing one when called twice.
    static ForwardRenderer* Install();
    static void Uninstall();
    /// The installed renderer, or null.
    static ForwardRenderer* instance();

    ForwardRenderer();
    ~ForwardRenderer() override;

    using CanvasDraw = std::function<void(CanvasBatch&)>;
    /// Called last in every drawn frame with the 2D batch (the UI canvas). One callback for the process, kept
    /// whether or not a renderer is installed (headless runs draw nothing); set none to remove it.
    static void SetCanvasDraw(CanvasDraw draw);
    static const CanvasDraw& canvasDraw();
    /// Draws the frame-rate counter in the top left corner.
    bool showFps = false;
    /// Asks the GL for errors after every frame. A query makes the CPU wait for the GPU (in a browser, for
    /// the GPU process: a frame then takes up to ten times as long), so only debug builds do it unless set;
    /// errors at set-up and at the creation of GPU resources are always reported.
    static bool checkErrorsEveryFrame;

    void OnRender() override;
    /// Draws all cameras, the canvas and the overlay, and shows the frame when `present` (and a window is
    /// open).
    void RenderFrame(bool present = true);

    /// Gathers every enabled renderer's sub-meshes for this frame (no GPU needed).
    void CollectItems();
    const std::vector<DrawItem>& items() const { return items_; }
    /// Culls and groups the collected items for one camera (no GPU needed).
    void BuildDrawList(const Camera& camera, DrawList& out) const;

    const FrameStats& stats() const { return stats_; }
    /// The last frame shown on screen, RGBA8 rows top to bottom; empty when nothing was drawn.
    std::vector<uint8_t> ReadFramePixels(int& width, int& height) const;
    /// Writes the last frame as a PNG; false (with a logged reason) headless or when the file cannot be
    /// written.
    bool CaptureScreenshot(const std::string& path) const;

    /// GPU state (internal).
    struct Gpu;

private:
    /// What the passes of one camera share (defined beside them).
    struct CameraPass;
    /// One camera's passes in order: shadow map, target clear, opaque, transparent, particles, sprites.
    void DrawCamera(const Camera& camera, bool toScreen);
    /// Fills the shadow map from the light's view; decides whether the lit passes sample it.
    void DrawShadowPass(CameraPass& pass);
    void ClearCameraTarget(const CameraPass& pass, uint32_t target);
    /// The lit program's uniforms and the instances of both lit passes.
    void BeginLitPasses(CameraPass& pass);
    void DrawOpaquePass(const CameraPass& pass);
    /// Soft discs under characters, at tiers without a shadow map.
    void DrawBlobShadows(const CameraPass& pass);
    void DrawTransparentPass(const CameraPass& pass);
    void DrawLitBatches(const CameraPass& pass, const std::vector<DrawBatch>& batches);
    void DrawParticlePass(const CameraPass& pass);
    void DrawSpritePass(const CameraPass& pass);
    /// The UI canvas and the frame-rate overlay over the screen.
    void DrawCanvasPass();
    /// Resolves the multisampled frame and, when `present`, copies it to the window.
    void ResolveFrame(bool present);
    std::unique_ptr<Gpu> gpu_;
    std::vector<DrawItem> items_;
    std::vector<Matrix4x4> skinPalette_;
    CanvasBatch canvas_;
    FrameStats stats_;
    FrameStats previousStats_; // what the overlay shows
    double fpsSmoothed_ = 0;
    double lastFrameTime_ = 0;
};

} // namespace Engine
