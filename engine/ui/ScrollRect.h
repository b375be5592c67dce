#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

namespace Engine {

/// A scroll view: the pointer drags `content` inside `viewport` (put a RectMask2D on the viewport to clip),
/// with inertia after release and, for Elastic, a spring back when pulled past the ends. The mouse wheel
/// over it moves the content by `scrollSensitivity` a notch and stops at the ends (unless Unrestricted).
/// Its scroll bars, when set, show the share of the content in view and where the view is.
///
/// Normalised positions: 0 shows the content's bottom (left) edge, 1 its top (right) edge. With content
/// smaller than the view, they read 1 when the content's lower edge is below the view's and 0 otherwise.
class ScrollRect : public Behaviour, public IDragHandler, public IScrollHandler
{
public:
    enum class MovementType
    {
        Unrestricted,
        Elastic,
        Clamped
    };

    Ref<RectTransform> content;
    /// Null: this object's rectangle.
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    /// Seconds the spring takes to bring over-pulled content back (about).
    float elasticity = 0.1f;
    bool inertia = true;
    /// Velocity kept after one second, 0..1.
    float decelerationRate = 0.135f;
    /// How far one notch of the mouse wheel moves the content, view units.
    float scrollSensitivity = 100.0f;
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;

    /// Content velocity, view units per second.
    Vector2 velocity;

    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value);
    Vector2 normalizedPosition() const
    {
        return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
    }
    void SetNormalizedPosition(Vector2 value);
    /// Stops the motion (inertia and spring).
    void StopMovement() { velocity = Vector2::zero(); }
    bool isDragging() const { return dragging_; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    /// The wheel turned away from the user (y > 0) shows what is above, towards the top of the content.
    void OnScroll(PointerEventData& eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void Fields(FieldVisitor& v) override;

private:
    RectTransform* View() const;
    /// The content's and the view's rectangles in the view's local space.
    void Bounds(Rect& contentBounds, Rect& viewBounds) const;
    /// How far the content must move to sit inside the view (zero when it does).
    Vector2 CalculateOffset(Vector2 delta) const;
    /// Screen pixels to view units.
    Vector2 ScreenToView(Vector2 screen) const;
    void SetContentPosition(Vector2 anchored);
    void SetNormalized(float value, int axis);
    float Normalized(int axis) const;
    /// The scroll bars' thumbs for the content's size and position now.
    void UpdateScrollbars();

    bool dragging_ = false;
    Vector2 pointerStart_;     // view units
    Vector2 contentStart_;     // anchored position at drag start
    Vector2 previousPosition_; // for the velocity
};

} // namespace Engine

REGISTER_ENUM_NAMES(Engine::ScrollRect::MovementType, "Unrestricted", "Elastic", "Clamped")
