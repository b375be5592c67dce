/*
 * Keeps two descriptions of a UI rectangle in step: anchors, pivot, anchoredPosition and sizeDelta
 * on one side, the transform's local position on the other. Setters sync first, then write their
 * value, and ApplyLayout works out the rectangle and pose and passes a changed rectangle down to
 * the children. In the other direction, OnWorldChanged takes a position set from outside and works
 * anchoredPosition back out of it. appliedLocal_ and applying_ tell the two directions apart.
 */
#include "engine/ui/RectTransform.h"

#include "engine/content/FieldVisitor.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"

#include <cmath>

namespace Engine {

REGISTER_COMPONENT(RectTransform);

namespace {
bool Same(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
bool Same(Vector3 a, Vector3 b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

Rect ComputeRect(const Rect& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 sizeDelta)
{
    // Full stretch in an 800 by 600 parent with a sizeDelta of (-20, -20) gives 780 by 580. The
    // pivot is the origin of the result, so at (0.5, 0.5) the rectangle starts at (-390, -290).
    Vector2 size = Vector2::Scale(anchorMax - anchorMin, parent.size()) + sizeDelta;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

/// Where anchoredPosition is measured from: the anchors' rectangle in the parent, at the pivot.
Vector2 AnchorReference(const Rect& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot)
{
    Vector2 a = anchorMin + Vector2::Scale(anchorMax - anchorMin, pivot);
    return parent.min() + Vector2::Scale(a, parent.size());
}
} // namespace

RectTransform::~RectTransform()
{
    // Replaced by another RectTransform (not destroyed with its object): the UI components stay registered.
    if (!IsAlive()) return;
    GameObject* go = gameObject();
    RectTransform* next = go ? AsRectTransform(go->transform()) : nullptr;
    if (next && next != this) next->ui = std::move(ui);
}

const RectTransform* RectTransform::ParentRectTransform() const
{
    const Transform* p = parent();
    if (p != cachedParent_) {
        cachedParent_ = p;
        cachedParentRect_ = AsRectTransform(p);
    }
    return cachedParentRect_;
}

Rect RectTransform::ParentRect() const
{
    if (const RectTransform* p = ParentRectTransform()) return p->rect();
    return {};
}

RectTransform* RectTransform::Require(Component& component)
{
    GameObject* go = component.gameObject();
    if (RectTransform* rt = AsRectTransform(go->transform())) return rt;
    return go->AddComponent<RectTransform>();
}

void RectTransform::EnsureSynced() const
{
    if (synced_) return;
    Rect parentRect = ParentRect();
    Vector3 local = localPosition();
    rect_ = ComputeRect(parentRect, anchorMin_, anchorMax_, pivot_, sizeDelta_);
    // Here the pose is the source and the offset is read back from it. This has to happen before a
    // setter changes an anchor or the pivot, or the offset would be measured from the wrong point.
    anchoredPosition_ =
        Vector2(local.x, local.y) - AnchorReference(parentRect, anchorMin_, anchorMax_, pivot_);
    appliedLocal_ = local;
    synced_ = true;
}

void RectTransform::SyncChildren()
{
    for (Transform* child : children())
        if (RectTransform* rc = AsRectTransform(child)) rc->EnsureSynced();
}

void RectTransform::ApplyLayout()
{
    // Children not yet synced measure their offset against this rectangle, so they must do it
    // while rect_ still holds the old one.
    SyncChildren();
    Rect parentRect = ParentRect();
    Rect newRect = ComputeRect(parentRect, anchorMin_, anchorMax_, pivot_, sizeDelta_);
    bool rectChanged = !Same(newRect, rect_);
    rect_ = newRect;
    Vector2 reference = AnchorReference(parentRect, anchorMin_, anchorMax_, pivot_);
    Vector3 local = localPosition();
    Vector3 target(reference + anchoredPosition_, local.z);
    synced_ = true;
    appliedLocal_ = target;
    if (!Same(target, local)) {
        // The flag makes OnWorldChanged ignore this move as our own.
        applying_ = true;
        SetLocalPosition(target);
        applying_ = false;
    }
    // Children are laid out in this rectangle's local space, so a mere move leaves their layout
    // valid and the walk down ends here.
    if (rectChanged) PropagateToChildren();
}

void RectTransform::PropagateToChildren()
{
    for (Transform* child : children())
        if (RectTransform* rc = AsRectTransform(child)) rc->ApplyLayout();
}

void RectTransform::OnWorldChanged()
{
    if (applying_) return;
    Vector3 local = localPosition();
    if (synced_ && Same(local, appliedLocal_)) return; // a parent moved; nothing of ours changed
    if (!synced_) {
        EnsureSynced();
        return;
    }
    // The local position was set directly (a tween, SetPosition, re-parenting in world space).
    Rect parentRect = ParentRect();
    // The reverse of ApplyLayout: with the reference at (0, -300), a local position of (10, -250)
    // becomes an anchoredPosition of (10, 50).
    anchoredPosition_ =
        Vector2(local.x, local.y) - AnchorReference(parentRect, anchorMin_, anchorMax_, pivot_);
    appliedLocal_ = local;
}

void RectTransform::OnTransformParentChanged()
{
    cachedParent_ = nullptr;
    cachedParentRect_ = nullptr;
    EnsureSynced();
    // With worldPositionStays the local position was adopted above; otherwise anchoredPosition is kept.
    ApplyLayout();
}

void RectTransform::Fields(FieldVisitor& v)
{
    EnsureSynced();
    v("anchorMin", anchorMin_);
    v("anchorMax", anchorMax_);
    v("pivot", pivot_);
    v("anchoredPosition", anchoredPosition_);
    v("sizeDelta", sizeDelta_);
    // Loading and copying write the values directly; bring the pose in line with them.
    ApplyLayout();
}

Vector2 RectTransform::offsetMin() const
{
    EnsureSynced();
    // The lower left corner measured from the anchors' lower left: sizeDelta (-20, -20), pivot
    // (0.5, 0.5) and a zero anchoredPosition give (10, 10), an inset of 10.
    return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() const
{
    EnsureSynced();
    return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

void RectTransform::SetAnchorMin(Vector2 v)
{
    EnsureSynced();
    // anchoredPosition and sizeDelta keep their numbers, so the rectangle itself changes: moving x
    // from 0.5 to 0 in an 800 wide parent makes it 400 wider.
    anchorMin_ = v;
    ApplyLayout();
}

void RectTransform::SetAnchorMax(Vector2 v)
{
    EnsureSynced();
    anchorMax_ = v;
    ApplyLayout();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max)
{
    EnsureSynced();
    anchorMin_ = min;
    anchorMax_ = max;
    ApplyLayout();
}

void RectTransform::SetPivot(Vector2 v)
{
    EnsureSynced();
    pivot_ = v;
    ApplyLayout();
}

void RectTransform::SetAnchoredPosition(Vector2 v)
{
    EnsureSynced();
    anchoredPosition_ = v;
    ApplyLayout();
}

void RectTransform::SetAnchoredPosition3D(Vector3 v)
{
    EnsureSynced();
    anchoredPosition_ = Vector2(v.x, v.y);
    Vector3 local = localPosition();
    if (local.z != v.z) {
        // Without the flag, OnWorldChanged would work anchoredPosition_ back out of the old x and
        // y and lose the value just set. ApplyLayout then keeps the new z.
        applying_ = true;
        SetLocalPosition({local.x, local.y, v.z});
        applying_ = false;
    }
    ApplyLayout();
}

void RectTransform::SetSizeDelta(Vector2 v)
{
    EnsureSynced();
    sizeDelta_ = v;
    ApplyLayout();
}

void RectTransform::SetOffsetMin(Vector2 v)
{
    // Moves the lower left corner and keeps the upper right one. On one axis with pivot 0.5,
    // sizeDelta 100 and anchoredPosition 0, going from -50 to -30 gives 80 and 10, and offsetMax
    // stays 50.
    Vector2 offset = v - offsetMin();
    sizeDelta_ -= offset;
    anchoredPosition_ += Vector2::Scale(offset, Vector2::one() - pivot_);
    ApplyLayout();
}

void RectTransform::SetOffsetMax(Vector2 v)
{
    Vector2 offset = v - offsetMax();
    sizeDelta_ += offset;
    anchoredPosition_ += Vector2::Scale(offset, pivot_);
    ApplyLayout();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    EnsureSynced();
    int i = axis == Axis::Horizontal ? 0 : 1;
    Rect parentRect = ParentRect();
    float parentSize = i == 0 ? parentRect.width : parentRect.height;
    // Only what the anchors do not already span goes into sizeDelta: 300 in an 800 wide parent
    // with anchors at 0.25 and 0.75 gives 300 - 400 = -100.
    sizeDelta_[i] = size - parentSize * (anchorMax_[i] - anchorMin_[i]);
    ApplyLayout();
}

void RectTransform::Set(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition,
                        Vector2 sizeDelta)
{
    EnsureSynced();
    anchorMin_ = anchorMin;
    anchorMax_ = anchorMax;
    pivot_ = pivot;
    anchoredPosition_ = anchoredPosition;
    sizeDelta_ = sizeDelta;
    ApplyLayout();
}

void RectTransform::StretchToParent()
{
    Set(Vector2::zero(), Vector2::one(), pivot_, Vector2::zero(), Vector2::zero());
}

void RectTransform::GetLocalCorners(Vector3 corners[4]) const
{
    Rect r = rect();
    // The order runs clockwise from the lower left; ContainsWorldPoint relies on 0, 1 and 3 being
    // lower left, upper left and lower right.
    corners[0] = {r.x, r.y, 0};
    corners[1] = {r.x, r.yMax(), 0};
    corners[2] = {r.xMax(), r.yMax(), 0};
    corners[3] = {r.xMax(), r.y, 0};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const
{
    GetLocalCorners(corners);
    const Matrix4x4& m = localToWorldMatrix();
    for (int i = 0; i < 4; ++i)
        corners[i] = m.MultiplyPoint3x4(corners[i]);
}

Rect RectTransform::worldRect() const
{
    Vector3 c[4];
    GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ContainsWorldPoint(Vector2 point) const
{
    // The rectangle as the view sees it: its world corners projected along z span a parallelogram. Solving
    // for the point inside it needs no inverse of the world matrix, so a widget scaled to nothing (a page
    // element waiting to pop in) or seen edge-on covers no point instead of mapping every point to its pivot.
    Vector3 c[4];
    GetWorldCorners(c);
    Vector2 origin(c[0].x, c[0].y);
    Vector2 across(c[3].x - c[0].x, c[3].y - c[0].y); // along the rectangle's width
    Vector2 up(c[1].x - c[0].x, c[1].y - c[0].y);     // along its height
    float area = across.x * up.y - across.y * up.x;
    if (area == 0.0f || !std::isfinite(area)) return false;
    Vector2 d = point - origin;
    // With across (200, 0), up (0, 100) and d (50, 75), area is 20000, s is 0.25 and t is 0.75.
    // Mirroring flips the sign of area and of both numerators, so the result holds. Points on the
    // edge count as inside.
    float s = (d.x * up.y - d.y * up.x) / area;
    float t = (across.x * d.y - across.y * d.x) / area;
    return s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f;
}

} // namespace Engine
