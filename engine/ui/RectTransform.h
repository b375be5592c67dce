#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Transform.h"

#include <typeinfo>
#include <vector>

namespace Engine {

class Canvas;
class CanvasGroup;
class Graphic;
class GraphicRaycaster;
class LayoutElement;
class RectMask2D;
class Shadow;

namespace Internal {
/// The UI components on one object, kept by the components themselves (from Awake to OnDestroy), so that
/// drawing and raycasting need no type lookups. A RectTransform that replaces another hands them on.
struct UIComponents
{
    Canvas* canvas = nullptr;
    GraphicRaycaster* raycaster = nullptr;
    CanvasGroup* group = nullptr;
    RectMask2D* mask = nullptr;
    LayoutElement* layoutElement = nullptr;
    std::vector<Graphic*> graphics;
    std::vector<Shadow*> shadows;
};
} // namespace Internal

/// The transform of a UI element: a rectangle placed relative to its parent's rectangle.
///
/// The anchors are two points in the parent's rectangle, as fractions of its size (0,0 bottom left, 1,1 top
/// right). When they coincide the element keeps its size (`sizeDelta`) and sits `anchoredPosition` away from
/// the anchor point; when they differ the element stretches with the parent, and `sizeDelta` is how much
/// larger it is than the distance between the anchors. The pivot (fractions of the element's own size) is
/// the point that `anchoredPosition` places and that rotation and scale turn about.
///
/// Everything is in the parent's local units; under a screen-space canvas these are reference pixels.
/// A parent without a rectangle counts as a zero-size rectangle at its origin. When a rectangle changes, the
/// children's positions and sizes follow at once. Setting the local position (or re-parenting with
/// worldPositionStays) updates `anchoredPosition`.
///
/// `GameObject::AddComponent<RectTransform>()` replaces the object's transform and keeps its pose.
class RectTransform : public Transform
{
public:
    enum class Axis
    {
        Horizontal,
        Vertical
    };

    ~RectTransform() override;

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    /// The pivot's offset from the anchor reference point, in parent units.
    Vector2 anchoredPosition() const
    {
        EnsureSynced();
        return anchoredPosition_;
    }
    /// anchoredPosition with the local z.
    Vector3 anchoredPosition3D() const { return {anchoredPosition(), localPosition().z}; }
    /// Size minus the distance between the anchors (the size itself when the anchors coincide).
    Vector2 sizeDelta() const { return sizeDelta_; }
    /// Lower-left corner offset from the lower-left anchor.
    Vector2 offsetMin() const;
    /// Upper-right corner offset from the upper-right anchor.
    Vector2 offsetMax() const;

    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetAnchoredPosition3D(Vector3 v);
    void SetSizeDelta(Vector2 v);
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    /// Makes the element `size` wide (or high) with the anchors it has.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    /// Sets anchors, pivot, position and size in one step (one layout pass).
    void Set(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition,
             Vector2 sizeDelta);
    /// Stretches over the whole parent (anchors 0..1, no offsets).
    void StretchToParent();

    /// The rectangle in local units: position is the lower-left corner relative to the pivot.
    Rect rect() const
    {
        EnsureSynced();
        return rect_;
    }
    /// Lower left, upper left, upper right, lower right, in local units.
    void GetLocalCorners(Vector3 corners[4]) const;
    /// The same corners in world space (screen pixels under a screen-space canvas).
    void GetWorldCorners(Vector3 corners[4]) const;
    /// Axis-aligned bounds of the world corners, in the xy plane.
    Rect worldRect() const;
    /// True when the world point (xy) lies inside the rectangle as seen along z, rotation and scale included.
    /// A rectangle that covers no area on screen (scaled to zero, zero-sized, seen edge-on) contains no
    /// point.
    bool ContainsWorldPoint(Vector2 point) const;

    void Fields(FieldVisitor& v) override;
    void OnTransformParentChanged() override;

    /// The UI components on this object (engine bookkeeping).
    Internal::UIComponents ui;
    /// The RectTransform of the component's object, adding one when the object has a plain transform.
    static RectTransform* Require(Component& component);

protected:
    void OnWorldChanged() override;

private:
    Rect ParentRect() const;
    const RectTransform* ParentRectTransform() const;
    /// Takes anchoredPosition from the current local position when it has not been read yet (a transform
    /// that was just replaced keeps its pose).
    void EnsureSynced() const;
    /// Recomputes the rectangle and the local position from the authored values, then the children's.
    void ApplyLayout();
    void SyncChildren();
    void PropagateToChildren();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    mutable Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100, 100};
    mutable Rect rect_{-50, -50, 100, 100};
    mutable Vector3 appliedLocal_; // the local position that matches anchoredPosition_
    mutable bool synced_ = false;
    bool applying_ = false;
    // The parent as last looked up (re-checked whenever the parent pointer differs).
    mutable const Transform* cachedParent_ = nullptr;
    mutable const RectTransform* cachedParentRect_ = nullptr;
};

/// The transform as a RectTransform, or null (cheaper than a dynamic_cast on the hot paths).
inline RectTransform* AsRectTransform(Transform* t)
{
    return t && typeid(*t) == typeid(RectTransform) ? static_cast<RectTransform*>(t) : nullptr;
}
inline const RectTransform* AsRectTransform(const Transform* t)
{
    return t && typeid(*t) == typeid(RectTransform) ? static_cast<const RectTransform*>(t) : nullptr;
}

} // namespace Engine
