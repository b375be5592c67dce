#pragma once

#include "engine/base/Math.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <vector>

namespace Engine {

/// How a canvas quad's texture is read.
enum class QuadMode
{
    Textured,     // texture colour times the quad colour
    DistanceField // the texture's alpha is a signed distance field (0.5 on the edge); text glyphs
};

/// How a distance-field quad's edge is drawn, in the field's alpha units (the edge sits at 0.5): moved out by
/// `dilate` (an outline or a shadow is the glyph grown) and blurred by `softness` (a soft shadow). Both
/// 0..0.5, kept to steps of 1/510.
struct DistanceFieldEdge
{
    float dilate = 0;
    float softness = 0;
};

/// The 2D layer drawn over everything else each frame: the UI canvas and overlays draw through it.
///
/// Coordinates are screen pixels with the origin at the bottom left (the same space as `Input` and
/// `Camera::WorldToScreenPoint`). Quads are drawn in the order given, alpha blended, without depth; a run of
/// quads with the same texture and clip rectangle becomes one draw call, so keep a texture atlas per canvas.
/// Headless the batch still counts what it is given, so layouts can be tested without a GPU.
///
/// Use: `ForwardRenderer::SetCanvasDraw([](CanvasBatch& batch) { batch.DrawQuad(...); })`.
class CanvasBatch
{
public:
    /// Size of the target in pixels.
    int width() const { return width_; }
    int height() const { return height_; }

    /// An axis-aligned quad. uv is the part of the texture shown (0..1, origin bottom left).
    /// A null texture draws the plain colour.
    void DrawQuad(const Texture* texture, Rect rect, Color color, Rect uv = Rect(0, 0, 1, 1),
                  QuadMode mode = QuadMode::Textured);
    /// Any four corners (bottom left, bottom right, top right, top left), each with its uv; for rotated or
    /// skewed quads.
    void DrawQuad(const Texture* texture, const Vector2 corners[4], const Vector2 uvs[4], Color color,
                  QuadMode mode = QuadMode::Textured);
    /// Per-corner colours (same corner order), for gradients and shadows.
    void DrawQuad(const Texture* texture, const Vector2 corners[4], const Vector2 uvs[4],
                  const Color colors[4], QuadMode mode = QuadMode::Textured, DistanceFieldEdge edge = {});
    /// Later quads show only inside this pixel rectangle (scroll views); replaces the previous clip.
    void SetClipRect(Rect pixels);
    void ClearClipRect();

    /// Quads given this frame.
    int quadCount() const { return quadCount_; }
    /// Draw calls they took (0 headless).
    int drawCalls() const { return drawCalls_; }

    // Used by the renderer.
    struct Vertex
    {
        float x, y, u, v;
        uint8_t r, g, b, a;
        float mode; // 0 textured; 1 + dilate steps + 256 x softness steps for a distance field
    };
    void Begin(int width, int height, bool gpu);
    /// Draws what is pending.
    void Flush();
    void End() { Flush(); }

private:
    void Push(const Texture* texture, const Vector2 corners[4], const Vector2 uvs[4], const Color colors[4],
              QuadMode mode, DistanceFieldEdge edge = {});
    int width_ = 0;
    int height_ = 0;
    bool gpu_ = false;
    int quadCount_ = 0;
    int drawCalls_ = 0;
    bool clip_ = false;
    Rect clipRect_;
    uint32_t texture_ = 0;
    std::vector<Vertex> vertices_;
};

} // namespace Engine
