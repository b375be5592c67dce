/*
 * Provides a small colour value type with per-channel arithmetic. Results are not clamped, so sums
 * and scaled colours can leave 0..1, and the arithmetic operators treat alpha like the other
 * channels.
 */
#pragma once

#include "engine/base/Mathf.h"

#include <cstdint>
#include <ostream>

namespace Engine {

/// Linear RGBA colour, each channel 0..1.
struct Color
{
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    // Slightly warm, so it does not compare equal to Color(1, 1, 0).
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    /// From 8-bit channels.
    static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        // Bytes are only scaled, with no sRGB decoding: 255 becomes 1 and 51 becomes 0.2.
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    /// Perceived brightness (Rec. 601 weights).
    float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }

    static Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
    // A t outside 0..1 extrapolates: from 0.2 to 0.6, t = 2 gives 1.0.
    static Color LerpUnclamped(Color x, Color y, float t)
    {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Alpha is scaled too: white() * 0.5f is half transparent. Use WithAlpha to put the alpha
    // back.
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    bool operator==(Color o) const
    {
        // The tolerance hides rounding errors but is well below one 8-bit step (about 0.0039), so
        // neighbouring byte values still differ.
        return std::fabs(r - o.r) < 1e-4f && std::fabs(g - o.g) < 1e-4f && std::fabs(b - o.b) < 1e-4f &&
               std::fabs(a - o.a) < 1e-4f;
    }
    bool operator!=(Color o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& os, Color c)
{
    return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

} // namespace Engine
