#pragma once

// The GL side of CanvasBatch, implemented by the renderer.
#include "engine/render/CanvasBatch.h"

namespace Engine::Internal {

/// Draws canvas vertices (6 per quad) with one texture; clip in pixels when `clip`.
void DrawCanvasVertices(const std::vector<CanvasBatch::Vertex>& vertices, uint32_t texture, bool clip,
                        Rect clipRect, int width, int height);
/// The 1 x 1 white texture's GL name.
uint32_t WhiteTexture();

} // namespace Engine::Internal
