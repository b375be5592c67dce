#pragma once

#include "engine/ui/UIDrawList.h"

#include <vector>

namespace Engine {

class Canvas;
class CanvasBatch;
class Graphic;
class GraphicRaycaster;

/// One graphic as the canvases show it this frame, with what the objects above it say.
struct CanvasElement
{
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;              // nearest canvas above (or on) the graphic
    GraphicRaycaster* raycaster = nullptr; // that canvas's raycaster, null when it has none
    float alpha = 1;                       // product of the canvas groups above
    bool blocksRaycasts = true;            // every group above blocks
    bool interactable = true;              // every group above is interactable
    bool clipped = false;
    Rect clipRect; // screen pixels, when clipped
};

/// Gathers what the canvases show, in draw order, builds the draw list and draws it through the renderer's
/// canvas hook. Needs no GPU: the draw list and the element list are plain data (tests, benchmarks,
/// raycasts).
///
/// Order: draw groups as `Canvas::DrawGroups` gives them; inside a group, depth first in hierarchy order.
/// Inactive objects, disabled graphics and disabled nested canvases (with everything below) are left out.
class CanvasSystem
{
public:
    /// Every visible graphic, back to front (root canvases are fitted to the screen first).
    static void Collect(std::vector<CanvasElement>& out);
    /// Screen quads of everything the canvases show, back to front. Quads with no alpha are left out.
    static void BuildDrawList(UIDrawList& out);
    /// Appends the quads of one element.
    static void AppendQuads(const CanvasElement& element, UIDrawList& out);
    /// Hands a draw list to the renderer's batch.
    static void Submit(const UIDrawList& list, CanvasBatch& batch);
    /// Builds and submits; the callback for `ForwardRenderer::SetCanvasDraw`.
    static void Draw(CanvasBatch& batch);
    /// Makes Draw the renderer's canvas callback when none is set, and adds the per-frame layout step.
    static void EnsureHooked();
};

} // namespace Engine
