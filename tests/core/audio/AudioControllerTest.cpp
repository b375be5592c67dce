/*
 * Plays sounds and music through the static AudioController interface and inspects the pooled
 * sources behind it. The fixture supplies generated clips and a private preference store; a test
 * calls InitController first unless it is about missing or repeated initialisation. Time is
 * stepped by hand, so clip lengths decide which sources are free again at each check. The last two
 * tests need no controller and read audio settings from JSON, once from the shipped content and
 * once from faulty input.
 */
#include "core/audio/AudioController.h"
#include "engine/content/Assets.h"
#include "tests/core/audio/AudioTestFixture.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Lumora;

namespace {

// The controller is given pointers to the clips and settings held here. They are fixture members,
// so they stay valid through TearDown.
class AudioControllerTest : public Lumora::Testing::AudioTestFixture
{
protected:
    // The length is samples divided by rate: 96000 / 48000 gives 2 s, and 4800 / 48000 gives 0.1 s
    // for the short clip.
    AudioClip longClip{"long", 48000, 1, std::vector<float>(48000 * 2, 0.1f)}; // 2 s
    AudioClip shortClip{"short", 48000, 1, std::vector<float>(4800, 0.1f)};    // 0.1 s
    AudioClip otherMusic{"other", 48000, 1, std::vector<float>(48000, 0.1f)};
    AudioSettings settings;
    AudioController* controller = nullptr;

    void SetUp() override
    {
        AudioTestFixture::SetUp();
        settings.music.gameMusic = &longClip;
        settings.sounds.shoot = &shortClip;
        // Written before the controller exists, so Init has to pick it up. 0.8 differs from the
        // asset's default of 1.0, which shows that the stored value was read.
        PrefsSettings::SetFloat(PrefsSettings::Key::Volume, 0.8f);
        PrefsSettings::SetBool(PrefsSettings::Key::Vibration, true);
    }

    // Uses one object both as the controller's owner and as the target for its sources;
    // SourcesGoToTheTargetObject separates the two.
    AudioController* InitController()
    {
        GameObject* runner = GameObject::Create("Initialiser");
        controller = runner->AddComponent<AudioController>();
        controller->Init(&settings, runner);
        return controller;
    }

    int IndexOf(const AudioSource* source)
    {
        const auto& pool = controller->audioSources();
        for (size_t i = 0; i < pool.size(); i++)
            if (pool[i] == source) return static_cast<int>(i);
        return -1;
    }

