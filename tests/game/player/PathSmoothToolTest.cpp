/*
 * Checks how a list of points is turned into a smooth curve: how many samples come out, that the
 * ends are kept exactly, and that middle points pull the curve without lying on it.
 */
#include "game/player/PathSmoothTool.h"

#include <gtest/gtest.h>

using Engine::Vector3;
using Lumora::Sudsfire::PathSmoothTool;

TEST(PathSmoothTool, SampleCountsFollowRoundedSmoothness)
{
    struct Case
    {
        int points;
        float smoothness;
        size_t samples;
    };
    // The count is points times rounded smoothness, which is never less than 1. Halves round to
    // the even number: 2.5 gives 2 * 2 = 4 and 3.5 gives 2 * 4 = 8.
    const Case CASES[] = {{2, 10, 20},  {3, 1, 3},   {3, 0.3f, 3}, {2, 2.5f, 4},
                          {2, 3.5f, 8}, {1, 10, 10}, {0, 10, 0}};
    for (const Case& c : CASES) {
        std::vector<Vector3> input;
        for (int i = 0; i < c.points; ++i)
            input.push_back({static_cast<float>(i), 0, 0});
        EXPECT_EQ(PathSmoothTool::Smooth(input, c.smoothness).size(), c.samples)
            << c.points << " points at smoothness " << c.smoothness;
    }
}

TEST(PathSmoothTool, StraightSegmentIsSampledEvenlyFromEndToEnd)
{
    const Vector3 a(1, 2, 3), b(-4, 2, 22);
    std::vector<Vector3> path = PathSmoothTool::Smooth({a, b}, 10);
    ASSERT_EQ(path.size(), 20u);
    // The ends are the inputs bit for bit.
    EXPECT_EQ(path.front().x, a.x);
    EXPECT_EQ(path.front().z, a.z);
    EXPECT_EQ(path.back().x, b.x);
    EXPECT_EQ(path.back().z, b.z);
    for (int i = 0; i < 20; ++i) {
        float t = static_cast<float>(i) / 19.0f;
        Vector3 expected = a * (1 - t) + b * t;
        EXPECT_NEAR(path[i].x, expected.x, 1e-5f) << i;
        EXPECT_NEAR(path[i].z, expected.z, 1e-5f) << i;
    }
}

TEST(PathSmoothTool, MiddleSampleOfAQuadraticCurve)
{
    std::vector<Vector3> input = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}};
    std::vector<Vector3> path = PathSmoothTool::Smooth(input, 1);
    ASSERT_EQ(path.size(), 3u);
    // Half way along, the weights are 0.25, 0.5 and 0.25, so y is 0.5 * 2 = 1 and not the input's
    // 2.
    EXPECT_EQ(path[1].x, 1.0f);
    EXPECT_EQ(path[1].y, 1.0f);
    EXPECT_EQ(path[2].x, 2.0f);
    EXPECT_EQ(input[1].y, 2.0f) << "the input is not changed";
}
