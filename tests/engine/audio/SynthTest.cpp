/*
 * Turns JSON recipes into audio clips and checks the samples that come out, along with the error
 * text for recipes that are refused. Render builds the samples at once, RenderLater checks the
 * recipe but leaves the samples until they are needed, and LoadRecipe reads the recipe from a
 * file. The helpers measure a clip over a window given in seconds, by its loudest sample or by its
 * zero crossings, so the tests need no stored audio to compare with.
 */
#include "engine/audio/Synth.h"
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

using namespace Engine;

namespace {

AudioClipResult RenderText(const char* text)
{
    // Malformed JSON makes parse throw before Render is reached, so the errors tested here concern
    // the recipe's content, not its syntax.
    return Synth::Render(nlohmann::json::parse(text), "test");
}

float Peak(const AudioClip& clip, float from, float to)
{
    int a = static_cast<int>(from * clip.frequency()) * clip.channels();
    // The end is clamped to the data, so a window may reach past the clip, as 0 to 1 s does for
    // shorter ones. A window that is empty after clamping gives 0. All channels are searched
    // together.
    int b = std::min(static_cast<int>(to * clip.frequency()) * clip.channels(),
                     static_cast<int>(clip.data().size()));
    float peak = 0;
    for (int i = a; i < b; i++)
        peak = std::max(peak, std::fabs(clip.data()[i]));
    return peak;
}

// Treats sample indices as frames and does not clamp, so it needs a mono clip that lasts at least
// until the end of the window.
float RisingCrossingsPerSecond(const AudioClip& clip, float from, float to)
{
    int a = static_cast<int>(from * clip.frequency()), b = static_cast<int>(to * clip.frequency());
    int crossings = 0;
    for (int i = a + 1; i < b; i++)
        if (clip.data()[i - 1] < 0 && clip.data()[i] >= 0) crossings++;
    return crossings / (to - from);
}

} // namespace

TEST(Synth, SineLayerHasItsPitchLengthAndGain)
{
    // With attack and release at 0 the layer is at full gain from first to last sample, so 0.5 s
    // is exactly 24000 frames and the peak equals the gain.
    AudioClipResult r =
        RenderText(R"({"layers": [{"wave": "sine", "frequency": 440, "duration": 0.5, "gain": 0.5,
        "envelope": {"attack": 0, "release": 0}}]})");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.clip->frequency(), 48000);
    EXPECT_EQ(r.clip->channels(), 1);
    EXPECT_EQ(r.clip->samples(), 24000);
    EXPECT_NEAR(RisingCrossingsPerSecond(*r.clip, 0.0f, 0.5f), 440.0f, 4.0f);
    EXPECT_NEAR(Peak(*r.clip, 0.0f, 0.5f), 0.5f, 1e-3f);
}

TEST(Synth, SweepMovesThePitch)
{
    AudioClipResult r = RenderText(R"({"layers": [{"wave": "sine", "frequency": 1000, "frequencyEnd": 250,
        "duration": 1.0, "envelope": {"attack": 0, "release": 0}}]})");
    ASSERT_TRUE(r) << r.error;
    // A 0.1 s window resolves only 10 Hz and the pitch moves inside it, so the limits are loose:
    // near 1000 Hz at the start, near 250 Hz at the end.
    EXPECT_GT(RisingCrossingsPerSecond(*r.clip, 0.0f, 0.1f), 850.0f);
    EXPECT_LT(RisingCrossingsPerSecond(*r.clip, 0.9f, 1.0f), 300.0f);
}