    // Counts over the pool only; custom sources are not included.
    int PlayingCount()
    {
        int n = 0;
        for (const auto& s : controller->audioSources())
            n += s->isPlaying() ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(AudioControllerTest, InitCreatesTheSourcesAndReadsTheSettings)
{
    InitController();
    ASSERT_EQ(AudioController::instance(), controller);
    ASSERT_EQ(controller->audioSources().size(), static_cast<size_t>(AudioController::AUDIO_SOURCES_AMOUNT));
    for (const auto& source : controller->audioSources()) {
        EXPECT_EQ(source->gameObject(), controller->gameObject());
        EXPECT_FLOAT_EQ(source->volume(), 0.8f);
        EXPECT_FALSE(source->isPlaying());
        // A source that played on awake could sound before a clip had been asked for.
        EXPECT_FALSE(source->playOnAwake);
    }
    EXPECT_FLOAT_EQ(AudioController::GetVolume(), 0.8f);
    EXPECT_TRUE(AudioController::IsVibrationEnabled());
    EXPECT_EQ(AudioController::Sounds().shoot, &shortClip);
    EXPECT_EQ(AudioController::Music().gameMusic, &longClip);
    ASSERT_EQ(AudioController::MusicAudioClips().size(), 1u);
    EXPECT_EQ(AudioController::MusicAudioClips()[0], &longClip);
}

TEST_F(AudioControllerTest, SourcesGoToTheTargetObject)
{
    GameObject* runner = GameObject::Create("Initialiser");
    GameObject* target = GameObject::Create("Speakers");
    controller = runner->AddComponent<AudioController>();
    controller->Init(&settings, target);
    // Counts components on the object itself, so it also proves that the runner did not get a
    // share of the pool.
    EXPECT_EQ(target->GetComponents<AudioSource>().size(), 4u);
    EXPECT_TRUE(runner->GetComponents<AudioSource>().empty());
    AudioController::PlaySound(&shortClip);
    EXPECT_TRUE(target->GetComponent<AudioSource>()->isPlaying());
}

TEST_F(AudioControllerTest, FiveOverlappingSoundsGrowThePoolAndTheFifthIsReused)
{
    InitController();
    // Four long sounds occupy the whole initial pool, so the next call finds no free source and
    // has to add one.
    for (int i = 0; i < 4; i++)
        AudioController::PlaySound(&longClip);
    AudioController::PlaySound(&shortClip);
    ASSERT_EQ(controller->audioSources().size(), 5u);
    EXPECT_EQ(PlayingCount(), 5);
    AudioSource* fifth = controller->audioSources()[4].Get();
    EXPECT_EQ(fifth->clip(), &shortClip);
    EXPECT_EQ(fifth->gameObject(), controller->gameObject());

    StepSeconds(0.2f); // the short sound has ended, the four long ones go on
    // The 0.1 s clip is over after 0.2 s, while the 2 s clips still run; the fifth source is now
    // the only free one and must be taken again instead of a sixth being made.
    EXPECT_FALSE(fifth->isPlaying());
    EXPECT_EQ(PlayingCount(), 4);
    AudioController::PlaySound(&shortClip);
    EXPECT_EQ(controller->audioSources().size(), 5u);
    EXPECT_TRUE(fifth->isPlaying());

    // Brings the total to 2.2 s, past the end of the 2 s clips.
    StepSeconds(2.0f); // everything has ended: the pool stays at five and starts again from the first
    EXPECT_EQ(PlayingCount(), 0);
    AudioController::PlaySound(&shortClip);
    EXPECT_EQ(controller->audioSources().size(), 5u);
    EXPECT_TRUE(controller->audioSources()[0]->isPlaying());
    // Seven sounds were played on five sources; a reused source is listed once, not once per play.
    EXPECT_EQ(controller->activeSounds().size(), 5u);
}

TEST_F(AudioControllerTest, VolumeChangeReachesWhatIsPlaying)
{
    InitController();
    std::vector<float> heard;
    // The event is static and the handler captures a local vector, so the token is needed to
    // remove the handler before the test returns.
    Event<float>::Token token = AudioController::OnVolumeChanged.Add([&](float v) { heard.push_back(v); });
    AudioController::PlaySound(&longClip, 0.5f);
    AudioController::PlayMusic(&longClip);
    AudioSource* sound = controller->activeSounds().at(0).Get();
    AudioSource* musicSource = controller->activeMusic().at(0).Get();
    // The volume passed to a play call scales the setting: 0.8 * 0.5 = 0.4. Music was started
    // without one and gets the full 0.8.
    EXPECT_FLOAT_EQ(sound->volume(), 0.4f);
    EXPECT_FLOAT_EQ(musicSource->volume(), 0.8f);

    AudioController::SetVolume(0.3f);
    // A change sets playing sources to the new value itself: the sound goes to 0.3, not to 0.3 *
    // 0.5 = 0.15. The scale of the original call applies only at the start of a sound.
    EXPECT_FLOAT_EQ(sound->volume(), 0.3f);
    EXPECT_FLOAT_EQ(musicSource->volume(), 0.3f);
    EXPECT_FLOAT_EQ(AudioController::GetVolume(), 0.3f);
    EXPECT_FLOAT_EQ(PrefsSettings::GetFloat(PrefsSettings::Key::Volume), 0.3f);
    EXPECT_FLOAT_EQ(store->GetFloat("settings_Volume"), 0.3f); // written through at once
    // Exactly one notification, carrying the new value.
    EXPECT_EQ(heard, std::vector<float>{0.3f});

    // The next sound starts from the new setting.
    AudioController::PlaySound(&shortClip, 0.5f);
    // 0.3 * 0.5 = 0.15, so the scale counts again for a new sound.
    EXPECT_FLOAT_EQ(controller->activeSounds().back()->volume(), 0.15f);
    AudioController::OnVolumeChanged.Remove(token);
}

TEST_F(AudioControllerTest, MissingClipLogsAndPlaysNothing)
{
    InitController();
    AudioController::PlaySound(nullptr);
    AudioController::PlayMusic(nullptr, 1.0f);
    // One message from each of the two calls, with the same text for sound and music.
    EXPECT_EQ(log->Count("[AudioController]: Audio clip is null"), 2);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "[AudioController]: Audio clip is null"));
    EXPECT_EQ(PlayingCount(), 0);
    EXPECT_TRUE(controller->activeSounds().empty());
}

TEST_F(AudioControllerTest, SecondInitLogsAndChangesNothing)
{
    InitController();
    AudioSettings other;
    other.sounds.shoot = &longClip;
    // Two ways to initialise again: the same controller with other settings, then another
    // controller. Both must be refused before sources are created or settings replaced.
    controller->Init(&other, controller->gameObject());
    GameObject* second = GameObject::Create("Second");
    AudioController* secondController = second->AddComponent<AudioController>();
    secondController->Init(&other, second);
    // The tag in this message is written with a space, unlike the controller's other messages, and
    // the test matches it as it stands.
    EXPECT_EQ(log->Count("[Audio Controller]: Module already exists!"), 2);
    EXPECT_EQ(AudioController::instance(), controller);
    EXPECT_EQ(controller->audioSources().size(), 4u);
    EXPECT_TRUE(second->GetComponents<AudioSource>().empty());
    EXPECT_EQ(AudioController::Sounds().shoot, &shortClip);
}

TEST_F(AudioControllerTest, MissingSettingsLogAnErrorAndPublishNothing)
{
    GameObject* runner = GameObject::Create("Initialiser");
    controller = runner->AddComponent<AudioController>();
    controller->Init(nullptr, runner);
    EXPECT_TRUE(log->Contains(LogLevel::Error,
                              "[AudioController]: Audio Settings is NULL! Please assign audio "
                              "settings scriptable on Audio Controller script."));
    // A failed Init must leave no trace, since a published instance would make the valid Init
    // below count as a second one.
    EXPECT_EQ(AudioController::instance(), nullptr);
    EXPECT_TRUE(runner->GetComponents<AudioSource>().empty());
    controller->Init(&settings, runner);
    EXPECT_EQ(AudioController::instance(), controller);
}

TEST_F(AudioControllerTest, EveryPlayStartsFromTheDefaultSourceSettings)
{
    InitController();
    AudioController::PlaySound(&shortClip, 1.0f, 1.5f);
    AudioSource* source = controller->audioSources()[0].Get();
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    // Set by hand on the pooled source, to show that the next play clears what the last user left
    // behind.
    source->SetMute(true);
    source->SetSpatialBlend(1.0f);
    // Long enough for the 0.1 s clip to end, so the same first source is free for the next call.
    StepSeconds(0.2f);

    AudioController::PlaySound(&shortClip);
    ASSERT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->pitch(), 1.0f);
    EXPECT_FALSE(source->mute());
    EXPECT_FLOAT_EQ(source->spatialBlend(), 0.0f);
    EXPECT_FALSE(source->loop());

