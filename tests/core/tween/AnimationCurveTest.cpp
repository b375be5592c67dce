#include "engine/base/AnimationCurve.h"

#include <gtest/gtest.h>

#include <limits>

using Engine::AnimationCurve;
using Engine::Keyframe;

namespace {

TEST(AnimationCurve, EvaluatesHermiteSegmentsFromKeysAndTangents)
{
    struct Case
    {
        AnimationCurve curve;
        float t;
        float expected;
    };
    const float INF = std::numeric_limits<float>::infinity();
    const Case CASES[] = {
        {AnimationCurve::Linear(0, 0, 1, 2), 0.25f, 0.5f},
        {AnimationCurve::Linear(1, 10, 3, 20), 2.5f, 17.5f},
        // Flat tangents: the smoothstep shape.
        {AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
        // Leaving upwards and arriving downwards at value 0 on both ends: a bump of 0.25 in the middle.
        {AnimationCurve{Keyframe(0, 0, 0, 1), Keyframe(1, 0, -1, 0)}, 0.5f, 0.25f},
        // Tangents are per time unit: a segment twice as long bulges twice as much.
        {AnimationCurve{Keyframe(0, 0, 0, 1), Keyframe(2, 0, -1, 0)}, 1.0f, 0.5f},
        // A step holds the left value until the next key.
        {AnimationCurve{Keyframe(0, 3, 0, INF), Keyframe(1, 5, 0, 0)}, 0.99f, 3.0f},
        {AnimationCurve{Keyframe(0, 1), Keyframe(0.5f, 0.2f), Keyframe(1, 1)}, 0.5f, 0.2f},
        // Clamped outside the keys.
        {AnimationCurve::Linear(0, 0, 1, 2), -5.0f, 0.0f},
        {AnimationCurve::Linear(0, 0, 1, 2), 7.0f, 2.0f},
        {AnimationCurve{Keyframe(0.5f, 4)}, 0.0f, 4.0f},
        {AnimationCurve{Keyframe(0.5f, 4)}, 3.0f, 4.0f},
        {AnimationCurve(), 0.3f, 0.0f},
    };
    for (const Case& c : CASES) {
        EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5f) << "t " << c.t;
    }
}

TEST(AnimationCurve, KeysStaySortedAndUnique)
{
    AnimationCurve curve{Keyframe(1, 1), Keyframe(0, 0)};
    EXPECT_EQ(curve.keys.front().time, 0.0f);
    EXPECT_EQ(curve.AddKey(0.5f, 7), 1);
    EXPECT_EQ(curve.AddKey(0.5f, 8), -1);
    EXPECT_EQ(curve.MoveKey(1, Keyframe(2, 9)), 2);
    EXPECT_FLOAT_EQ(curve.LastTime(), 2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(5), 9.0f);
    curve.RemoveKey(2);
    EXPECT_EQ(curve.length(), 2);
}

TEST(AnimationCurve, SmoothTangentsFollowTheNeighbours)
{
    AnimationCurve curve{Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 2)};
    curve.SmoothTangents(1);
    curve.keys[0].outTangent = 1;
    curve.keys[2].inTangent = 1;
    // With matching tangents the three keys make a straight line.
    EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(curve.Evaluate(1.7f), 1.7f, 1e-6f);
}

} // namespace
