/*
 * Plays small generated clips through the mixer and checks length, level, pitch and position, with
 * and without an audio device. Mix pulls a given number of stereo frames straight into a buffer,
 * while Advance moves the same voices on by a span of time as the game's frames would. A test
 * creates a voice, gives it a clip, sets its options and then calls Play, which needs the clip to
 * be there. The tests own the clips and pass plain pointers, so a clip has to stay alive while its
 * voice plays. At 48000 frames per second, a 60 Hz frame is 800 audio frames.
 */
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioClip.h"
#include "tests/support/BrowserBuild.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace Engine;

namespace {

// A constant level makes each played frame nonzero and equally loud, so the last audible frame
// gives the exact length and the peak gives the gain.
std::unique_ptr<AudioClip> ConstantClip(int frames, float value, int frequency = 48000)
{
    return std::make_unique<AudioClip>("constant", frequency, 1, std::vector<float>(frames, value));
}

std::unique_ptr<AudioClip> SineClip(float seconds, float hz, float amplitude, int frequency = 48000)
{
    // The length is cut down to whole frames; 2 s at 48000 Hz makes 96000 samples.
    std::vector<float> samples(static_cast<size_t>(seconds * frequency));
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = amplitude * std::sin(6.2831853f * hz * static_cast<float>(i) / frequency);
    return std::make_unique<AudioClip>("sine", frequency, 1, std::move(samples));
}

struct Output
{
    std::vector<float> samples; // interleaved stereo
    // Searches backwards for a frame with sound in either channel. The result is an index, so
    // callers add 1 to get a length; silence gives -1 and thus a length of 0.
    int lastAudibleFrame() const
    {
        for (int i = static_cast<int>(samples.size()) / 2 - 1; i >= 0; i--)
            if (samples[2 * i] != 0.0f || samples[2 * i + 1] != 0.0f) return i;
        return -1;
    }
    float peak() const
    {
        float p = 0;
        for (float s : samples)
            p = std::max(p, std::fabs(s));
        return p;
    }
    // Rising zero crossings of the left channel per second.
    float frequency() const
    {
        int crossings = 0;
        // Steps by 2 to stay on the left channel and counts only changes from negative to zero or
        // above, one per period. Half a second of output with 220 of them reads as 440 Hz, so a
        // single miscount shifts the result by 2 Hz.
        for (size_t i = 2; i < samples.size(); i += 2)
            if (samples[i - 2] < 0 && samples[i] >= 0) crossings++;
        return crossings / (static_cast<float>(samples.size() / 2) / AudioMixer::SAMPLE_RATE);
    }
};

// The playing position lives in the mixer, so successive calls continue the same sound; tests use
// that to look at one stretch after another.
Output MixFrames(AudioMixer& mixer, int frames)
{
    Output out;
    out.samples.resize(static_cast<size_t>(frames) * AudioMixer::CHANNELS);
    mixer.Mix(out.samples.data(), frames);
    return out;
}

} // namespace

TEST(AudioMixer, OutputLengthAndPeakFollowClipPitchAndVolume)
{
    struct Case
    {
        int clipFrequency;
        int clipFrames;
        float pitch;
        float volume;
        int expectedFrames;
    };
    // Expected frames are clipFrames / pitch * 48000 / clipFrequency. For instance 2400 frames at
    // 24000 Hz last 0.1 s, which is 4800 output frames, and 4800 frames at pitch 3 shrink to 1600.
    const Case CASES[] = {
        {48000, 4800, 1.0f, 1.0f, 4800},  {48000, 4800, 2.0f, 1.0f, 2400}, {48000, 4800, 0.5f, 0.5f, 9600},
        {24000, 2400, 1.0f, 0.25f, 4800}, {96000, 9600, 1.0f, 1.0f, 4800}, {48000, 4800, 3.0f, 1.0f, 1600},
    };
    for (const Case& c : CASES) {
        AudioMixer mixer;
        auto clip = ConstantClip(c.clipFrames, 0.5f, c.clipFrequency);
        VoiceId voice = mixer.CreateVoice();
        mixer.SetClip(voice, clip.get());
        mixer.SetPitch(voice, c.pitch);
        mixer.SetVolume(voice, c.volume);
        mixer.Play(voice);
        // Longer than the longest case, 9600 frames, so each clip ends inside the buffer and the
        // rest must be silent.
        Output out = MixFrames(mixer, 20000);
        EXPECT_EQ(out.lastAudibleFrame() + 1, c.expectedFrames)
            << "pitch " << c.pitch << " rate " << c.clipFrequency;
        // Resampling a constant must leave its level unchanged, so only the volume scales the 0.5.
        EXPECT_FLOAT_EQ(out.peak(), 0.5f * c.volume) << "pitch " << c.pitch << " rate " << c.clipFrequency;
        EXPECT_FALSE(mixer.IsPlaying(voice));
    }
}

