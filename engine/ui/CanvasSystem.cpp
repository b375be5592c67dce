/*
 * Flattens the canvas trees into a back-to-front list of graphics, then into screen-space quads
 * for the renderer. Collect walks each draw group and emits one element per enabled graphic, with
 * the alpha, pointer flags and clipping from the objects above already folded in. AppendQuads
 * turns an element into quads and Submit replays them into the batch; Draw chains these steps,
 * while pointer raycasts need only Collect. The working buffers are function statics reused
 * between calls, so collecting and drawing must not run on several threads at once.
 */
#include "engine/ui/CanvasSystem.h"

#include "engine/render/CanvasBatch.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

namespace Engine {

namespace {
// Passed by value down the recursion, so what one object changes reaches its own subtree but not
// its siblings.
struct WalkState
{
    Canvas* canvas = nullptr;
    GraphicRaycaster* raycaster = nullptr;
    float alpha = 1;
    bool blocksRaycasts = true;
    bool interactable = true;
    bool clipped = false;
    Rect clipRect;
};

Rect Intersect(const Rect& a, const Rect& b)
{
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Combines with the state so far unless the group ignores its parents, in which case it replaces
// that state. A group of alpha 0.5 under another of 0.5 gives 0.25, or 0.5 when it ignores its
// parents. Clipping is left alone either way.
void ApplyGroup(const CanvasGroup& g, WalkState& s)
{
    if (g.ignoreParentGroups) {
        s.alpha = g.alpha;
        s.blocksRaycasts = g.blocksRaycasts;
        s.interactable = g.interactable;
    } else {
        s.alpha *= g.alpha;
        s.blocksRaycasts = s.blocksRaycasts && g.blocksRaycasts;
        s.interactable = s.interactable && g.interactable;
    }
}

GraphicRaycaster* RaycasterOf(const Canvas& c)
{
    const RectTransform* rt = AsRectTransform(c.transform());
    return rt ? rt->ui.raycaster : nullptr;
}

// Depth first, an object's own graphics before its children, so a later element is in front of an
// earlier one. groupRoot is true just for the object Collect starts from.
void Walk(Transform* t, WalkState s, bool groupRoot, std::vector<CanvasElement>& out)
{
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    if (const RectTransform* rt = AsRectTransform(t)) {
        const Internal::UIComponents& ui = rt->ui;
        // The group's own canvas was already taken by Collect. Without the groupRoot test, a
        // canvas with overrideSorting would return here and its group would draw nothing.
        if (!groupRoot && ui.canvas) {
            if (!ui.canvas->enabled() || ui.canvas->overrideSorting)
                return; // hidden, or drawn as its own group
            s.canvas = ui.canvas;
            // Replaced even by null: graphics in a nested canvas without a raycaster do not fall
            // back to the outer canvas's one.
            s.raycaster = ui.raycaster;
        }
        if (ui.group && ui.group->enabled()) ApplyGroup(*ui.group, s);
        if (ui.mask && ui.mask->enabled()) {
            Rect r = rt->worldRect();
            // Nested masks can only narrow the clip. The masking object's own graphics are clipped
            // too, since they are emitted after this.
            s.clipRect = s.clipped ? Intersect(s.clipRect, r) : r;
            s.clipped = true;
        }
        for (Graphic* g : ui.graphics) {
            if (!g->enabled()) continue;
            out.push_back(
                {g, s.canvas, s.raycaster, s.alpha, s.blocksRaycasts, s.interactable, s.clipped, s.clipRect});
        }
    }
    for (Transform* child : t->children())
        Walk(child, s, false, out);
}

/// The state a draw group inherits from the objects above it (nested canvases with their own sorting).
bool Inherited(Canvas& group, WalkState& s)
{
    // Gathered upwards but applied from the top down, because a group that ignores its parents
    // must discard what came before it. With 0.5 at the top and an ignoring 0.8 below, this order
    // gives 0.8; the reverse would give 0.4.
    std::vector<Transform*> chain;
    for (Transform* t = group.transform()->parent(); t; t = t->parent())
        chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const auto& c : (*it)->gameObject()->components()) {
            // A disabled canvas anywhere above hides the whole group, as Walk would do for a
            // canvas without its own sorting.
            if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && !canvas->enabled()) return false;
            if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->enabled()) ApplyGroup(*g, s);
        }
    }
    return true;
}

std::vector<UIQuad>& Scratch()
{
    static std::vector<UIQuad> quads;
    return quads;
}

class CanvasFrameSystem final : public EngineSystem
{
public:
    // Layout after the animation step, so that this frame's changes are placed before LateUpdate reads them.
    void OnAnimate() override { Canvas::ForceUpdateCanvases(); }
};
} // namespace

