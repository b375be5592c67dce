/*
 * Converts points between world, viewport and screen space, builds picking rays, and supplies the
 * box and plane tests used for culling. World points go through the view-projection matrix, while
 * the way back is worked out directly from the lens settings without inverting a matrix. The
 * screen versions only rescale by pixelRect and hand over to the viewport versions.
 */
#include "engine/render/CameraMath.h"

#include <cmath>

namespace Engine {

Matrix4x4 CameraView::worldToCameraMatrix() const
{
    // The world is left-handed (+Z forward); GL view space looks down -Z, hence the flip.
    Matrix4x4 camera = Matrix4x4::TRS(position, rotation, Vector3::one());
    return Matrix4x4::Scale({1, 1, -1}) * camera.inverse();
}

Matrix4x4 CameraView::projectionMatrix() const
{
    if (orthographic) {
        // The size is half the height, and the width follows from the aspect: 5 on 540 x 960 gives
        // a half width of 2.8125.
        float h = orthographicSize, w = orthographicSize * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 CameraView::WorldToViewportPoint(Vector3 world) const
{
    Vector4 clip = viewProjectionMatrix() * Vector4(world, 1.0f);
    // Measured along the forward axis instead of being taken from clip.w, which is 1 in an
    // orthographic view and carries no distance.
    float depth = Vector3::Dot(world - position, rotation * Vector3::forward());
    // A point in the camera's own plane has w of 0, so a tiny divisor stands in. Points behind a
    // perspective camera keep their negative w, which mirrors x and y; callers can tell them by a
    // negative depth.
    float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {(clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, depth};
}

Vector3 CameraView::WorldToScreenPoint(Vector3 world) const
{
    Vector3 v = WorldToViewportPoint(world);
    return {pixelRect.x + v.x * pixelRect.width, pixelRect.y + v.y * pixelRect.height, v.z};
}

Vector3 CameraView::ViewportToWorldPoint(Vector3 viewport) const
{
    float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f;
    float halfH, halfW;
    if (orthographic) {
        halfH = orthographicSize;
        halfW = orthographicSize * aspect();
        return position + rotation * Vector3(nx * halfW, ny * halfH, viewport.z);
    }
    // Half the view's height at that distance: 60 degrees at depth 10 gives tan(30) * 10, about
    // 5.77.
    halfH = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad) * viewport.z;
    halfW = halfH * aspect();
    return position + rotation * Vector3(nx * halfW, ny * halfH, viewport.z);
}

Vector3 CameraView::ScreenToWorldPoint(Vector3 screen) const
{
    // An empty rect divides by 1 instead of 0.
    float w = pixelRect.width > 0 ? pixelRect.width : 1.0f,
          h = pixelRect.height > 0 ? pixelRect.height : 1.0f;
    return ViewportToWorldPoint({(screen.x - pixelRect.x) / w, (screen.y - pixelRect.y) / h, screen.z});
}

Ray CameraView::ViewportPointToRay(Vector3 viewport) const
{
    Vector3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    // Orthographic rays run parallel; perspective rays fan out from the camera's position.
    if (orthographic) return Ray(nearPoint, rotation * Vector3::forward());
    return Ray(nearPoint, nearPoint - position);
}

Ray CameraView::ScreenPointToRay(Vector3 screen) const
{
    float w = pixelRect.width > 0 ? pixelRect.width : 1.0f,
          h = pixelRect.height > 0 ? pixelRect.height : 1.0f;
    return ViewportPointToRay({(screen.x - pixelRect.x) / w, (screen.y - pixelRect.y) / h, 0});
}

Frustum Frustum::FromMatrix(const Matrix4x4& m)
{
    Frustum f;
    Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    // A point is inside when -w <= x, y, z <= w in clip space. Each comparison becomes a sum or
    // difference of matrix rows: x >= -w is dot(r3 + r0, p) >= 0. The order is left, right,
    // bottom, top, near, far.
    Vector4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        float len = Vector3(p[i].x, p[i].y, p[i].z).magnitude();
        // Scaling the normal and d together keeps the sign of the inside test and turns its value
        // into a distance.
        f.planes[i] = len > 0 ? p[i] * (1.0f / len) : p[i];
    }
    return f;
}

bool Frustum::Intersects(const Bounds& box) const
{
    for (const Vector4& p : planes) {
        Vector3 n(p.x, p.y, p.z);
        // How far the box reaches along the normal: extents (1, 2, 3) against normal (0, 1, 0)
        // reach 2, so the box is rejected once its centre lies more than 2 behind the plane.
        float r =
            box.extents.x * std::fabs(n.x) + box.extents.y * std::fabs(n.y) + box.extents.z * std::fabs(n.z);
        if (Vector3::Dot(n, box.center) + p.w < -r) return false;
    }
    return true;
}

Bounds TransformBounds(const Bounds& local, const Matrix4x4& m)
{
    Vector3 c = m.MultiplyPoint3x4(local.center);
    Vector3 e;
    for (int row = 0; row < 3; ++row) {
        // Absolute values add up the reach of the three box axes, so the result still encloses a
        // turned box: extents (1, 2, 3) after a quarter turn about y become (3, 2, 1).
        e[row] = std::fabs(m(row, 0)) * local.extents.x + std::fabs(m(row, 1)) * local.extents.y +
                 std::fabs(m(row, 2)) * local.extents.z;
    }
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

} // namespace Engine