TEST(AudioMixer, PitchResamplesTheWaveform)
{
    for (float pitch : {0.5f, 1.0f, 1.5f, 2.0f}) {
        AudioMixer mixer;
        // Two seconds of sound outlast the half second mixed below even at pitch 2, which uses up
        // only one second of the clip.
        auto clip = SineClip(2.0f, 440.0f, 0.8f);
        VoiceId voice = mixer.CreateVoice();
        mixer.SetClip(voice, clip.get());
        mixer.SetPitch(voice, pitch);
        mixer.Play(voice);
        Output out = MixFrames(mixer, 24000);
        // The pitch scales the frequency, 1.5 giving 660 Hz; the tolerance covers two miscounted
        // crossings in half a second. The peak has to stay at 0.8, as speed must not change
        // loudness.
        EXPECT_NEAR(out.frequency(), 440.0f * pitch, 4.0f) << "pitch " << pitch;
        EXPECT_NEAR(out.peak(), 0.8f, 0.01f) << "pitch " << pitch;
    }
}

TEST(AudioMixer, NullDeviceEndsPlaybackWhenTheClipWouldEnd)
{
    struct Case
    {
        float clipSeconds;
        float pitch;
        int lastPlayingFrame; // 60 Hz frames after which the clip is still playing
    };
    // A clip lasts clipSeconds / pitch * 60 frames and still plays one frame before that: 0.5 s at
    // pitch 1 is 30 frames, so 29, and 1 s at pitch 0.5 is 120, so 119.
    const Case CASES[] = {{0.5f, 1.0f, 29}, {0.5f, 2.0f, 14}, {1.0f, 0.5f, 119}, {0.1f, 1.0f, 5}};
    for (const Case& c : CASES) {
        AudioMixer mixer;
        // A mixer whose OpenDevice was never called runs on the null device, where Advance alone
        // drives the clock.
        ASSERT_EQ(mixer.device(), AudioMixer::Device::Null);
        auto clip = ConstantClip(static_cast<int>(c.clipSeconds * 48000), 0.1f);
        VoiceId voice = mixer.CreateVoice();
        mixer.SetClip(voice, clip.get());
        mixer.SetPitch(voice, c.pitch);
        mixer.Play(voice);
        for (int frame = 1; frame <= c.lastPlayingFrame; frame++) {
            mixer.Advance(1.0 / 60.0);
            ASSERT_TRUE(mixer.IsPlaying(voice)) << "frame " << frame << " clip " << c.clipSeconds;
        }
        // The frame on which the clip's last sample falls must already report the voice as
        // stopped, not the one after it.
        mixer.Advance(1.0 / 60.0);
        EXPECT_FALSE(mixer.IsPlaying(voice)) << "clip " << c.clipSeconds << " pitch " << c.pitch;
    }
}

TEST(AudioMixer, LoopingVoiceKeepsPlayingAndWrapsItsTime)
{
    AudioMixer mixer;
    auto clip = ConstantClip(48000, 0.1f);
    VoiceId voice = mixer.CreateVoice();
    mixer.SetClip(voice, clip.get());
    mixer.SetLoop(voice, true);
    mixer.Play(voice);
    for (int frame = 0; frame < 150; frame++)
        mixer.Advance(1.0 / 60.0);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    // 150 frames are 2.5 s; after two full rounds of the 1 s clip the time reads 0.5.
    EXPECT_NEAR(mixer.GetTime(voice), 0.5f, 1e-3f);
}

