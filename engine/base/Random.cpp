/*
 * Draws random numbers from one process-wide state. Next advances that state, and the integer
 * range and unit float are computed from its output; the shape and rotation samplers build on
 * those floats. The rejection loops consume a varying number of draws, so a repeatable run needs
 * the same seed and the same order of calls.
 */
#include "engine/base/Random.h"

#include <cmath>

namespace Engine {

namespace {
// xoshiro256** state, seeded through splitmix64.
uint64_t state[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 0x2545F4914F6CDD1Dull};

uint64_t SplitMix(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must lie in 1 to 63, since a shift by 64 is undefined.
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
} // namespace

void Random::InitState(uint64_t seed)
{
    // SplitMix advances seed on each pass and maps distinct inputs to distinct outputs, so at most
    // one word is zero; from an all-zero state Next would return zero forever.
    for (uint64_t& s : state) s = SplitMix(seed);
}

uint64_t Random::Next()
{
    uint64_t result = Rotl(state[1] * 5, 7) * 9;
    uint64_t t = state[1] << 17;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = Rotl(state[3], 45);
    return result;
}

int Random::Range(int min, int max)
{
    if (max <= min) return min;
    // Widening before the subtraction avoids int overflow for far-apart bounds. Range(3, 7) has
    // span 4 and yields 3 to 6.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

float Random::value()
{
    // 24 random bits over 2^24 - 1, so both 0 and 1 can come out.
    return static_cast<float>(Next() >> 40) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

Vector3 Random::insideUnitSphere()
{
    for (;;) {
        Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector2 Random::insideUnitCircle()
{
    for (;;) {
        Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere()
{
    for (;;) {
        Vector3 p = insideUnitSphere();
        // Points within 0.01 of the centre are redrawn, so normalized() never falls back to its
        // zero vector.
        if (p.sqrMagnitude() > 1e-4f) return p.normalized();
    }
}

Quaternion Random::rotationUniform()
{
    // Shoemake's method: uniform over the rotation group.
    float u1 = value(), u2 = value() * 2.0f * Mathf::PI, u3 = value() * 2.0f * Mathf::PI;
    float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return Quaternion::Normalize({a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)});
}

} // namespace Engine
