/*
 * Ties UI components to the RectTransform on their object and supplies the tint, hit test and
 * shadow work that graphics share. Awake enters a component in the rectangle's ui record and
 * OnDestroy takes it out again; graphics and shadows go into lists, while a canvas group or a rect
 * mask takes a single slot that the first one keeps. The tint is not stepped per frame: it is
 * computed from the unscaled clock whenever it is read.
 */
#include "engine/ui/Graphic.h"

#include "engine/content/FieldVisitor.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"

namespace Engine {

REGISTER_COMPONENT(Shadow);
REGISTER_COMPONENT(CanvasGroup);
REGISTER_COMPONENT(RectMask2D);

// Corners run bottom left, bottom right, top right, top left, and the uvs follow the same order,
// so index i of both arrays must stay paired. Rect(10, 20, 30, 40) gives (10,20), (40,20),
// (40,60), (10,60).
UIQuad UIQuad::Make(Rect r, Rect uv, Color color)
{
    UIQuad q;
    q.positions[0] = {r.x, r.y};
    q.positions[1] = {r.xMax(), r.y};
    q.positions[2] = {r.xMax(), r.yMax()};
    q.positions[3] = {r.x, r.yMax()};
    q.uvs[0] = {uv.x, uv.y};
    q.uvs[1] = {uv.xMax(), uv.y};
    q.uvs[2] = {uv.xMax(), uv.yMax()};
    q.uvs[3] = {uv.x, uv.yMax()};
    q.color = color;
    return q;
}

RectTransform* Graphic::rectTransform() const
{
    return AsRectTransform(transform());
}

void Graphic::Awake()
{
    RectTransform* rt = RectTransform::Require(*this);
    rt->ui.graphics.push_back(this);
}

void Graphic::OnDestroy()
{
    if (RectTransform* rt = AsRectTransform(transform())) std::erase(rt->ui.graphics, this);
}

void Shadow::Awake()
{
    RectTransform* rt = RectTransform::Require(*this);
    rt->ui.shadows.push_back(this);
}

void Shadow::OnDestroy()
{
    if (RectTransform* rt = AsRectTransform(transform())) std::erase(rt->ui.shadows, this);
}

void CanvasGroup::Awake()
{
    RectTransform* rt = RectTransform::Require(*this);
    if (!rt->ui.group) rt->ui.group = this;
}

void CanvasGroup::OnDestroy()
{
    // Clears the slot only when this group holds it, so destroying a second group on the object
    // does not detach the first.
    if (RectTransform* rt = AsRectTransform(transform()); rt && rt->ui.group == this) rt->ui.group = nullptr;
}

void RectMask2D::Awake()
{
    RectTransform* rt = RectTransform::Require(*this);
    if (!rt->ui.mask) rt->ui.mask = this;
}

void RectMask2D::OnDestroy()
{
    if (RectTransform* rt = AsRectTransform(transform()); rt && rt->ui.mask == this) rt->ui.mask = nullptr;
}

Canvas* Graphic::canvas() const
{
    return GetComponentInParent<Canvas>();
}

Color Graphic::tintColor() const
{
    if (tintDuration_ <= 0) return tintTo_;
    // Subtracted as doubles and narrowed afterwards, so a long-running clock costs no precision;
    // 0.5 s into a 2 s fade gives 0.25.
    float t = static_cast<float>((Time::unscaledTime - tintStart_) / tintDuration_);
    return Color::Lerp(tintFrom_, tintTo_, t);
}

void Graphic::CrossFadeColor(Color target, float duration)
{
    // Must come first: it samples the running fade through the old fields, so a fade that
    // interrupts another starts from the colour now shown instead of jumping.
    tintFrom_ = tintColor();
    tintTo_ = target;
    tintStart_ = Time::unscaledTime;
    tintDuration_ = duration;
}

bool Graphic::Raycast(Vector2 screenPoint) const
{
    RectTransform* rt = rectTransform();
    return rt && rt->ContainsWorldPoint(screenPoint);
}

void Graphic::Fields(FieldVisitor& v)
{
    v("color", color);
    v("raycastTarget", raycastTarget);
}

void Shadow::ModifyQuads(std::vector<UIQuad>& quads, size_t first) const
{
    const size_t count = quads.size() - first;
    if (count == 0) return;
    quads.insert(quads.begin() + static_cast<long>(first), quads.begin() + static_cast<long>(first),
                 quads.begin() + static_cast<long>(first + count));
    for (size_t i = first; i < first + count; ++i) {
        UIQuad& q = quads[i];
        for (Vector2& p : q.positions)
            p += effectDistance;
        // With an effect alpha of 0.5 and a quad alpha of 0.8 the shadow gets 0.4, so it fades
        // together with its graphic.
        float alpha = useGraphicAlpha ? effectColor.a * q.color.a : effectColor.a;
        q.color = effectColor.WithAlpha(alpha);
    }
}

void Shadow::Fields(FieldVisitor& v)
{
    v("effectColor", effectColor);
    v("effectDistance", effectDistance);
    v("useGraphicAlpha", useGraphicAlpha);
}

void CanvasGroup::Fields(FieldVisitor& v)
{
    v("alpha", alpha, FieldMeta::Range(0, 1));
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
    v("ignoreParentGroups", ignoreParentGroups);
}

RectTransform* RectMask2D::rectTransform() const
{
    return AsRectTransform(transform());
}

} // namespace Engine