TEST(AudioMixer, VolumeChangeReachesAPlayingVoice)
{
    AudioMixer mixer;
    auto clip = ConstantClip(48000, 0.8f);
    VoiceId voice = mixer.CreateVoice();
    mixer.SetClip(voice, clip.get());
    mixer.Play(voice);
    EXPECT_FLOAT_EQ(MixFrames(mixer, 512).peak(), 0.8f);
    mixer.SetVolume(voice, 0.25f);
    // This buffer is thrown away because its peak would still come from the start of the ramp,
    // near the old 0.8. The next one holds the settled level, 0.8 * 0.25 = 0.2.
    MixFrames(mixer, 512); // the change ramps over one buffer
    Output after = MixFrames(mixer, 512);
    EXPECT_FLOAT_EQ(after.peak(), 0.2f);
    // The master volume multiplies the voice's own, 0.2 * 0.5 = 0.1, and also gets one buffer to
    // settle before it is measured.
    mixer.masterVolume = 0.5f;
    MixFrames(mixer, 512);
    EXPECT_FLOAT_EQ(MixFrames(mixer, 512).peak(), 0.1f);
}

TEST(AudioMixer, MutedVoiceIsSilentButAdvances)
{
    AudioMixer mixer;
    auto clip = ConstantClip(4800, 0.5f);
    VoiceId voice = mixer.CreateVoice();
    mixer.SetClip(voice, clip.get());
    mixer.SetMute(voice, true);
    mixer.Play(voice);
    EXPECT_EQ(MixFrames(mixer, 2400).peak(), 0.0f);
    // 2400 frames at 48000 Hz are 0.05 s: muting silences the output but does not hold the
    // position, so the second half ends the clip on time.
    EXPECT_NEAR(mixer.GetTime(voice), 0.05f, 1e-4f);
    MixFrames(mixer, 2400);
    EXPECT_FALSE(mixer.IsPlaying(voice));
}

TEST(AudioMixer, PausedVoiceAndPausedMixerHoldPosition)
{
    AudioMixer mixer;
    auto clip = ConstantClip(4800, 0.5f);
    VoiceId voice = mixer.CreateVoice();
    mixer.SetClip(voice, clip.get());
    mixer.Play(voice);
    MixFrames(mixer, 1200);
    mixer.Pause(voice);
    // A paused voice counts as not playing, though it keeps its position for UnPause.
    EXPECT_FALSE(mixer.IsPlaying(voice));
    EXPECT_EQ(MixFrames(mixer, 1200).peak(), 0.0f);
    mixer.UnPause(voice);
    // The voice is released first, so in the next stretch only the mixer's own flag can be holding
    // it.
    mixer.paused = true;
    EXPECT_EQ(MixFrames(mixer, 1200).peak(), 0.0f);
    mixer.paused = false;
    EXPECT_NEAR(mixer.GetTime(voice), 0.025f, 1e-4f);
    // Only the first 1200 frames were played, 0.025 s, as neither pause used up any. The remaining
    // 4800 - 1200 = 3600 are heard now.
    EXPECT_EQ(MixFrames(mixer, 4800).lastAudibleFrame() + 1, 3600);
}

