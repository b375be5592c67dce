/*
 * Fades the volume of a looping source with tweens and checks the value after a known number of
 * frames. SetUp creates the tween host first, since the fades need it to advance. The tests cover
 * the start value, a delay, and a target that is destroyed or null.
 */
#include "core/startup/TweenInitModule.h"
#include "core/tween/EngineTweens.h"
#include "tests/support/HeadlessFixture.h"

#include <gtest/gtest.h>

using namespace Lumora;
using Engine::AudioClip;
using Engine::AudioSource;
using Engine::GameObject;

namespace {

// Eight of these add up to exactly 1 s, so a fade ends on a known frame without rounding.
constexpr float FRAME_SECONDS = 0.125f; // exact in binary

class AudioTweensTest : public Engine::Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        GameObject* runner = GameObject::Create("Initialiser");
        TweenInitModule module;
        module.CreateComponent(*runner);
        Engine::Time::fixedDeltaTime = 1000.0f;
        source = GameObject::Create("Music")->AddComponent<AudioSource>();
        source->SetClip(&clip);
        // The clip lasts only 0.1 s; looping keeps the source playing through fades of up to a
        // second.
        source->SetLoop(true);
        source->SetVolume(0.8f);
        source->Play();
    }
    void TearDown() override
    {
        HeadlessFixture::TearDown();
        Tween::Init(0, 0, 0);
    }

    AudioClip clip{"tone", 48000, 1, std::vector<float>(4800, 0.5f)};
    AudioSource* source = nullptr;
};

} // namespace

TEST_F(AudioTweensTest, VolumeFadesFromTheCurrentValueAndEndsExactly)
{
    TweenCaseRef<TweenCaseAudioSourceVolume> fade = DOVolume(source, 0.0f, 1.0f);
    ASSERT_TRUE(fade);
    EXPECT_FLOAT_EQ(fade->startValue, 0.8f);
    StepFrames(4, FRAME_SECONDS);
    // Four frames are 0.5 s, half of the fade: 0.8 * (1 - 0.5) = 0.4.
    EXPECT_NEAR(source->volume(), 0.4f, 1e-5f);
    StepFrames(4, FRAME_SECONDS);
    EXPECT_FLOAT_EQ(source->volume(), 0.0f);
    EXPECT_TRUE(fade->isCompleted);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioTweensTest, DelayedFadeKeepsTheVolumeAtTheCall)
{
    DOVolume(source, 1.0f, 0.5f, /*delay*/ 0.5f)->SetEasing(Ease::Type::QuadIn);
    source->SetVolume(0.2f); // changed by something else during the delay
    StepFrames(4, FRAME_SECONDS);
    // The four frames use up the delay, during which the tween must not write to the source.
    EXPECT_FLOAT_EQ(source->volume(), 0.2f);
    StepFrames(2, FRAME_SECONDS);
    // Interpolated from the volume at the call, not from the later change.
    EXPECT_GE(source->volume(), 0.8f);
    // Two more frames are half of the 0.5 s fade. QuadIn gives 0.5 * 0.5 = 0.25, so the volume is
    // 0.8 + 0.2 * 0.25 = 0.85; starting from 0.2 it would be 0.4 and fail the lower bound.
    EXPECT_LT(source->volume(), 1.0f);
    StepFrames(3, FRAME_SECONDS);
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
}

TEST_F(AudioTweensTest, DestroyedSourceStopsTheFadeAndNullIsLogged)
{
    TweenCaseRef<TweenCaseAudioSourceVolume> fade = DOVolume(source, 0.0f, 1.0f);
    Engine::Object::Destroy(source->gameObject());
    StepFrames(2, FRAME_SECONDS);
    EXPECT_FALSE(fade->isActive);
    // Stopped is not the same as completed: a fade whose target is gone must not report that it
    // reached its end.
    EXPECT_FALSE(fade->isCompleted);

    // A null target yields an empty reference, so callers have to test the result before using it.
    EXPECT_FALSE(DOVolume(nullptr, 0.0f, 1.0f));
    EXPECT_TRUE(log->ContainsFragment("[Tween]: A tween needs a target object"));
}
