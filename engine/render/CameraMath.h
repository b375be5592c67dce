#pragma once

#include "engine/base/Math.h"

namespace Engine {

/// Where a camera is and what it sees, in plain numbers: the projection maths behind `Camera`, usable without
/// a scene. Screen points are pixels with the origin at the bottom left of the full target; z of a screen or
/// viewport point is the distance in front of the camera along its forward axis, in world units.
struct CameraView
{
    Vector3 position;
    Quaternion rotation;
    float fieldOfView = 60;       // vertical, degrees
    float nearClipPlane = 0.3f;   // world units
    float farClipPlane = 1000.0f; // world units
    bool orthographic = false;
    float orthographicSize = 5;     // half the view height, world units
    Rect pixelRect{0, 0, 540, 960}; // the part of the target drawn into, pixels

    float aspect() const { return pixelRect.height > 0 ? pixelRect.width / pixelRect.height : 1.0f; }
    /// World to OpenGL view space (right-handed, looking down -Z).
    Matrix4x4 worldToCameraMatrix() const;
    /// OpenGL clip space projection.
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    /// A ray from the near plane through a screen point (z ignored).
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;
};

/// The six planes of a view volume, for culling.
struct Frustum
{
    Vector4 planes[6]; // (normal, d): inside when dot(normal, p) + d >= 0

    static Frustum FromMatrix(const Matrix4x4& viewProjection);
    /// False only when the box lies wholly outside one plane (conservative).
    bool Intersects(const Bounds& box) const;
};

/// The world-space box around an object-space box moved by `matrix`.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& matrix);

} // namespace Engine