TEST(AudioMixer, StereoClipKeepsItsChannelsAndLoudVoicesClip)
{
    AudioMixer mixer;
    // Two frames, each with 0.75 on the left and -0.25 on the right. The different signs would
    // reveal swapped or blended channels.
    AudioClip stereo("stereo", 48000, 2, std::vector<float>{0.75f, -0.25f, 0.75f, -0.25f});
    VoiceId a = mixer.CreateVoice();
    VoiceId b = mixer.CreateVoice();
    mixer.SetClip(a, &stereo);
    mixer.SetClip(b, &stereo);
    mixer.Play(a);
    Output one = MixFrames(mixer, 2);
    EXPECT_FLOAT_EQ(one.samples[0], 0.75f);
    EXPECT_FLOAT_EQ(one.samples[1], -0.25f);
    // The first mix played both of its frames to the end, so this starts the voice again from the
    // beginning, in line with the second one.
    mixer.Play(a);
    mixer.Play(b);
    Output two = MixFrames(mixer, 2);
    EXPECT_FLOAT_EQ(two.samples[0], 1.0f); // 1.5 clipped
    // The right channels add up to -0.5, within range, so clipping one channel must not scale the
    // other.
    EXPECT_FLOAT_EQ(two.samples[1], -0.5f);
}

TEST(AudioMixer, NegativePitchPlaysBackwards)
{
    AudioMixer mixer;
    AudioClip ramp("ramp", 48000, 1, std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f});
    VoiceId voice = mixer.CreateVoice();
    mixer.SetClip(voice, &ramp);
    mixer.SetPitch(voice, -1.0f);
    mixer.Play(voice);
    // Playback starts on the last sample and runs down to the first, so the output is 0.4, 0.3,
    // 0.2, 0.1 and then silence. With two samples per frame, index 6 is the left channel of the
    // fourth frame.
    Output out = MixFrames(mixer, 6);
    EXPECT_FLOAT_EQ(out.samples[0], 0.4f);
    EXPECT_FLOAT_EQ(out.samples[6], 0.1f);
    EXPECT_EQ(out.lastAudibleFrame(), 3);
    // Running off the front of the clip ends a backwards voice just as running off the end does a
    // forward one.
    EXPECT_FALSE(mixer.IsPlaying(voice));
}

TEST(AudioMixer, StaleVoiceHandlesAreIgnored)
{
    AudioMixer mixer;
    auto clip = ConstantClip(4800, 0.5f);
    VoiceId old = mixer.CreateVoice();
    mixer.DestroyVoice(old);
    VoiceId reused = mixer.CreateVoice();
    // The freed slot is handed out again with the same index, so the index alone cannot tell the
    // two handles apart. Calls through the old handle must not reach the new voice.
    EXPECT_EQ(reused.index, old.index);
    mixer.SetClip(old, clip.get());
    mixer.Play(old);
    EXPECT_FALSE(mixer.IsPlaying(old));
    EXPECT_FALSE(mixer.IsPlaying(reused));
    EXPECT_EQ(mixer.GetClip(reused), nullptr);
    mixer.DestroyVoice(old); // twice: nothing happens
    // Had the second destroy gone by index, it would have freed the reused voice and left a count
    // of 0.
    EXPECT_EQ(mixer.voiceCount(), 1);
    // A handle that no CreateVoice returned is treated like a stale one.
    EXPECT_FALSE(mixer.IsPlaying(VoiceId{}));
}

TEST(AudioMixer, PlayWithoutClipDoesNothing)
{
    AudioMixer mixer;
    VoiceId voice = mixer.CreateVoice();
    mixer.Play(voice);
    EXPECT_FALSE(mixer.IsPlaying(voice));
    // With no clip to read, the mix still has to produce a buffer of silence.
    EXPECT_EQ(MixFrames(mixer, 64).peak(), 0.0f);
}

