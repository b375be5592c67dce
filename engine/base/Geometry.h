#pragma once

#include "engine/base/Vector.h"

namespace Engine {

/// An axis-aligned 2D rectangle: position is the minimum corner.
struct Rect
{
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    /// True when p lies inside (edges included).
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool Overlaps(const Rect& o) const
    {
        return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax();
    }
    bool operator==(const Rect& o) const
    {
        return Vector2(x, y) == Vector2(o.x, o.y) && Vector2(width, height) == Vector2(o.width, o.height);
    }
    /// This rectangle narrowed about its centre to at most `maxAspect` (width / height), in whole pixels;
    /// itself when it is no wider or maxAspect is not above 0 (a portrait column in a landscape window).
    Rect NarrowedTo(float maxAspect) const
    {
        if (!(maxAspect > 0) || width <= height * maxAspect) return *this;
        float narrowed = static_cast<float>(static_cast<int>(height * maxAspect + 0.5f));
        float left = static_cast<float>(static_cast<int>((width - narrowed) * 0.5f));
        return {x + left, y, narrowed, height};
    }
};

/// A half-line from origin along a unit direction.
struct Ray
{
    Vector3 origin;
    Vector3 direction = Vector3::forward();

    Ray() = default;
    // Normalizing makes the distance given to GetPoint a true length. Code that assigns direction
    // directly must keep it a unit vector itself.
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// An axis-aligned box.
struct Bounds
{
    Vector3 center;
    Vector3 extents; // half the size

    Bounds() = default;
    Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(Vector3 mn, Vector3 mx)
    {
        extents = (mx - mn) * 0.5f;
        // Uses the extents just computed, so the order matters: on one axis, 2 and 6 give extents
        // 2 and centre 4.
        center = mn + extents;
    }
    // The current box always stays included, so start from a box placed at the first point when
    // fitting a set of points.
    void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
    void Encapsulate(const Bounds& b)
    {
        Encapsulate(b.min());
        Encapsulate(b.max());
    }
    bool Contains(Vector3 p) const
    {
        Vector3 a = min(), b = max();
        return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
    }
    // Clamps each axis separately; a point inside the box comes back unchanged.
    Vector3 ClosestPoint(Vector3 p) const { return Vector3::Min(Vector3::Max(p, min()), max()); }
    bool Intersects(const Bounds& o) const
    {
        Vector3 a = min(), b = max(), c = o.min(), d = o.max();
        // Boxes that merely touch count as intersecting, unlike Rect::Overlaps.
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
};

} // namespace Engine