void CanvasSystem::Collect(std::vector<CanvasElement>& out)
{
    out.clear();
    for (Canvas* group : Canvas::DrawGroups()) {
        WalkState s;
        s.canvas = group;
        s.raycaster = RaycasterOf(*group);
        // The root is fitted before the walk, because the walk reads world rectangles for masks
        // and these depend on the root's size and scale.
        if (group->isRootCanvas()) {
            group->FitToScreen();
        } else if (!Inherited(*group, s)) {
            continue;
        }
        Walk(group->transform(), s, true, out);
    }
}

void CanvasSystem::AppendQuads(const CanvasElement& e, UIDrawList& out)
{
    const Graphic& g = *e.graphic;
    Color tint = g.tintColor();
    // Group and tint alpha multiply once here and each quad's own alpha joins later: 0.5 * 0.5 *
    // 0.8 gives 0.2. At zero nothing could show, so the quads are not even generated.
    float alphaScale = e.alpha * tint.a;
    if (alphaScale <= 0) return;
    if (e.clipped && (e.clipRect.width <= 0 || e.clipRect.height <= 0)) return;
    std::vector<UIQuad>& quads = Scratch();
    quads.clear();
    g.PopulateQuads(quads);
    if (quads.empty()) return;
    // Shadows work on the quads while they are still in the graphic's local space, so the matrix
    // below carries their changes to the screen as well.
    if (const RectTransform* rt = AsRectTransform(g.transform())) {
        for (Shadow* shadow : rt->ui.shadows)
            if (shadow->enabled()) shadow->ModifyQuads(quads, 0);
    }
    const Matrix4x4& m = g.transform()->localToWorldMatrix();
    const Texture* texture = g.mainTexture();
    const UIQuadMode mode = g.quadMode();
    for (const UIQuad& q : quads) {
        Color color(q.color.r * tint.r, q.color.g * tint.g, q.color.b * tint.b, q.color.a * alphaScale);
        if (color.a <= 0) continue;
        UIScreenQuad& sq = out.quads.emplace_back();
        for (int i = 0; i < 4; ++i) {
            Vector3 p = m.MultiplyPoint3x4({q.positions[i].x, q.positions[i].y, 0});
            sq.corners[i] = {p.x, p.y};
            sq.uvs[i] = q.uvs[i];
        }
        sq.color = color;
        sq.texture = texture;
        sq.mode = mode;
        sq.edgeDilate = q.edgeDilate;
        sq.edgeSoftness = q.edgeSoftness;
        sq.clipped = e.clipped;
        sq.clipRect = e.clipRect;
    }
}

void CanvasSystem::BuildDrawList(UIDrawList& out)
{
    static std::vector<CanvasElement> elements;
    out.Clear();
    Collect(elements);
    for (const CanvasElement& e : elements)
        AppendQuads(e, out);
}

void CanvasSystem::Submit(const UIDrawList& list, CanvasBatch& batch)
{
    bool clipping = false;
    Rect clip;
    for (const UIScreenQuad& q : list.quads) {
        // The batch is told about clipping only when it changes, so a run of quads under the same
        // mask sets it once. The rectangle is compared just for clipped quads, as it has no
        // meaning for the others.
        if (q.clipped != clipping || (q.clipped && !(q.clipRect == clip))) {
            if (q.clipped) {
                batch.SetClipRect(q.clipRect);
                clip = q.clipRect;
            } else {
                batch.ClearClipRect();
            }
            clipping = q.clipped;
        }
        const Color colors[4] = {q.color, q.color, q.color, q.color};
        if (q.mode == UIQuadMode::DistanceField)
            batch.DrawQuad(q.texture, q.corners, q.uvs, colors, QuadMode::DistanceField,
                           {q.edgeDilate, q.edgeSoftness});
        else
            batch.DrawQuad(q.texture, q.corners, q.uvs, colors, QuadMode::Textured);
    }
    // Leaves the batch unclipped, which the next Submit relies on when it starts with clipping =
    // false.
    if (clipping) batch.ClearClipRect();
}

void CanvasSystem::Draw(CanvasBatch& batch)
{
    static UIDrawList list;
    BuildDrawList(list);
    Submit(list, batch);
}

void CanvasSystem::EnsureHooked()
{
    static CanvasFrameSystem frameSystem;
    // Makes repeated calls harmless: the system is added once, and being static it outlives this
    // call, as the pointer handed over requires.
    static bool added = false;
    if (!added) {
        Application::AddSystem(&frameSystem, ForwardRenderer::SYSTEM_ORDER - 100);
        added = true;
    }
    // The renderer keeps one canvas callback for the process; take it unless someone else drew already.
    if (!ForwardRenderer::canvasDraw()) ForwardRenderer::SetCanvasDraw(&CanvasSystem::Draw);
}

} // namespace Engine