TEST(AudioMixer, SoundCardDeviceKeepsTheSameClock)
{
    SKIP_IN_BROWSER_BUILD("SDL's dummy sound card plays on a thread of its own");
    // SDL's dummy driver stands in for a sound card, so the queueing path runs on any machine.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioMixer mixer;
    if (!mixer.OpenDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    EXPECT_EQ(mixer.device(), AudioMixer::Device::Sdl);
    auto clip = ConstantClip(24000, 0.1f);
    VoiceId voice = mixer.CreateVoice();
    mixer.SetClip(voice, clip.get());
    mixer.Play(voice);
    // The clip is 24000 frames and each step is 800, so it still plays after 29 steps and ends on
    // the 30th, just as on the null device.
    for (int frame = 0; frame < 29; frame++)
        mixer.Advance(1.0 / 60.0);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    mixer.Advance(1.0 / 60.0);
    EXPECT_FALSE(mixer.IsPlaying(voice));
    // A long stall then a burst of frames must not queue seconds of audio.
    mixer.Advance(2.0);
    // The two seconds still count as mixed in the total below, but only a short part may wait in
    // the card's queue.
    EXPECT_LE(mixer.queuedSeconds(), 0.3);
    mixer.CloseDevice();
    EXPECT_EQ(mixer.device(), AudioMixer::Device::Null);
    // Closing the device keeps the running total: 30 steps of 800 frames, then 2 s of 48000.
    EXPECT_EQ(mixer.framesMixed(), 24000 + 96000);
}

// A shot is heard with the tap: whatever happened before (a slow load, a burst of frames), the audio queued
// ahead of a frame's new sounds stays a few of the card's buffers long.
TEST(AudioMixer, ANewSoundWaitsBehindAShortQueueEvenAfterAStall)
{
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioMixer mixer;
    if (!mixer.OpenDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    auto shot = ConstantClip(4800, 0.5f);
    VoiceId voice = mixer.CreateVoice();
    mixer.SetClip(voice, shot.get());
    constexpr double FRAME = 1.0 / 60.0;
    // Nothing the test does waits for the card, so the queue is as long as the mixer lets it grow.
    for (double stall : {0.0, 2.0, 0.3}) {
        mixer.Advance(stall);
        double longest = 0;
        for (int frame = 0; frame < 90; frame++) {
            // Every 15 frames is 0.25 s, longer than the 0.1 s clip, so each Play starts a voice
            // that has already finished.
            if (frame % 15 == 0) mixer.Play(voice);
            mixer.Advance(FRAME);
            // What the card has to play before this frame's first sample.
            double ahead = mixer.queuedSeconds() - FRAME;
            longest = std::max(longest, ahead);
            EXPECT_LE(ahead, AudioMixer::DEVICE_MAX_AHEAD_SECONDS + 1e-6)
                << "after a stall of " << stall << " s";
        }
        // Prints the longest wait for information only; the checks inside the loop decide the
        // result.
        std::printf("after a stall of %.1f s: at most %.1f ms of audio ahead of a new sound\n", stall,
                    longest * 1e3);
    }
    // The bound plus the card's own buffer: a sound is heard within 60 ms of its frame's end.
    EXPECT_LT(AudioMixer::DEVICE_MAX_AHEAD_SECONDS +
                  static_cast<double>(AudioMixer::DEVICE_BUFFER_FRAMES) / AudioMixer::SAMPLE_RATE,
              0.060);
    mixer.CloseDevice();
}

TEST(AudioMixer, PausedSoundCardQueuesNothingWhileVoicesGoOn)
{
    SKIP_IN_BROWSER_BUILD("SDL's dummy sound card plays on a thread of its own");
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioMixer mixer;
    if (!mixer.OpenDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    auto clip = ConstantClip(24000, 0.1f); // half a second
    VoiceId voice = mixer.CreateVoice();
    mixer.SetClip(voice, clip.get());
    mixer.Play(voice);
    mixer.Advance(0.1);
    EXPECT_GT(mixer.queuedSeconds(), 0.0);
    EXPECT_FALSE(mixer.devicePaused());

    // Pausing the card also empties its queue, so the sound from before the pause is dropped
    // instead of being heard on resume.
    mixer.PauseDevice();
    EXPECT_TRUE(mixer.devicePaused());
    EXPECT_EQ(mixer.queuedSeconds(), 0.0) << "what waited would play stale on return";
    // Brings the voice to 0.4 s of its 0.5 s clip: the clock runs on though nothing is queued.
    mixer.Advance(0.3);
    EXPECT_EQ(mixer.queuedSeconds(), 0.0);
    EXPECT_TRUE(mixer.IsPlaying(voice));
    // The extra 1/48000 s is one audio frame, which carries the position past the end even if the
    // sums round slightly low.
    mixer.Advance(0.1 + 1.0 / 48000);
    EXPECT_FALSE(mixer.IsPlaying(voice)) << "the clip ends on time with the card stopped";

    mixer.ResumeDevice();
    EXPECT_FALSE(mixer.devicePaused());
    // The voice has ended, so what is queued here is silence: a running card is fed whether or not
    // anything plays.
    mixer.Advance(0.05);
    EXPECT_GT(mixer.queuedSeconds(), 0.0);
    mixer.CloseDevice();
    // Closing the device returns devicePaused to false.
    EXPECT_FALSE(mixer.devicePaused());
}

TEST(AudioMixer, WithoutADeviceVoicesMoveOnUnmixedToTheSameFramesAsMixed)
{
    struct Case
    {
        int channels;
        int frequency;
        float pitch;
        bool loop;
    };
    // Pitch 1 at the output rate (the run without interpolation), resampled, backwards, looping.
    const Case CASES[] = {{1, 48000, 1.0f, false},
                          {2, 48000, 1.37f, false},
                          {1, 44100, 1.0f, false},
                          {2, 22050, -0.8f, false},
                          {1, 48000, 0.73f, true}};
    for (const Case& c : CASES) {
        // Dividing the clip's own rate by 3 gives a third of a second at any rate: 16000 frames at
        // 48000 Hz, 14700 at 44100.
        const int frames = c.frequency / 3; // a third of a second
        int renders = 0;
        // Counts how often the samples are asked for. The clip is built with only its length and
        // this function, so its samples can be made when first needed.
        auto render = [&renders, &c, frames] {
            ++renders;
            return std::vector<float>(static_cast<size_t>(frames) * c.channels, 0.2f);
        };
        AudioClip clip("later", c.frequency, c.channels, frames, render);
        AudioMixer skipping, mixing; // no device either way; the second mixes what nobody hears
        mixing.mixUnheard = true;
        // Index 0 is the mixer that skips mixing and index 1 the one that mixes, in this array and
        // the next.
        VoiceId voices[2] = {skipping.CreateVoice(), mixing.CreateVoice()};
        AudioMixer* mixers[2] = {&skipping, &mixing};
        for (int m = 0; m < 2; ++m) {
            mixers[m]->SetClip(voices[m], &clip);
            mixers[m]->SetPitch(voices[m], c.pitch);
            mixers[m]->SetLoop(voices[m], c.loop);
            mixers[m]->Play(voices[m]);
        }
        // Frame on which the voice was first seen stopped; -1 means it never stopped.
        int endedAt = -1;
        for (int frame = 0; frame < 60; ++frame) {
            skipping.Advance(1.0 / 60.0);
            // Checked before the other mixer advances, because both play the same clip and the
            // mixing one will have it rendered.
            if (frame == 0) EXPECT_EQ(renders, 0) << "the skipped voice needed no samples";
            mixing.Advance(1.0 / 60.0);
            ASSERT_EQ(skipping.IsPlaying(voices[0]), mixing.IsPlaying(voices[1]))
                << "frame " << frame << " pitch " << c.pitch;
            // Compared exactly, not within a tolerance: the skipped position must land on the same
            // value the mixed one does, or the two would drift apart over a long loop.
            ASSERT_EQ(skipping.GetTime(voices[0]), mixing.GetTime(voices[1])) << "frame " << frame;
            if (endedAt < 0 && !skipping.IsPlaying(voices[0])) endedAt = frame;
        }
        // framesMixed counts the time that passed for the voices, framesRendered only frames
        // really mixed, so the first can match while the second stays 0.
        EXPECT_EQ(skipping.framesRendered(), 0) << "pitch " << c.pitch;
        EXPECT_EQ(skipping.framesMixed(), mixing.framesMixed());
        EXPECT_GT(mixing.framesRendered(), 0);
        // A third of a second at the pitch's speed: ended on time, or still going round.
        if (c.loop)
            EXPECT_EQ(endedAt, -1);
        else
            EXPECT_NEAR(endedAt + 1, 20.0f / std::fabs(c.pitch), 1.0f) << "pitch " << c.pitch;
    }
}
