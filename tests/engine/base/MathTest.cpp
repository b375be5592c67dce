/*
 * Pins down the conventions of the vector, quaternion, matrix, hash and random code with small
 * worked inputs, so a changed axis order, handedness or range shows up as a failed case. Tests
 * either turn a vector and compare through ExpectNear, or go there and back and expect the start
 * again. Random keeps its state between calls, so its test seeds it first.
 */
#include "engine/base/Math.h"
#include "engine/base/Hash.h"
#include "engine/base/Random.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Compares each component with EXPECT, not ASSERT, so one wrong vector reports all its bad
// components and the calling loop goes on to its next case.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Quaternion, EulerTurnsAboutZThenXThenY)
{
    struct Case
    {
        Vector3 euler, input, expected;
    };
    // Left-handed, +Y up: 90 about y takes +Z to +X; 90 about x takes +Z to -Y; 90 about z takes +X to +Y.
    const Case CASES[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        // z first (X -> Y), then x (Y -> Z), then y (Z -> X).
        {{90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
        // z first does nothing to Z, x takes Z to -Y, y leaves -Y alone.
        {{90, 45, 30}, {0, 0, 1}, {0, -1, 0}},
    };
    for (const Case& c : CASES) {
        ExpectNear(Quaternion::Euler(c.euler) * c.input, c.expected);
    }
}

TEST(Quaternion, EulerAnglesRoundTrip)
{
    const Vector3 CASES[] = {{10, 20, 30}, {-45, 170, 5}, {80, 0, 200}, {0, 359, 0}, {30, -90, 60}};
    for (Vector3 e : CASES) {
        Quaternion q = Quaternion::Euler(e);
        Quaternion back = Quaternion::Euler(q.eulerAngles());
        // Compares the rotations, not the angles, because several triples describe one turn: (0,
        // 359, 0) and (0, -1, 0) are the same.
        EXPECT_TRUE(q == back) << e << " gave " << q.eulerAngles();
    }
}

TEST(Quaternion, LookRotationPointsForwardAndKeepsUp)
{
    const Vector3 DIRS[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-3, 0.5f, 2}, {0, 1, 0}};
    for (Vector3 d : DIRS) {
        Quaternion q = Quaternion::LookRotation(d);
        ExpectNear(q * Vector3::forward(), d.normalized());
        // A direction along the up axis leaves the sideways axis undetermined, so {0, 1, 0} is
        // checked for forward only. {1, 1, 1} has a normalised y of about 0.58 and gets the full
        // check.
        if (std::fabs(d.normalized().y) < 0.99f) {
            EXPECT_NEAR((q * Vector3::right()).y, 0.0f, 1e-4f) << "right stays horizontal for " << d;
            EXPECT_GT((q * Vector3::up()).y, 0.0f);
        }
    }
}

TEST(Quaternion, SlerpAndLerpEndsAndMiddle)
{
    Quaternion a = Quaternion::Euler(0, 0, 0), b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(Quaternion::Slerp(a, b, 0) == a);
    EXPECT_TRUE(Quaternion::Slerp(a, b, 1) == b);
    EXPECT_TRUE(Quaternion::Slerp(a, b, 0.5f) == Quaternion::Euler(0, 45, 0));
    EXPECT_TRUE(Quaternion::Slerp(a, b, 2.0f) == b) << "Slerp clamps t";
    // Twice the 90 degree turn from a to b carries on to 180, where the clamped call above stops
    // at b.
    EXPECT_TRUE(Quaternion::SlerpUnclamped(a, b, 2.0f) == Quaternion::Euler(0, 180, 0));
    EXPECT_TRUE(Quaternion::Lerp(a, b, 0.5f) == Quaternion::Euler(0, 45, 0))
        << "normalised blend of two is symmetric";
    EXPECT_NEAR(Quaternion::Angle(a, b), 90.0f, 1e-3f);
}

TEST(Matrix4x4, TrsInverseRoundTrip)
{
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
    Vector3 p(0.5f, -1, 7);
    ExpectNear(m.inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
    ExpectNear(m.lossyScale(), {2, 3, 4});
    EXPECT_TRUE(m.rotation() == Quaternion::Euler(10, 20, 30));
}

TEST(Matrix4x4, SingularMatricesReportThemselvesInsteadOfInvertingToZero)
{
    struct Case
    {
        const char* what;
        Vector3 scale;
        bool singular;
    };
    const Case CASES[] = {
        {"unit", {1, 1, 1}, false},      {"uneven", {2, 0.5f, 3}, false},
        {"mirrored", {-1, 1, 1}, false}, {"tiny but whole", {1e-3f, 1e-3f, 1e-3f}, false},
        {"zero", {0, 0, 0}, true},       {"flat in x", {0, 1, 1}, true},
        {"flat in y", {1, 0, 1}, true},  {"flat in z", {1, 1, 0}, true},
    };
    for (const Case& c : CASES) {
        Matrix4x4 m = Matrix4x4::TRS({10, 20, 0}, Quaternion::Euler(0, 0, 30), c.scale);
        EXPECT_EQ(m.isSingular(), c.singular) << c.what;
        Matrix4x4 inverse = Matrix4x4::identity();
        inverse.m[0] = 7; // untouched when there is no inverse
        EXPECT_EQ(m.TryInverse(inverse), !c.singular) << c.what;
        if (c.singular) {
            EXPECT_EQ(inverse.m[0], 7) << c.what;
            continue;
        }
        Vector3 p(3, -4, 5);
        // Undoing a scale of 1e-3 enlarges rounding a thousandfold: floats near the offset 20 lie
        // about 2e-6 apart, which becomes about 2e-3 here, too much for the default tolerance.
        ExpectNear(inverse.MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p, 1e-2f);
    }
}

TEST(Hash, Fnv1aReferenceValues)
{
    // FNV-1a XORs a byte in before it multiplies; with the two steps swapped, "a" and "foobar"
    // would give other values.
    EXPECT_EQ(Fnv1a32(""), 2166136261u);
    EXPECT_EQ(Fnv1a32("a"), 0xe40c292cu);
    EXPECT_EQ(Fnv1a32("foobar"), 0xbf9cf968u);
}

TEST(Random, SeededRangesAreReproducibleAndBounded)
{
    Random::InitState(42);
    int first[8];
    for (int& v : first)
        v = Random::Range(0, 3);
    // The same seed must replay the same eight draws, so nothing may draw between seeding and
    // either loop.
    Random::InitState(42);
    bool sawMin = false, sawTop = false;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Random::Range(0, 3), first[i]);
    for (int i = 0; i < 10000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3) << "int range excludes max";
        sawMin |= v == 0;
        float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        sawTop |= v == 2;
        ASSERT_LE(Random::insideUnitSphere().sqrMagnitude(), 1.0f + 1e-5f);
    }
    EXPECT_TRUE(sawMin && sawTop);
    // An empty range gives its lower bound, although the upper bound is otherwise excluded.
    EXPECT_EQ(Random::Range(5, 5), 5);
}

} // namespace
