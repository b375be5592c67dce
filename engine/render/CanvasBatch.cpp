/*
 * Collects quads as triangles and hands them to the GPU in runs that share a texture and clip
 * rectangle. Begin resets the state, the DrawQuad forms all end in Push, and a change of texture
 * or clip sends the waiting vertices first, so quads keep their drawing order. A final Flush is
 * needed after the last quad, as Begin discards whatever is still waiting.
 */
#include "engine/render/CanvasBatch.h"

#include "engine/render/internal/CanvasGpu.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
uint8_t Byte(float v)
{
    return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f));
}
/// A distance-field edge setting as a whole number of steps of 1/510 (0..255): the vertex carries both in one
/// float, exactly.
float EdgeSteps(float v)
{
    return std::round(std::clamp(v, 0.0f, 0.5f) * 510.0f);
}
} // namespace

void CanvasBatch::Begin(int width, int height, bool gpu)
{
    width_ = width;
    height_ = height;
    gpu_ = gpu;
    quadCount_ = 0;
    drawCalls_ = 0;
    clip_ = false;
    texture_ = 0;
    vertices_.clear();
}

void CanvasBatch::Flush()
{
    if (vertices_.empty()) return;
    if (gpu_) {
        Internal::DrawCanvasVertices(vertices_, texture_, clip_, clipRect_, width_, height_);
        ++drawCalls_;
    }
    vertices_.clear();
}

void CanvasBatch::SetClipRect(Rect pixels)
{
    // Waiting vertices are drawn with the current clip, so they must go out before it changes.
    Flush();
    clip_ = true;
    clipRect_ = pixels;
}

void CanvasBatch::ClearClipRect()
{
    if (!clip_) return;
    Flush();
    clip_ = false;
}

void CanvasBatch::DrawQuad(const Texture* texture, Rect rect, Color color, Rect uv, QuadMode mode)
{
    const Vector2 corners[4] = {
        {rect.x, rect.y}, {rect.xMax(), rect.y}, {rect.xMax(), rect.yMax()}, {rect.x, rect.yMax()}};
    const Vector2 uvs[4] = {{uv.x, uv.y}, {uv.xMax(), uv.y}, {uv.xMax(), uv.yMax()}, {uv.x, uv.yMax()}};
    const Color colors[4] = {color, color, color, color};
    Push(texture, corners, uvs, colors, mode);
}

void CanvasBatch::DrawQuad(const Texture* texture, const Vector2 corners[4], const Vector2 uvs[4],
                           Color color, QuadMode mode)
{
    const Color colors[4] = {color, color, color, color};
    Push(texture, corners, uvs, colors, mode);
}

void CanvasBatch::DrawQuad(const Texture* texture, const Vector2 corners[4], const Vector2 uvs[4],
                           const Color colors[4], QuadMode mode, DistanceFieldEdge edge)
{
    Push(texture, corners, uvs, colors, mode, edge);
}

void CanvasBatch::Push(const Texture* texture, const Vector2 corners[4], const Vector2 uvs[4],
                       const Color colors[4], QuadMode mode, DistanceFieldEdge edge)
{
    ++quadCount_;
    // Without a GPU quads are only counted: no vertices gather and drawCalls_ stays 0.
    if (!gpu_) return;
    uint32_t id = texture ? texture->GetNativeTexture() : Internal::WhiteTexture();
    if (id == 0) id = Internal::WhiteTexture();
    if (id != texture_) {
        Flush();
        texture_ = id;
    }
    // 0 marks a plain quad; the added 1 keeps a distance-field quad with both settings at 0 apart
    // from it. Dilate 0.1 and softness 0.2 become 51 and 102, giving 1 + 51 + 26112 = 26164; the
    // largest value, 65536, is still exact in a float.
    float m = mode == QuadMode::DistanceField
                  ? 1.0f + EdgeSteps(edge.dilate) + 256.0f * EdgeSteps(edge.softness)
                  : 0.0f;
    // The corners run round the quad, so the two triangles share the diagonal from 0 to 2.
    static const int ORDER[6] = {0, 1, 2, 0, 2, 3};
    for (int k : ORDER) {
        const Color& c = colors[k];
        vertices_.push_back(
            {corners[k].x, corners[k].y, uvs[k].x, uvs[k].y, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a), m});
    }
}

} // namespace Engine