    StepSeconds(0.2f);
    AudioController::PlayMusic(&shortClip, 0.5f);
    EXPECT_TRUE(source->loop());
    // 0.8 from the setting times 0.5 from the call.
    EXPECT_FLOAT_EQ(source->volume(), 0.4f);
    // Five times the clip's length: without looping the source would have stopped.
    StepSeconds(0.5f);
    EXPECT_TRUE(source->isPlaying()); // music loops
    EXPECT_EQ(controller->activeMusic().size(), 1u);
    // A source that played music is busy; the next sound takes another and does not loop.
    AudioController::PlaySound(&shortClip);
    AudioSource* next = controller->audioSources()[1].Get();
    EXPECT_TRUE(next->isPlaying());
    EXPECT_FALSE(next->loop());
}

TEST_F(AudioControllerTest, RandomMusicPicksFromEveryMusicClip)
{
    InitController();
    // The settings name a single music clip, so the random pick has one possible result and can be
    // checked exactly.
    AudioController::PlayRandomMusic();
    ASSERT_EQ(controller->activeMusic().size(), 1u);
    AudioSource* source = controller->activeMusic()[0].Get();
    EXPECT_EQ(source->clip(), &longClip);
    EXPECT_TRUE(source->loop());
    EXPECT_FLOAT_EQ(source->volume(), 0.8f);
}

TEST_F(AudioControllerTest, RandomMusicWithoutClipsPlaysNothing)
{
    // Cleared before Init. The null clip must not appear in the list of music clips, and the empty
    // list must be noticed before a clip is picked, hence no message about a null clip.
    settings.music.gameMusic = nullptr;
    InitController();
    AudioController::PlayRandomMusic();
    EXPECT_TRUE(AudioController::MusicAudioClips().empty());
    EXPECT_EQ(PlayingCount(), 0);
    EXPECT_FALSE(log->ContainsFragment("Audio clip is null"));
}

