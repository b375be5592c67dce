/*
 * Tests AudioSource as a component living in the frame loop. The fixture supplies the headless
 * application, StepFrames moves time on by sixtieths of a second, and playback goes through the
 * shared AudioMixer. Most tests use the fixture's half-second clip, which lasts 30 frames at
 * normal pitch; the content test loads a shipped clip by name instead.
 */
#include "engine/audio/AudioSource.h"
#include "engine/content/Assets.h"
#include "tests/support/HeadlessFixture.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

class AudioSourceTest : public Testing::HeadlessFixture
{
protected:
    // Half a second of quiet tone.
    AudioClip clip{"half", 48000, 1, std::vector<float>(24000, 0.1f)};

    // The component exists before it gets its clip, so play-on-awake finds nothing to start and
    // tests begin from silence. The source only borrows the fixture's clip.
    AudioSource* MakeSource(const char* name = "Speaker")
    {
        AudioSource* source = GameObject::Create(name)->AddComponent<AudioSource>();
        source->SetClip(&clip);
        return source;
    }
};

} // namespace

TEST_F(AudioSourceTest, PlaybackFollowsTheFrameLoopAndEndsWithTheClip)
{
    AudioSource* source = MakeSource();
    source->Play();
    ASSERT_TRUE(source->isPlaying());
    // 15 frames are 0.25 s. The next 14 stop one short of the clip's 30, and the single step after
    // them must end it.
    StepFrames(15);
    EXPECT_NEAR(source->time(), 0.25f, 1e-3f);
    StepFrames(14);
    EXPECT_TRUE(source->isPlaying());
    StepFrames(1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlaybackRunsInRealTimeWhateverTheTimeScale)
{
    AudioSource* source = MakeSource();
    source->SetPitch(2.0f);
    // Game time stands still here, yet pitch 2 must still finish the clip in 15 frames.
    Time::timeScale = 0.0f;
    source->Play();
    StepFrames(14);
    EXPECT_TRUE(source->isPlaying());
    StepFrames(1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, DisabledSourceDoesNotPlayAndDisablingStops)
{
    AudioSource* source = MakeSource();
    source->SetEnabled(false);
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log->ContainsFragment("cannot play a disabled audio source on 'Speaker'"));

    source->SetEnabled(true);
    source->SetLoop(true);
    source->Play();
    // Forty frames go past the clip's 30, so only looping can keep it playing. That leaves
    // deactivation of the object as the sole reason for the stop.
    StepFrames(40);
    EXPECT_TRUE(source->isPlaying());
    source->gameObject()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabled)
{
    AudioSource* source = MakeSource();
    EXPECT_FALSE(source->isPlaying()); // created without a clip, nothing to start
    source->SetEnabled(false);
    source->SetEnabled(true);
    EXPECT_TRUE(source->isPlaying());
    source->playOnAwake = false;
    source->SetEnabled(false);
    source->SetEnabled(true);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, DestroyedSourceReleasesItsVoice)
{
    // The mixer is shared between tests, so voices are counted against this starting number and
    // not against zero.
    int before = AudioMixer::Instance().voiceCount();
    AudioSource* source = MakeSource();
    source->Play();
    EXPECT_EQ(AudioMixer::Instance().voiceCount(), before + 1);
    // The voice count is read after one more frame, by which time the destroyed object must have
    // given its voice back.
    Object::Destroy(source->gameObject());
    StepFrames(1);
    EXPECT_EQ(AudioMixer::Instance().voiceCount(), before);
}

TEST_F(AudioSourceTest, ContentFieldsNameLibraryClips)
{
    Assets::SetRoot(std::string(SUDSFIRE_SOURCE_DIR) + "/content");
    AudioSource* source = MakeSource();
    source->playOnAwake = false;
    ReadContext ctx;
    ctx.file = "speaker.json";
    nlohmann::json json =
        nlohmann::json::parse(R"({"clip": "audio/buttonSound", "volume": 0.5, "loop": true})");
    JsonReadVisitor reader(json, ctx);
    // The same Fields method serves reading and writing, depending on the visitor. The clip is
    // stored as its asset name, which the writer below has to give back.
    source->Fields(reader);
    reader.Finish();
    ASSERT_NE(source->clip(), nullptr);
    EXPECT_EQ(source->clip()->name(), "audio/buttonSound");
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    EXPECT_TRUE(source->loop());

    WriteContext writeContext;
    JsonWriteVisitor writer(writeContext);
    source->Fields(writer);
    EXPECT_EQ(writer.result["clip"], "audio/buttonSound");

    nlohmann::json bad = nlohmann::json::parse(R"({"clip": "audio/trumpet"})");
    try {
        JsonReadVisitor badReader(bad, ctx);
        source->Fields(badReader);
        FAIL() << "an unknown clip must not load";
    } catch (const ContentException& e) {
        // The message joins the file name from the context, the field and the asset name, so a
        // content author can find the bad entry.
        EXPECT_NE(e.error.ToString().find("speaker.json: clip: asset 'audio/trumpet' could not be loaded"),
                  std::string::npos)
            << e.error.ToString();
    }
}