TEST(Synth, PatternPlaysNotesOnTheirSteps)
{
    // 60 bpm, one beat a step: notes at 0 s and 2 s, a rest at 1 s, then a held note from 3 s to 5 s.
    AudioClipResult r = RenderText(R"({"layers": [{"wave": "square", "frequency": 300,
        "envelope": {"attack": 0.001, "sustain": 1, "release": 0.01},
        "notes": {"bpm": 60, "step": 1, "pattern": "A4 . x A3 -"}}]})");
    ASSERT_TRUE(r) << r.error;
    // The held note ends at 5 s and its release adds the last 0.01 s.
    EXPECT_NEAR(r.clip->length(), 5.01f, 1e-3f);
    EXPECT_GT(Peak(*r.clip, 0.1f, 0.9f), 0.3f);
    // The window opens 0.1 s into the rest, well after the first note's release, so it must hold
    // exact silence.
    EXPECT_EQ(Peak(*r.clip, 1.1f, 1.9f), 0.0f);
    EXPECT_NEAR(RisingCrossingsPerSecond(*r.clip, 0.1f, 0.9f), 440.0f, 5.0f);
    // The x plays the layer's own frequency, 300 Hz, while the named notes A4 and A3 replace it
    // with 440 and 220 Hz.
    EXPECT_NEAR(RisingCrossingsPerSecond(*r.clip, 2.1f, 2.9f), 300.0f, 5.0f);
    EXPECT_NEAR(RisingCrossingsPerSecond(*r.clip, 3.1f, 4.9f), 220.0f, 5.0f);
}

TEST(Synth, RenderingIsDeterministicAndPannedLayersMakeStereo)
{
    // Layers at pan -1 and 1 need two channels. The noise has a fixed seed, so two renders can be
    // compared sample by sample.
    const char* recipe = R"({"layers": [{"wave": "noise", "duration": 0.1, "pan": -1, "seed": 5},
                                         {"wave": "saw", "duration": 0.1, "pan": 1}]})";
    AudioClipResult a = RenderText(recipe);
    AudioClipResult b = RenderText(recipe);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a.clip->channels(), 2);
    EXPECT_EQ(a.clip->data(), b.clip->data());
    EXPECT_GT(Peak(*a.clip, 0.0f, 0.1f), 0.1f);
}

TEST(Synth, NormalizeAndClipGuardBoundThePeak)
{
    AudioClipResult normalized =
        RenderText(R"({"normalize": 0.5, "layers": [{"wave": "square", "gain": 3}]})");
    ASSERT_TRUE(normalized);
    // The peak is scaled down to the requested 0.5 although the layer's gain is 3.
    EXPECT_NEAR(Peak(*normalized.clip, 0.0f, 1.0f), 0.5f, 1e-4f);
    AudioClipResult loud =
        RenderText(R"({"layers": [{"wave": "square", "gain": 3}, {"wave": "square", "gain": 3}]})");
    ASSERT_TRUE(loud);
    // Nothing asks for normalizing here, yet two layers with gain 3 must still stay within 1.
    EXPECT_LE(Peak(*loud.clip, 0.0f, 1.0f), 1.0f);
}

TEST(Synth, BadRecipesNameTheField)
{
    struct Case
    {
        const char* recipe;
        // Only a part of the message is given, enough to name the field; layers and tokens count
        // from 0, so H9 in "C4 H9" is token 1.
        const char* error;
    };
    const Case CASES[] = {
        {R"({})", "layers: expected a non-empty array"},
        {R"({"layers": []})", "layers: expected a non-empty array"},
        {R"({"layers": [{"wave": "kazoo"}]})", "layers[0].wave: unknown wave 'kazoo'"},
        {R"({"layers": [{"wave": "sine"}, {"wave": "sine", "frequency": "high"}]})",
         "layers[1].frequency: expected a number"},
        {R"({"layers": [{"wave": "sine", "duration": -1}]})", "layers[0].duration: value -1 outside"},
        {R"({"layers": [{"wave": "sine", "filter": {"type": "comb"}}]})",
         "layers[0].filter.type: unknown filter"},
        {R"({"layers": [{"wave": "sine", "notes": {"pattern": "C4 H9"}}]})",
         "layers[0].notes.pattern: token 1 'H9'"},
        {R"({"layers": [{"wave": "sine", "notes": {"pattern": ""}}]})",
         "layers[0].notes.pattern: expected at least"},
        {R"({"layers": [{"wave": "sine", "duration": 50, "start": 50}]})", "length: the layers end after"},
        {R"({"layers": [{"wave": "sine", "duration": 0, "envelope": {"release": 0}}]})",
         "length: the recipe renders no"},
        {R"({"sampleRate": 100, "layers": [{"wave": "sine"}]})", "sampleRate: value 100 outside"},
        {R"([1, 2])", "expected a recipe object"},
    };
    for (const Case& c : CASES) {
        AudioClipResult r = RenderText(c.recipe);
        EXPECT_FALSE(r) << c.recipe;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.recipe << " gave: " << r.error;
        // A clip left to render on first use is refused at once, with the same words.
        AudioClipResult later = Synth::RenderLater(nlohmann::json::parse(c.recipe), "test");
        EXPECT_FALSE(later) << c.recipe;
        EXPECT_EQ(later.error, r.error) << c.recipe;
    }
}