TEST_F(AudioControllerTest, PlayBeforeInitLogsWhatToDo)
{
    AudioController::PlaySound(&shortClip);
    EXPECT_TRUE(log->ContainsFragment("[AudioController]: not initialised"));
}

TEST_F(AudioControllerTest, AudioListenerIsCreatedOnceAndSurvivesSceneLoads)
{
    // Registers a second scene to load later; the listener has to come through that load as the
    // same object.
    int game = AddScene("Game", [](Scene&) {});
    AudioController::CreateAudioListener();
    AudioListener* listener = AudioController::audioListener();
    ASSERT_NE(listener, nullptr);
    GameObject* object = listener->gameObject();
    EXPECT_EQ(object->name, "[AUDIO LISTENER]");
    EXPECT_EQ(object->transform()->position(), Vector3::zero());
    // Objects in the persistent scene are not unloaded with the game's scenes.
    EXPECT_EQ(object->scene(), &SceneManager::persistentScene());
    // A second call must keep the existing listener and not add another.
    AudioController::CreateAudioListener();
    EXPECT_EQ(AudioController::audioListener(), listener);

    SceneManager::LoadScene(game);
    StepFrames(2);
    EXPECT_EQ(AudioController::audioListener(), listener);
}

TEST_F(AudioControllerTest, CustomSourcesFollowTheVolume)
{
    InitController();
    // Handed out for the caller to control and give back with ReleaseCustomSource; volume changes
    // still reach it.
    AudioSource* custom = AudioController::GetCustomSource(AudioType::Music);
    ASSERT_NE(custom, nullptr);
    EXPECT_TRUE(custom->loop());
    AudioController::SetVolume(0.5f);
    EXPECT_FLOAT_EQ(custom->volume(), 0.5f);
    EXPECT_EQ(controller->audioSources().size(), 4u); // not part of the pool
    AudioController::ReleaseCustomSource(custom);
    StepFrames(1);
    EXPECT_TRUE(controller->customSources().empty());
}

TEST(AudioSettingsAsset, ShippedSettingsNameEverySound)
{
    // These tests run without the fixture, so they set the content root themselves.
    Assets::SetRoot(std::string(SUDSFIRE_SOURCE_DIR) + "/content");
    Result<AudioSettings*> loaded = Assets::Load<AudioSettings>("databases/audio_settings");
    ASSERT_TRUE(loaded) << loaded.error().ToString();
    const AudioSettings& s = *loaded.value();
    const Engine::AudioClip* clips[] = {
        s.sounds.buttonSound, s.sounds.shoot,      s.sounds.win,     s.sounds.lose,    s.sounds.complete,
        s.sounds.explostion,  s.sounds.wallButton, s.sounds.scream1, s.sounds.scream2, s.music.gameMusic};
    for (const Engine::AudioClip* clip : clips)
        EXPECT_NE(clip, nullptr);
    EXPECT_GT(s.vibrations.shortVibration, 0);
    // Together with the check above this requires 0 < short < long.
    EXPECT_GT(s.vibrations.longVibration, s.vibrations.shortVibration);
}

TEST(AudioSettingsAsset, BadSettingsNameTheField)
{
    struct Case
    {
        const char* json;
        const char* error;
    };
    // Three kinds of mistake: an asset that cannot be loaded, a misspelt field and a value of the
    // wrong type. Each error must give the path of the section or field, so that a content author
    // can find it.
    const Case CASES[] = {
        {R"({"sounds": {"shoot": "audio/kazoo"}})", "sounds.shoot: asset 'audio/kazoo' could not be loaded"},
        {R"({"sounds": {"shooot": "audio/shoot"}})", "sounds: unknown field 'shooot'"},
        {R"({"vibrations": {"longVibration": "long"}})", "vibrations.longVibration: expected an integer"},
    };
    Assets::SetRoot(std::string(SUDSFIRE_SOURCE_DIR) + "/content");
    for (const Case& c : CASES) {
        Result<std::unique_ptr<AudioSettings>> loaded =
            ReadDataAsset<AudioSettings>(nlohmann::json::parse(c.json), "audio_settings.json");
        ASSERT_FALSE(loaded) << c.json;
        // Looks for a fragment, because the full message may hold more than the expected text.
        EXPECT_NE(loaded.error().ToString().find(c.error), std::string::npos) << loaded.error().ToString();
    }
}
