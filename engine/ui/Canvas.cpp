/*
 * Fits each root canvas to the screen and decides the order in which canvases draw. Enabled
 * canvases sit in one shared list, which DrawGroups filters and sorts. A fit takes the screen
 * size, lets an enabled CanvasScaler on the same object narrow it and choose the scale, then
 * writes the result to the RectTransform. Nested canvases are not fitted and report the root's
 * scale. Awake has to store the canvas in its RectTransform's ui slot first, because the walks up
 * the parents find canvases only through that slot.
 */
#include "engine/ui/Canvas.h"

#include "engine/content/FieldVisitor.h"
#include "engine/content/Registry.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace Engine {

REGISTER_COMPONENT(Canvas);
REGISTER_COMPONENT(CanvasScaler);

namespace {
std::vector<Canvas*>& Enabled()
{
    static std::vector<Canvas*> list;
    return list;
}
} // namespace

namespace {
Canvas* CanvasOn(const Transform* t)
{
    // The slot is filled in Awake and cleared in OnDestroy, not in OnDisable, so a disabled canvas
    // still counts as an ancestor.
    const RectTransform* rt = AsRectTransform(t);
    return rt ? rt->ui.canvas : nullptr;
}
} // namespace

bool Canvas::isRootCanvas() const
{
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (CanvasOn(t)) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const
{
    Canvas* root = const_cast<Canvas*>(this);
    // No early exit: each canvas found higher up replaces the last, so the topmost wins.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (Canvas* c = CanvasOn(t)) root = c;
    return root;
}

RectTransform* Canvas::rectTransform() const
{
    return AsRectTransform(transform());
}

float Canvas::scaleFactor() const
{
    const Canvas* root = rootCanvas();
    // Recurses at most once, since the root canvas is its own root.
    return root == this ? scaleFactor_ : root->scaleFactor();
}

void Canvas::Awake()
{
    RectTransform* rt = RectTransform::Require(*this);
    if (!rt->ui.canvas) rt->ui.canvas = this;
    if (!rt->ui.raycaster) rt->ui.raycaster = GetComponent<GraphicRaycaster>();
}

void Canvas::OnDestroy()
{
    // Clears the slot only if this canvas holds it; Awake leaves a slot that is already taken
    // alone.
    if (RectTransform* rt = AsRectTransform(transform()); rt && rt->ui.canvas == this)
        rt->ui.canvas = nullptr;
}

void Canvas::OnEnable()
{
    auto& list = Enabled();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    if (isRootCanvas()) FitToScreen();
    CanvasSystem::EnsureHooked();
}

void Canvas::OnDisable()
{
    std::erase(Enabled(), this);
}

void Canvas::LateUpdate()
{
    // Repeated every frame so that a changed screen size or scaler setting is picked up.
    if (isRootCanvas()) FitToScreen();
}

void Canvas::Fields(FieldVisitor& v)
{
    v("sortingOrder", sortingOrder);
    v("overrideSorting", overrideSorting);
}

void Canvas::FitToScreen()
{
    RectTransform* rt = rectTransform();
    if (!rt || !isRootCanvas()) return;
    Rect area(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    float scale = 1;
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled()) {
        area = scaler->ScreenArea(area.width, area.height);
        // Uses the area already narrowed above, not the full screen.
        scale = scaler->ComputeScaleFactor(area.width, area.height);
    }
    // The negated test also catches NaN; the size below is divided by this value.
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    scaleFactor_ = scale;
    // An area of 1920x1080 at scale 1.5 gives a size of 1280x720, which the local scale enlarges
    // to fill the area again.
    Vector2 size(area.width / scale, area.height / scale);
    Vector2 centre = area.center();
    // Compared first, so an unchanged screen causes no writes.
    if (rt->sizeDelta() != size || rt->anchorMin() != Vector2::zero() || rt->anchorMax() != Vector2::zero() ||
        rt->pivot() != Vector2(0.5f, 0.5f) || rt->anchoredPosition() != centre) {
        rt->Set(Vector2::zero(), Vector2::zero(), Vector2(0.5f, 0.5f), centre, size);
    }
    if (rt->localScale() != Vector3(scale, scale, 1)) rt->SetLocalScale({scale, scale, 1});
    if (rt->localRotation() != Quaternion::identity()) rt->SetLocalRotation(Quaternion::identity());
}

std::vector<Canvas*> Canvas::DrawGroups()
{
    std::vector<Canvas*> groups;
    for (Canvas* c : Enabled()) {
        if (!c->IsAlive() || !c->isActiveAndEnabled()) continue;
        if (c->isRootCanvas() || c->overrideSorting) groups.push_back(c);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        // Equal orders fall back to creation order, the older canvas first.
        return a->GetInstanceID() < b->GetInstanceID();
    });
    return groups;
}

void Canvas::ForceUpdateCanvases()
{
    for (Canvas* c : DrawGroups())
        if (c->isRootCanvas()) c->FitToScreen();
    // Runs after the fit so that layout sees the new root sizes.
    LayoutGroup::LayoutAll();
}

float CanvasScaler::ComputeScaleFactor(float screenWidth, float screenHeight) const
{
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return 1;
    // A logarithmic blend, so that matching halfway between a wide and a tall screen treats both alike.
    float logWidth = std::log2(screenWidth / referenceResolution.x);
    float logHeight = std::log2(screenHeight / referenceResolution.y);
    float match = Mathf::Clamp01(matchWidthOrHeight);
    // With reference 800x600, a 1600x300 screen gives logs 1 and -1; match 0.5 blends them to 0,
    // so the scale is 1, where a plain average of 2 and 0.5 would give 1.25.
    return std::exp2(Mathf::LerpUnclamped(logWidth, logHeight, match));
}

Rect CanvasScaler::ScreenArea(float screenWidth, float screenHeight) const
{
    return Rect(0, 0, screenWidth, screenHeight).NarrowedTo(maxAspect);
}

void CanvasScaler::Fields(FieldVisitor& v)
{
    v("uiScaleMode", uiScaleMode);
    v("referenceResolution", referenceResolution);
    v("matchWidthOrHeight", matchWidthOrHeight, FieldMeta::Range(0, 1));
    v("scaleFactor", scaleFactor, FieldMeta::Range(0.01));
    v("maxAspect", maxAspect, FieldMeta::Range(0));
}

} // namespace Engine
