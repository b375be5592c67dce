/*
 * Checks how an animation clip turns a time into a pose and how it reports bad data. A time first
 * goes through WrapTime, and the wrapped time is then used to sample a bone track's rotation and
 * position. The same small clip serves the clamped, the looping and the validation tests.
 */
#include "engine/animation/AnimationClip.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// One bone turning about Y: 0 deg at 0 s, 90 at 1 s, 180 at 2 s; a clip of 4 s.
AnimationClip TurningClip(bool loop)
{
    AnimationClip clip;
    clip.length = 4;
    clip.loop = loop;
    BoneTrack track;
    track.bone = "Bone";
    track.rotation = {
        {0, Quaternion::Euler(0, 0, 0)}, {1, Quaternion::Euler(0, 90, 0)}, {2, Quaternion::Euler(0, 180, 0)}};
    track.position = {{0, {0, 0, 0}}, {2, {2, 0, 0}}};
    clip.tracks.push_back(track);
    return clip;
}

// Turns the forward vector and measures its heading, so q and -q give the same answer. The result
// lies in -180 to 180, and callers take the magnitude because a half turn may come out with either
// sign.
float YawOf(Quaternion q)
{
    Vector3 f = q * Vector3::forward();
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

} // namespace

TEST(AnimationClip, SamplesBetweenKeysWithSlerpAndLerp)
{
    AnimationClip clip = TurningClip(false);
    struct Case
    {
        float time;
        float yaw;
        float x;
    };
    // Times outside the keys hold the nearest key: 3 is past the last key but inside the clip, 9
    // is past the clip, and -1 is before it.
    const Case CASES[] = {{0, 0, 0},   {0.5f, 45, 0.5f}, {0.25f, 22.5f, 0.25f}, {1, 90, 1}, {1.5f, 135, 1.5f},
                          {2, 180, 2}, {3, 180, 2},      {9, 180, 2},           {-1, 0, 0}};
    for (const Case& c : CASES) {
        float t = clip.WrapTime(c.time);
        Quaternion q = clip.SampleRotation(clip.tracks[0], t);
        EXPECT_NEAR(std::fabs(YawOf(q)), c.yaw, 1e-3f) << "time " << c.time;
        Vector3 p;
        ASSERT_TRUE(clip.SamplePosition(clip.tracks[0], t, p));
        EXPECT_NEAR(p.x, c.x, 1e-5f) << "time " << c.time;
    }
}

TEST(AnimationClip, LoopWrapsAndBlendsFromLastKeyBackToFirst)
{
    AnimationClip clip = TurningClip(true);
    struct Case
    {
        float time;
        float yaw; // magnitude
    };
    // After the last key (180 at 2 s) the loop blends back to 0 at 4 s: 90 at 3 s.
    const Case CASES[] = {{3, 90}, {4, 0}, {4.5f, 45}, {5, 90}, {7, 90}, {-1, 90}, {8, 0}, {3.999f, 0.09f}};
    // 4.5 wraps to 0.5 and gives 45, and -1 wraps to 3 and gives 90. 3.999 is 0.001 s before the
    // end of a 2 s blend from 180 to 0, which leaves 0.09.
    for (const Case& c : CASES) {
        float t = clip.WrapTime(c.time);
        EXPECT_GE(t, 0.0f);
        // The end itself is excluded: 4 and 8 wrap to 0, not to the length.
        EXPECT_LT(t, clip.length);
        EXPECT_NEAR(std::fabs(YawOf(clip.SampleRotation(clip.tracks[0], t))), c.yaw, 2e-2f)
            << "time " << c.time;
    }
    Vector3 p;
    clip.SamplePosition(clip.tracks[0], clip.WrapTime(3), p);
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
}

TEST(AnimationClip, ValidateNamesTheFaultyKey)
{
    struct Case
    {
        const char* what;
        void (*spoil)(AnimationClip&);
        const char* path;
    };
    // Each entry spoils one thing in a fresh clip, so the reported path can come from that fault
    // alone. The second key's time is set equal to the first's, which shows that key times must
    // strictly increase.
    const Case CASES[] = {
        {"zero length", [](AnimationClip& c) { c.length = 0; }, "length"},
        {"keys out of order", [](AnimationClip& c) { c.tracks[0].rotation[1].time = 0; },
         "tracks[0].rotation[1]"},
        {"key past the end", [](AnimationClip& c) { c.tracks[0].position[1].time = 5; },
         "tracks[0].position[1]"},
        {"two tracks for one bone", [](AnimationClip& c) { c.tracks.push_back(c.tracks[0]); },
         "tracks[1].bone"},
        {"unnamed bone", [](AnimationClip& c) { c.tracks[0].bone.clear(); }, "tracks[0].bone"},
    };
    EXPECT_TRUE(TurningClip(true).Validate().message.empty());
    for (const Case& c : CASES) {
        AnimationClip clip = TurningClip(true);
        c.spoil(clip);
        ContentError e = clip.Validate();
        EXPECT_FALSE(e.message.empty()) << c.what;
        EXPECT_EQ(e.path, c.path) << c.what;
    }
}
