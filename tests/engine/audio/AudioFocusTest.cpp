/*
 * Checks that losing application focus pauses the shared mixer's device and empties its queue, and
 * that regaining focus starts it queueing again.
 */
#include "engine/audio/AudioMixer.h"
#include "tests/support/HeadlessFixture.h"

#include <SDL.h>

using namespace Engine;

namespace {

class AudioFocusTest : public Testing::HeadlessFixture
{
protected:
    void TearDown() override
    {
        // The mixer is a singleton, so the device is closed here even after a skip or failure;
        // otherwise the next test would inherit it.
        AudioMixer::Instance().CloseDevice();
        HeadlessFixture::TearDown();
    }
};

TEST_F(AudioFocusTest, SoundCardStopsWhileTheApplicationHasNoFocus)
{
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioMixer& mixer = AudioMixer::Instance();
    if (!mixer.OpenDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
    StepFrames(2);
    EXPECT_FALSE(mixer.devicePaused());
    Application::SetFocus(false);
    StepFrames(1);
    EXPECT_TRUE(mixer.devicePaused());
    StepFrames(3);
    EXPECT_TRUE(mixer.devicePaused());
    // Three more frames ran without focus, yet none of their sound may wait in the queue.
    EXPECT_EQ(mixer.queuedSeconds(), 0.0);
    Application::SetFocus(true);
    StepFrames(1);
    EXPECT_FALSE(mixer.devicePaused());
    EXPECT_GT(mixer.queuedSeconds(), 0.0);
}

} // namespace