TEST(Synth, AClipLeftForLaterKnowsItsLengthAndMixesTheSamplesOfOneRenderedAtOnce)
{
    const std::string stereo =
        R"({"layers": [{"wave": "saw", "duration": 0.05, "pan": -0.5}, {"wave": "noise", "duration": 0.03}]})";
    std::vector<nlohmann::json> recipes = {nlohmann::json::parse(stereo)};
    // Real recipes from the source tree join the handmade stereo one, so the comparison also
    // covers what the game plays.
    for (const char* name : {"shoot", "complete", "scream1"}) {
        std::ifstream file(std::string(SUDSFIRE_SOURCE_DIR) + "/content/audio/" + name + ".json");
        recipes.push_back(nlohmann::json::parse(file));
    }
    for (const nlohmann::json& recipe : recipes) {
        AudioClipResult now = Synth::Render(recipe, "now");
        AudioClipResult later = Synth::RenderLater(recipe, "later");
        ASSERT_TRUE(now && later) << now.error << later.error;
        EXPECT_FALSE(later.clip->rendered());
        // The length, channels and rate must be known from the recipe alone, as no samples exist
        // yet.
        EXPECT_EQ(later.clip->samples(), now.clip->samples());
        EXPECT_EQ(later.clip->channels(), now.clip->channels());
        EXPECT_EQ(later.clip->frequency(), now.clip->frequency());

        // Played through the mixer: the first mix renders it, and both sound the same.
        AudioMixer mixer;
        const int frames = 2048;
        std::vector<float> outNow(frames * AudioMixer::CHANNELS), outLater(outNow.size());
        for (auto [clip, out] :
             {std::pair{now.clip.get(), &outNow}, std::pair{later.clip.get(), &outLater}}) {
            // Each clip gets a voice of its own that is destroyed after the mix, so the second
            // buffer holds nothing of the first clip.
            VoiceId voice = mixer.CreateVoice();
            mixer.SetClip(voice, clip);
            mixer.Play(voice);
            mixer.Mix(out->data(), frames);
            mixer.DestroyVoice(voice);
        }
        EXPECT_TRUE(later.clip->rendered());
        // The samples must match exactly, since both clips come from the same recipe.
        EXPECT_TRUE(outLater == outNow);
        EXPECT_TRUE(later.clip->data() == now.clip->data());
    }
}

TEST(Synth, ShippedSoundsRenderShortAndAudible)
{
    struct Case
    {
        const char* name;
        float maxSeconds;
    };
    // The limits are upper bounds in seconds; each name is also the recipe's file name, so it has
    // to match the file letter for letter.
    const Case CASES[] = {{"buttonSound", 0.15f}, {"shoot", 0.4f},    {"win", 1.5f},
                          {"lose", 2.5f},         {"complete", 2.0f}, {"explostion", 1.5f},
                          {"wallButton", 0.5f},   {"scream1", 1.2f},  {"scream2", 1.2f},
                          {"gameMusic", 8.0f}};
    for (const Case& c : CASES) {
        std::string path = std::string(SUDSFIRE_SOURCE_DIR) + "/content/audio/" + c.name + ".json";
        AudioClipResult r = Synth::LoadRecipe(path, c.name);
        ASSERT_TRUE(r) << r.error;
        EXPECT_LE(r.clip->length(), c.maxSeconds) << c.name;
        float peak = Peak(*r.clip, 0.0f, r.clip->length());
        // Above 0.3 the sound is loud enough to hear; the upper limit of 1 keeps it in the range
        // the mixer does not clip.
        EXPECT_GT(peak, 0.3f) << c.name;
        EXPECT_LE(peak, 1.0f) << c.name;
    }
}

TEST(Synth, LoadRecipeReportsTheFile)
{
    AudioClipResult missing = Synth::LoadRecipe("/nonexistent/recipe.json", "x");
    // The error starts with the path, so a failed load tells which file was meant.
    EXPECT_EQ(missing.error, "/nonexistent/recipe.json: cannot open");
}
