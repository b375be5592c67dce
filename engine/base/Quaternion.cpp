/*
 * Creates, interpolates and decomposes rotations held as unit quaternions. Angles cross the
 * interface in degrees and are converted to radians for the trigonometry. Inputs with no usable
 * direction or length fall back to identity, and interpolated results are normalized again to stop
 * rounding drift. Since q and -q are the same rotation, comparing and blending first allow for the
 * sign.
 */
#include "engine/base/Quaternion.h"

namespace Engine {

Quaternion Quaternion::Euler(float ex, float ey, float ez)
{
    Quaternion qx = AngleAxis(ex, Vector3::right());
    Quaternion qy = AngleAxis(ey, Vector3::up());
    Quaternion qz = AngleAxis(ez, Vector3::forward());
    // Applied right to left: Z first, then X, then Y. eulerAngles relies on this exact order to
    // get the angles back.
    return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis)
{
    Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity();
    // Quaternions store the half angle: 90 degrees about up gives (0, 0.707, 0, 0.707).
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

static Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f)
{
    // Columns r, u, f of a rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch solves first for a component that is large enough, with s equal to four times
    // it, so the root and the divisions stay away from zero. The identity has trace 3, s = 4 and w
    // = 1. A half turn about Y has trace -1 and takes the m11 branch, where s = 4 and y = 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Quaternion::Normalize(q);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up)
{
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // Up parallel to forward: any perpendicular will do.
        return FromToRotation(Vector3::forward(), f);
    }
    r.Normalize();
    // Recomputed from the other two axes, so up need not be perpendicular to forward; it only
    // picks the roll.
    Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to)
{
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::Dot(a, b);
    if (d > 0.999999f) return identity();
    // For opposite vectors the cross product and 1 + d both approach zero, so the formula below
    // fails. A half turn about any perpendicular axis works; up replaces right when a lies along
    // right.
    if (d < -0.999999f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin and d is cos, so this is the half-angle quaternion up to a
    // factor that Normalize removes. At 90 degrees both parts are 1 and become 0.707.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

float Quaternion::Angle(Quaternion a, Quaternion b)
{
    // The absolute value treats q and -q as equal, and the cap keeps rounding from pushing acos
    // out of its domain. Angles below roughly 0.16 degrees are reported as 0.
    float d = std::fmin(std::fabs(Dot(a, b)), 1.0f);
    return d > 0.9999990f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalize(Quaternion q)
{
    float m = std::sqrt(Dot(q, q));
    if (m < 1e-12f) return identity();
    return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t)
{
    float cosom = Dot(a, b);
    // Negating b keeps its rotation but makes the blend take the shorter way round.
    if (cosom < 0.0f) {
        cosom = -cosom;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float s0, s1;
    // At small angles sinom approaches zero, so plain linear weights are used instead; the
    // difference is negligible there.
    if (cosom < 0.9995f) {
        float omega = std::acos(cosom);
        float sinom = std::sin(omega);
        s0 = std::sin((1.0f - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    } else {
        s0 = 1.0f - t;
        s1 = t;
    }
    return Normalize({a.x * s0 + b.x * s1, a.y * s0 + b.y * s1, a.z * s0 + b.z * s1, a.w * s0 + b.w * s1});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t)
{
    // Same shorter-way choice as in SlerpUnclamped. The straight blend is cheaper, but its turning
    // speed is not constant over t.
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta)
{
    float angle = Angle(from, to);
    // Avoids dividing by zero and lands exactly on the target.
    if (angle == 0.0f) return to;
    // The cap prevents overshoot: 30 of 90 degrees gives t = 1/3. A negative step turns away from
    // the target.
    return SlerpUnclamped(from, to, std::fmin(1.0f, maxDegreesDelta / angle));
}

static float Wrap360(float degrees)
{
    float r = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input, so -90 becomes 270. Values just under 360 then snap to 0
    // so that rounding noise does not show as a full turn.
    if (r < 0.0f) r += 360.0f;
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}

Vector3 Quaternion::eulerAngles() const
{
    Quaternion q = Normalize(*this);
    // Rotation matrix entries needed for the Y * X * Z decomposition.
    float m02 = 2.0f * (q.x * q.z + q.w * q.y);
    float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    float m10 = 2.0f * (q.x * q.y + q.w * q.z);
    float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    float m20 = 2.0f * (q.x * q.z - q.w * q.y);
    // In the Y * X * Z order m12 is -sin(x). Clamping keeps rounding errors from making asin
    // return NaN.
    float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
    float ex = std::asin(sx);
    float ey, ez;
    if (std::fabs(sx) < 0.99999f) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // With X at 90 or -90 degrees, Y and Z turn about the same line and only their combination
        // is known. All of it goes to Y and Z is set to 0.
        ey = std::atan2(-m20, m00);
        ez = 0.0f;
    }
    return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const
{
    Quaternion q = Normalize(*this);
    degrees = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    // For a unit quaternion this is the sine of the half angle. Near zero the axis is undefined,
    // so right is returned rather than dividing by a tiny number.
    float s = std::sqrt(std::fmax(0.0f, 1.0f - q.w * q.w));
    axis = s < 1e-6f ? Vector3::right() : Vector3(q.x / s, q.y / s, q.z / s);
}

std::ostream& operator<<(std::ostream& os, Quaternion q)
{
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

} // namespace Engine
