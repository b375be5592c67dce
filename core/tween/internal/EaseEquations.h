/*
 * Maps linear progress p, meant to run from 0 to 1, to eased progress. EvaluateEase is the general
 * entry: it sends the polynomial types to EvaluatePolynomialEase and handles the rest in its own
 * switch, with the bounce types built on EaseBounceOut. The functions keep no state, and a type
 * without an equation falls back to linear. Results may leave 0..1 on the way, as with the back
 * and elastic types.
 */
#pragma once

// The standard easing equations, inline so that the tween step and the function objects share one copy of
// each formula.

#include "core/tween/Ease.h"

#include <cmath>

namespace Lumora::Internal {

// Four parabolas that meet at height 1, at p = 4/11, 8/11 and 9/10. Limits and coefficients belong
// together: changing one alone makes the value jump. The second arc dips to 0.7 at p = 6/11.
inline float EaseBounceOut(float p)
{
    if (p < 4.0f / 11.0f) return (121.0f * p * p) / 16.0f;
    if (p < 8.0f / 11.0f) return (363.0f / 40.0f * p * p) - (99.0f / 10.0f * p) + 17.0f / 5.0f;
    if (p < 9.0f / 10.0f) return (4356.0f / 361.0f * p * p) - (35442.0f / 1805.0f * p) + 16061.0f / 1805.0f;
    return (54.0f / 5.0f * p * p) - (513.0f / 25.0f * p) + 268.0f / 25.0f;
}
// The out curve turned around in both time and value, so the small bounces come first.
inline float EaseBounceIn(float p)
{
    return 1.0f - EaseBounceOut(1.0f - p);
}

// One closed-form equation per type, in the order of Ease::Type. Always inlined: with a constant type the
// switch folds away, so each function object runs its equation straight. The polynomial types (Linear to
// QuintInOut) are a few multiplications each, cheap enough for the tween step to evaluate in place.
constexpr Ease::Type LAST_POLYNOMIAL_EASE = Ease::Type::QuintInOut;

// For a type after QuintInOut this returns p unchanged, so callers must compare with
// LAST_POLYNOMIAL_EASE first.
[[gnu::always_inline]] inline float EvaluatePolynomialEase(Ease::Type type, float p)
{
    using T = Ease::Type;
    switch (type) {
    case T::Linear:
        return p;
    case T::QuadIn:
        return p * p;
    case T::QuadOut:
        return -(p * (p - 2.0f));
    case T::QuadOutIn:
        // Slow at both ends: 0.25 gives 0.125 and 0.75 gives 0.875, and the halves meet at 0.5.
        return p < 0.5f ? 2.0f * p * p : (-2.0f * p * p) + (4.0f * p) - 1.0f;
    case T::CubicIn:
        return p * p * p;
    case T::CubicOut: {
        float f = p - 1.0f;
        return f * f * f + 1.0f;
    }
    case T::CubicInOut: {
        if (p < 0.5f) return 4.0f * p * p * p;
        float f = (2.0f * p) - 2.0f;
        return 0.5f * f * f * f + 1.0f;
    }
    case T::QuartIn:
        return p * p * p * p;
    case T::QuartOut: {
        float f = p - 1.0f;
        // An even power would lose the sign of f, so one factor is 1 - p: at 0.5 this is 1 -
        // 0.0625 = 0.9375.
        return f * f * f * (1.0f - p) + 1.0f;
    }
    case T::QuartInOut: {
        if (p < 0.5f) return 8.0f * p * p * p * p;
        float f = p - 1.0f;
        return -8.0f * f * f * f * f + 1.0f;
    }
    case T::QuintIn:
        return p * p * p * p * p;
    case T::QuintOut: {
        float f = p - 1.0f;
        return f * f * f * f * f + 1.0f;
    }
    case T::QuintInOut: {
        if (p < 0.5f) return 16.0f * p * p * p * p * p;
        float f = (2.0f * p) - 2.0f;
        return 0.5f * f * f * f * f * f + 1.0f;
    }
    default:
        return p;
    }
}

[[gnu::always_inline]] inline float EvaluateEase(Ease::Type type, float p)
{
    using T = Ease::Type;
    // Relies on the enum order: a polynomial type placed after QuintInOut would miss this branch.
    if (static_cast<int>(type) <= static_cast<int>(LAST_POLYNOMIAL_EASE))
        return EvaluatePolynomialEase(type, p);
    switch (type) {
    case T::SineIn:
        return std::sin((p - 1.0f) * Ease::HALF_PI) + 1.0f;
    case T::SineOut:
        return std::sin(p * Ease::HALF_PI);
    case T::SineInOut:
        return 0.5f * (1.0f - std::cos(p * Ease::PI));
    case T::CircIn:
        // The root needs p within -1..1; beyond that the result is NaN.
        return 1.0f - std::sqrt(1.0f - (p * p));
    case T::CircOut:
        return std::sqrt((2.0f - p) * p);
    case T::CircInOut:
        if (p < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * (p * p)));
        return 0.5f * (std::sqrt(-((2.0f * p) - 3.0f) * ((2.0f * p) - 1.0f)) + 1.0f);
    case T::ExpoIn:
        // The power alone gives 2^-10, about 0.001, at p = 0, so the start is returned exactly.
        return (p == 0.0f) ? p : std::pow(2.0f, 10.0f * (p - 1.0f));
    case T::ExpoOut:
        return (p == 1.0f) ? p : 1.0f - std::pow(2.0f, -10.0f * p);
    case T::ExpoInOut:
        if (p == 0.0f || p == 1.0f) return p;
        if (p < 0.5f) return 0.5f * std::pow(2.0f, (20.0f * p) - 10.0f);
        return -0.5f * std::pow(2.0f, (-20.0f * p) + 10.0f) + 1.0f;
    case T::ElasticIn:
        return std::sin(13.0f * Ease::HALF_PI * p) * std::pow(2.0f, 10.0f * (p - 1.0f));
    case T::ElasticOut:
        // About 3.25 swings around 1, shrinking as the power decays.
        return std::sin(-13.0f * Ease::HALF_PI * (p + 1.0f)) * std::pow(2.0f, -10.0f * p) + 1.0f;
    case T::ElastinInOut:
        if (p < 0.5f)
            return 0.5f * std::sin(13.0f * Ease::HALF_PI * (2.0f * p)) *
                   std::pow(2.0f, 10.0f * ((2.0f * p) - 1.0f));
        return 0.5f * (std::sin(-13.0f * Ease::HALF_PI * ((2.0f * p - 1.0f) + 1.0f)) *
                           std::pow(2.0f, -10.0f * (2.0f * p - 1.0f)) +
                       2.0f);
    case T::BackIn:
        // Pulls back first: 0.5 gives 0.125 - 0.5 = -0.375.
        return p * p * p - p * std::sin(p * Ease::PI);
    case T::BackOut: {
        float f = 1.0f - p;
        return 1.0f - (f * f * f - f * std::sin(f * Ease::PI));
    }
    case T::BackInOut: {
        if (p < 0.5f) {
            float f = 2.0f * p;
            return 0.5f * (f * f * f - f * std::sin(f * Ease::PI));
        }
        // f runs from 1 down to 0 over the second half, mirroring the first: 0.25 gives -0.1875
        // and 0.75 gives 1.1875.
        float f = 1.0f - (2.0f * p - 1.0f);
        return 0.5f * (1.0f - (f * f * f - f * std::sin(f * Ease::PI))) + 0.5f;
    }
    case T::BounceIn:
        return EaseBounceIn(p);
    case T::BounceOut:
        return EaseBounceOut(p);
    case T::BounceInOut:
        // Each half is squeezed into half the time and height, and both meet at 0.5.
        if (p < 0.5f) return 0.5f * EaseBounceIn(p * 2.0f);
        return 0.5f * EaseBounceOut(p * 2.0f - 1.0f) + 0.5f;
    default:
        break;
    }
    return p;
}

} // namespace Lumora::Internal
