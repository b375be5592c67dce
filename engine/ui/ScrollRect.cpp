/*
 * Moves a content rectangle inside a view by drag, wheel, inertia and spring. Bounds brings both
 * rectangles into the view's local space, and CalculateOffset turns them into the correction that
 * closes a gap at an end; dragging, the wheel and LateUpdate share it. The drag handlers place the
 * content relative to positions stored in OnBeginDrag. Meanwhile LateUpdate measures the drag's
 * speed into velocity and, after release, spends it as a glide or a spring. The scroll bars are
 * fed from the position that results.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"

#include <cmath>

namespace Engine {

REGISTER_COMPONENT(ScrollRect);

namespace {
/// Rubber band: how far content pulled `overStretching` past the end moves, for a view of `viewSize`.
float RubberDelta(float overStretching, float viewSize)
{
    // A view without size would make the division below divide by zero.
    if (viewSize <= 0) return 0;
    // The result grows ever more slowly and stays below viewSize. In a view of 100, a pull of 100
    // gives (1 - 1 / 1.55) * 100, about 35.5.
    return (1 - 1 / ((std::fabs(overStretching) * 0.55f / viewSize) + 1)) * viewSize *
           Mathf::Sign(overStretching);
}

// Critically damped spring step: moves current towards target and updates velocity in place, so
// the caller must keep velocity between frames. With dt 0 it returns current and leaves velocity
// alone.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt)
{
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // Polynomial approximation of exp(-x), the decay over this step.
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    // The step passed the target: land on it and drop the speed, otherwise the spring would swing
    // to the other side.
    if ((target - current > 0) == (result > target)) {
        result = target;
        velocity = 0;
    }
    return result;
}
} // namespace

// Null when no viewport is set and this object has a plain transform, so callers have to check.
RectTransform* ScrollRect::View() const
{
    if (viewport) return viewport.Get();
    return AsRectTransform(transform());
}

void ScrollRect::Bounds(Rect& contentBounds, Rect& viewBounds) const
{
    RectTransform* view = View();
    RectTransform* c = content.Get();
    viewBounds = view ? view->rect() : Rect();
    contentBounds = Rect();
    if (!view || !c) return;
    Vector3 corners[4];
    // Going through world space takes in the content's own scale and rotation. A rotated content
    // is represented by the box around its four corners.
    c->GetWorldCorners(corners);
    Matrix4x4 toView = view->worldToLocalMatrix();
    Vector3 a = toView.MultiplyPoint3x4(corners[0]);
    float x0 = a.x, x1 = a.x, y0 = a.y, y1 = a.y;
    for (int i = 1; i < 4; ++i) {
        Vector3 p = toView.MultiplyPoint3x4(corners[i]);
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    contentBounds = Rect(x0, y0, x1 - x0, y1 - y0);
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const
{
    Vector2 offset;
    if (movementType == MovementType::Unrestricted || !content) return offset;
    Rect cb, vb;
    Bounds(cb, vb);
    // Content smaller than the view counts as view-sized, placed by its pivot (a short list sticks to the top
    // when its pivot is at the top).
    Vector2 size = cb.size(), center = cb.center();
    Vector2 excess = vb.size() - size;
    Vector2 pivot = content->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        // Example: a view from -50 to 50 and content 40 high with its pivot at the top, touching
        // the view's top, has centre 30. The excess of 60 moves the centre to 0 and the size
        // becomes 100, so no correction is due.
        if (excess[axis] > 0) {
            center[axis] -= excess[axis] * (pivot[axis] - 0.5f);
            size[axis] = vb.size()[axis];
        }
    }
    Vector2 min = center - size * 0.5f + delta, max = center + size * 0.5f + delta;
    // The box is now at least as large as the view, so a gap can open at one end of an axis but
    // not at both. An axis that does not scroll keeps offset 0.
    if (horizontal) {
        if (min.x > vb.xMin())
            offset.x = vb.xMin() - min.x;
        else if (max.x < vb.xMax())
            offset.x = vb.xMax() - max.x;
    }
    if (vertical) {
        if (max.y < vb.yMax())
            offset.y = vb.yMax() - max.y;
        else if (min.y > vb.yMin())
            offset.y = vb.yMin() - min.y;
    }
    return offset;
}

Vector2 ScrollRect::ScreenToView(Vector2 screen) const
{
    RectTransform* view = View();
    if (!view) return screen;
    // Screen pixels are taken as world xy at the view's own depth, which holds under a
    // screen-space canvas.
    Vector3 p = view->InverseTransformPoint({screen.x, screen.y, view->position().z});
    return {p.x, p.y};
}

void ScrollRect::SetContentPosition(Vector2 anchored)
{
    RectTransform* c = content.Get();
    if (!c) return;
    Vector2 current = c->anchoredPosition();
    if (!horizontal) anchored.x = current.x;
    if (!vertical) anchored.y = current.y;
    // Skipping an unchanged position avoids a needless layout pass.
    if (anchored != current) c->SetAnchoredPosition(anchored);
}

float ScrollRect::Normalized(int axis) const
{
    Rect cb, vb;
    Bounds(cb, vb);
    // Example: content 300 high in a view of 100 hides 200; with its lower edge 50 below the
    // view's, the result is 50 / 200 = 0.25. Over-pulled content reads outside 0..1.
    float hidden = cb.size()[axis] - vb.size()[axis];
    if (hidden <= 0) return vb.min()[axis] > cb.min()[axis] ? 1.0f : 0.0f;
    return (vb.min()[axis] - cb.min()[axis]) / hidden;
}

void ScrollRect::SetNormalized(float value, int axis)
{
    RectTransform* c = content.Get();
    if (!c) return;
    Rect cb, vb;
    Bounds(cb, vb);
    float hidden = cb.size()[axis] - vb.size()[axis];
    // Inverse of Normalized: with 200 hidden, value 0.25 puts the content's lower edge 50 below
    // the view's. For content smaller than the view hidden is negative, and value 1 still lines up
    // the upper edges.
    float contentMin = vb.min()[axis] - value * hidden;
    Vector2 anchored = c->anchoredPosition();
    // View units and the content's parent units agree when the content sits directly in the view.
    anchored[axis] += contentMin - cb.min()[axis];
    if (std::fabs(anchored[axis] - c->anchoredPosition()[axis]) > 0.01f) {
        // Written directly rather than through SetContentPosition, so code can also move an axis
        // that the user cannot scroll.
        c->SetAnchoredPosition(anchored);
        velocity[axis] = 0;
    }
    UpdateScrollbars();
}

void ScrollRect::UpdateScrollbars()
{
    if (!horizontalScrollbar && !verticalScrollbar) return;
    Rect cb, vb;
    Bounds(cb, vb);
    Scrollbar* bars[2] = {horizontalScrollbar.Get(), verticalScrollbar.Get()};
    for (int axis = 0; axis < 2; ++axis) {
        if (!bars[axis]) continue;
        float contentSize = cb.size()[axis];
        // Content smaller than the view gives a share above 1, which Scrollbar::Set clamps, as it
        // does the position of over-pulled content.
        float share = contentSize > 0 ? vb.size()[axis] / contentSize : 1.0f;
        bars[axis]->Set(Normalized(axis), share);
    }
}

float ScrollRect::verticalNormalizedPosition() const
{
    return Normalized(1);
}
void ScrollRect::SetVerticalNormalizedPosition(float value)
{
    SetNormalized(value, 1);
}
float ScrollRect::horizontalNormalizedPosition() const
{
    return Normalized(0);
}
void ScrollRect::SetHorizontalNormalizedPosition(float value)
{
    SetNormalized(value, 0);
}

void ScrollRect::SetNormalizedPosition(Vector2 value)
{
    SetNormalized(value.x, 0);
    SetNormalized(value.y, 1);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&)
{
    // Ends a running glide before the drag. Over-pulled Elastic content still springs back, since
    // LateUpdate also acts on a nonzero offset.
    velocity = Vector2::zero();
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData)
{
    if (!isActiveAndEnabled() || !content) return;
    dragging_ = true;
    // From where the pointer went down, so that the content stays under the finger past the drag threshold.
    pointerStart_ = ScreenToView(eventData.pressPosition);
    contentStart_ = content->anchoredPosition();
    previousPosition_ = contentStart_;
}

void ScrollRect::OnDrag(PointerEventData& eventData)
{
    // OnDisable clears dragging_, so a drag interrupted by disabling does not resume until a new
    // OnBeginDrag.
    if (!dragging_ || !isActiveAndEnabled() || !content) return;
    Vector2 pointer = ScreenToView(eventData.position);
    Vector2 position = contentStart_ + (pointer - pointerStart_);
    // Pulled past an end: follow with a rubber band (Elastic) or stop at it (Clamped).
    Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    // This puts the content exactly at the end. For Elastic, part of the pull is then given back:
    // offset is opposite to the pull, so subtracting its rubber delta moves the content past the
    // end again.
    position += offset;
    if (movementType == MovementType::Elastic) {
        Rect cb, vb;
        Bounds(cb, vb);
        if (offset.x != 0) position.x -= RubberDelta(offset.x, vb.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, vb.height);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&)
{
    // The velocity is kept: LateUpdate continues from it with inertia.
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData)
{
    if (!isActiveAndEnabled() || !content) return;
    Vector2 delta = eventData.scrollDelta;
    // A plain wheel turns y only: along the one axis that scrolls, either turn moves the content (wheel down
    // goes right on a horizontal list).
    if (vertical && !horizontal && std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    // Example: wheel down is y = -1, which becomes x = 1 and moves the content left by
    // scrollSensitivity, showing what lies to the right.
    if (horizontal && !vertical && std::fabs(delta.y) > std::fabs(delta.x)) delta.x = -delta.y;
    // The wheel turned away from the user brings the top into view (the content moves down); a tilt right
    // brings the right into view.
    Vector2 position = content->anchoredPosition();
    position.x -= delta.x * scrollSensitivity;
    position.y -= delta.y * scrollSensitivity;
    velocity = Vector2::zero();
    // A wheel has no release for a spring to act on: it stops at the ends.
    if (movementType != MovementType::Unrestricted)
        position += CalculateOffset(position - content->anchoredPosition());
    SetContentPosition(position);
    // Keeps the wheel's jump out of the next velocity measurement in LateUpdate.
    previousPosition_ = content->anchoredPosition();
    UpdateScrollbars();
}

void ScrollRect::OnEnable()
{
    UpdateScrollbars();
}

void ScrollRect::OnDisable()
{
    dragging_ = false;
    velocity = Vector2::zero();
}

void ScrollRect::LateUpdate()
{
    RectTransform* c = content.Get();
    if (!c) return;
    const float dt = Time::unscaledDeltaTime;
    Vector2 offset = CalculateOffset(Vector2::zero());
    // While dragging, OnDrag owns the position; spring and glide would pull against the pointer.
    if (!dragging_ && (offset != Vector2::zero() || velocity != Vector2::zero())) {
        Vector2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            // Inertia may carry Elastic content past an end. From the next frame the spring takes
            // over with the speed it had, so it slows, turns and comes back.
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = velocity[axis];
                position[axis] =
                    SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                velocity[axis] = speed;
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a
                // speed of 1000 is 135 after one second, however many frames that took.
                velocity[axis] *= std::pow(decelerationRate, dt);
                if (std::fabs(velocity[axis]) < 1) velocity[axis] = 0;
                position[axis] += velocity[axis] * dt;
            } else {
                velocity[axis] = 0;
            }
        }
        // Cuts the glide off at the end, and also pulls content back in when a change of size has
        // left a gap.
        if (movementType == MovementType::Clamped)
            position += CalculateOffset(position - c->anchoredPosition());
        SetContentPosition(position);
    }
    // Without a positive dt the division below has no meaning.
    if (dragging_ && inertia && dt > 0) {
        Vector2 now = c->anchoredPosition();
        Vector2 newVelocity = (now - previousPosition_) / dt;
        // Blending evens out jerky frames: a 0.02 s frame counts for 20%, one of 0.1 s or longer
        // replaces the old value. Holding the pointer still before release lets the speed fade.
        velocity = Vector2::LerpUnclamped(velocity, newVelocity, std::min(dt * 10, 1.0f));
    }
    previousPosition_ = c->anchoredPosition();
    UpdateScrollbars();
}

void ScrollRect::Fields(FieldVisitor& v)
{
    v("content", content);
    v("viewport", viewport);
    v("horizontal", horizontal);
    v("vertical", vertical);
    v("movementType", movementType);
    v("elasticity", elasticity, FieldMeta::Range(0));
    v("inertia", inertia);
    v("decelerationRate", decelerationRate, FieldMeta::Range(0, 1));
    v("scrollSensitivity", scrollSensitivity, FieldMeta::Range(0));
    v("horizontalScrollbar", horizontalScrollbar);
    v("verticalScrollbar", verticalScrollbar);
}

} // namespace Engine
