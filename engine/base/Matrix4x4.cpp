/*
 * Builds and applies 4x4 float transforms stored column by column, so the element at row r, column
 * c is m[c * 4 + r] and a translation sits in m[12] to m[14]. Vectors are columns multiplied from
 * the right. TRS, Perspective and Ortho make matrices, the operators and Multiply methods apply
 * them, and lossyScale and rotation read parts back out. The determinant, the singularity test and
 * both inverses share one adjugate helper and one test of the determinant, so they agree on which
 * matrices can be inverted.
 */
#include "engine/base/Matrix4x4.h"

#include <cmath>

namespace Engine {

Matrix4x4 Matrix4x4::zero()
{
    Matrix4x4 r;
    for (float& v : r.m)
        v = 0.0f;
    return r;
}

// Scales first, then rotates, then moves. Each of the first three columns is a rotated axis times
// its scale factor. The formula expects a unit quaternion; another length distorts the axes. For a
// quarter turn about z, zz and wz are both 0.5, so the first column is (0, 1, 0) * s.x: x turns
// into y.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s)
{
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r;
    r.m[0] = (1 - 2 * (yy + zz)) * s.x;
    r.m[1] = (2 * (xy + wz)) * s.x;
    r.m[2] = (2 * (xz - wy)) * s.x;
    r.m[3] = 0;
    r.m[4] = (2 * (xy - wz)) * s.y;
    r.m[5] = (1 - 2 * (xx + zz)) * s.y;
    r.m[6] = (2 * (yz + wx)) * s.y;
    r.m[7] = 0;
    r.m[8] = (2 * (xz + wy)) * s.z;
    r.m[9] = (2 * (yz - wx)) * s.z;
    r.m[10] = (1 - 2 * (xx + yy)) * s.z;
    r.m[11] = 0;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    r.m[15] = 1;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar)
{
    float f = 1.0f / std::tan(fovDegrees * Mathf::Deg2Rad * 0.5f);
    Matrix4x4 r = zero();
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // The view looks down negative z, and depth lands in -1..1 after the division by w. With zNear
    // 1 and zFar 3 these two terms are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3
    // = 1.
    r(2, 2) = (zFar + zNear) / (zNear - zFar);
    r(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
    // Copies -z into w, which makes distant points shrink in the divide.
    r(3, 2) = -1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    // Elements not set below keep their default values, so this relies on a default matrix being
    // the identity, notably for the 1 that keeps w unchanged.
    Matrix4x4 r;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = -2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

// The right operand acts first: (a * b) * v equals a * (b * v). Swapping the operands generally
// changes the result.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const
{
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            r.m[c * 4 + row] = m[row] * o.m[c * 4] + m[4 + row] * o.m[c * 4 + 1] +
                               m[8 + row] * o.m[c * 4 + 2] + m[12 + row] * o.m[c * 4 + 3];
        }
    }
    return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const
{
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
            m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
            m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const
{
    Vector4 r = *this * Vector4(p, 1.0f);
    // When w is 0 there is no finite point, so the coordinates are returned undivided.
    float w = r.w != 0.0f ? 1.0f / r.w : 1.0f;
    return {r.x * w, r.y * w, r.z * w};
}

// Skips the bottom row and the divide, so it matches MultiplyPoint only when that row is 0, 0, 0,
// 1, as TRS makes it. Projection matrices from Perspective need MultiplyPoint.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const
{
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out the translation column, as suits directions and offsets; scale still applies, so a
// unit vector may change length.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const
{
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Matrix4x4 Matrix4x4::transpose() const
{
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.m[row * 4 + c] = m[c * 4 + row];
    return r;
}

namespace {
/// The adjugate (transposed cofactors) and the determinant.
float Adjugate(const float* a, float* inv)
{
    // inv must not overlap a, because every element of a is still read after the first results are
    // written.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The first row of the adjugate times the first column of a gives the determinant, reusing
    // cofactors already computed.
    return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}

bool Invertible(float det)
{
    // The reciprocal is tested too: a determinant such as 1e-39 is not zero, but 1 / 1e-39
    // overflows a float. NaN fails the finite test.
    return det != 0.0f && std::isfinite(det) && std::isfinite(1.0f / det);
}
} // namespace

float Matrix4x4::determinant() const
{
    float inv[16];
    return Adjugate(m, inv);
}

bool Matrix4x4::isSingular() const
{
    return !Invertible(determinant());
}

// On failure result is left untouched. The adjugate goes to a local array first, so result may be
// this same matrix.
bool Matrix4x4::TryInverse(Matrix4x4& result) const
{
    float inv[16];
    float det = Adjugate(m, inv);
    if (!Invertible(det)) return false;
    float invDet = 1.0f / det;
    for (int i = 0; i < 16; ++i)
        result.m[i] = inv[i] * invDet;
    return true;
}

Matrix4x4 Matrix4x4::inverse() const
{
    // A singular matrix yields all zeros, since TryInverse then writes nothing; call TryInverse
    // directly to tell the cases apart.
    Matrix4x4 r = zero();
    TryInverse(r);
    return r;
}

// Column lengths lose the sign, so a scale of -2 reads back as 2.
Vector3 Matrix4x4::lossyScale() const
{
    return {Vector3(m[0], m[1], m[2]).magnitude(), Vector3(m[4], m[5], m[6]).magnitude(),
            Vector3(m[8], m[9], m[10]).magnitude()};
}

Quaternion Matrix4x4::rotation() const
{
    // Only the z and y axes are used, still carrying their scale; a mirrored x axis does not show
    // in the result.
    Vector3 f(m[8], m[9], m[10]);
    Vector3 u(m[4], m[5], m[6]);
    return Quaternion::LookRotation(f, u);
}

} // namespace Engine
