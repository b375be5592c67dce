#pragma once

#include "engine/base/Quaternion.h"
#include "engine/base/Vector.h"

namespace Engine {

/// A 4x4 matrix stored column-major (m[column * 4 + row]), as OpenGL takes it.
struct Matrix4x4
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4x4 identity() { return {}; }
    static Matrix4x4 zero();
    /// Translation, then rotation, then scale applied to a point: T * R * S.
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
    static Matrix4x4 Translate(Vector3 t) { return TRS(t, Quaternion::identity(), Vector3::one()); }
    static Matrix4x4 Rotate(Quaternion r) { return TRS(Vector3::zero(), r, Vector3::one()); }
    static Matrix4x4 Scale(Vector3 s) { return TRS(Vector3::zero(), Quaternion::identity(), s); }
    /// OpenGL projection (view space looks down -Z, clip z in -1..1). fov is vertical, in degrees.
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

    float& operator()(int row, int col) { return m[col * 4 + row]; }
    float operator()(int row, int col) const { return m[col * 4 + row]; }
    Vector4 GetColumn(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]}; }
    Vector4 GetRow(int r) const { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }
    void SetColumn(int c, Vector4 v)
    {
        m[c * 4] = v.x;
        m[c * 4 + 1] = v.y;
        m[c * 4 + 2] = v.z;
        m[c * 4 + 3] = v.w;
    }

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector4 operator*(Vector4 v) const;
    /// Full projective transform of a point (divides by w).
    Vector3 MultiplyPoint(Vector3 p) const;
    /// Affine transform of a point (ignores the bottom row).
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    /// Transform of a direction (no translation).
    Vector3 MultiplyVector(Vector3 v) const;
    /// The inverse; all zeros when the matrix is singular (a zero scale on any axis, for instance), which
    /// maps every point to the origin. Callers that cannot live with that use TryInverse.
    Matrix4x4 inverse() const;
    /// Writes the inverse to result and returns true; returns false and leaves result as it was when the
    /// matrix has no inverse.
    bool TryInverse(Matrix4x4& result) const;
    float determinant() const;
    /// No inverse exists (the determinant is zero or not finite).
    bool isSingular() const;
    Matrix4x4 transpose() const;
    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    /// Rotation of an affine matrix, scale removed.
    Quaternion rotation() const;
    /// Column lengths of an affine matrix.
    Vector3 lossyScale() const;
};

} // namespace Engine
