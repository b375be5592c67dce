#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace Engine;

namespace {

std::string WriteWav(const std::string& fileName, int frequency, int channels, const std::vector<int16_t>& samples)
{
    std::string path = (std::filesystem::temp_directory_path() / fileName).string();
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(frequency));
    u32(static_cast<uint32_t>(frequency * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(bytes);
    f.write(reinterpret_cast<const char*>(samples.data()), bytes);
    return path;
}

} // namespace

TEST(AudioClip, LoadsSixteenBitWav)
{
    std::string path = WriteWav("sudsfire_stereo_test.wav", 22050, 2, {16384, -16384, 32767, 0, -32768, 8192});
    AudioClipResult result = LoadWav(path);
    ASSERT_TRUE(result) << result.error;
    const AudioClip& clip = *result.clip;
    EXPECT_EQ(clip.name(), "sudsfire_stereo_test");
    EXPECT_EQ(clip.frequency(), 22050);
    EXPECT_EQ(clip.channels(), 2);
    EXPECT_EQ(clip.samples(), 3);
    EXPECT_FLOAT_EQ(clip.length(), 3.0f / 22050.0f);
    const std::vector<float> expected = {0.5f, -0.5f, 32767.0f / 32768.0f, 0.0f, -1.0f, 0.25f};
    ASSERT_EQ(clip.data().size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_NEAR(clip.data()[i], expected[i], 1e-4f) << "sample " << i;
    std::filesystem::remove(path);
}

TEST(AudioClip, BadWavFilesAreErrors)
{
    AudioClipResult missing = LoadWav("/nonexistent/sound.wav");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("/nonexistent/sound.wav"), std::string::npos);

    std::string path = (std::filesystem::temp_directory_path() / "sudsfire_not_a_wav.wav").string();
    std::ofstream(path) << "this is not audio";
    AudioClipResult garbage = LoadWav(path);
    EXPECT_FALSE(garbage);
    EXPECT_NE(garbage.error.find("cannot read WAV"), std::string::npos) << garbage.error;
    std::filesystem::remove(path);
}

TEST(AudioClipLibrary, ResolvesNamesToWavFilesAndRecipes)
{
    std::string folder = (std::filesystem::temp_directory_path() / "sudsfire_clip_library").string();
    std::filesystem::create_directories(folder);
    WriteWav("sudsfire_clip_library/beep.wav", 48000, 1, {1000, 2000});
    std::ofstream(folder + "/tone.json") << R"({"layers": [{"wave": "sine", "duration": 0.01}]})";
    std::ofstream(folder + "/broken.json") << R"({"layers": [{"wave": "kazoo"}]})";
    std::string previous = AudioClipLibrary::folder();
    AudioClipLibrary::SetFolder(folder);

    const AudioClip* beep = AudioClipLibrary::Get("beep");
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->samples(), 2);
    EXPECT_EQ(AudioClipLibrary::Get("beep"), beep); // made once
    const AudioClip* tone = AudioClipLibrary::Get("tone");
    ASSERT_NE(tone, nullptr);
    EXPECT_GT(tone->samples(), 0);

    LogCapture log;
    std::string error;
    EXPECT_EQ(AudioClipLibrary::Get("broken", &error), nullptr);
    EXPECT_NE(error.find("layers[0].wave"), std::string::npos) << error;
    EXPECT_EQ(AudioClipLibrary::Get("missing", &error), nullptr);
    EXPECT_NE(error.find("no audio clip 'missing'"), std::string::npos) << error;
    EXPECT_TRUE(log.ContainsFragment("no audio clip 'missing'"));
    EXPECT_EQ(AudioClipLibrary::Get("missing"), nullptr);
    EXPECT_EQ(log.entries().size(), 2u); // each failure is logged once

    AudioClipLibrary::SetFolder(previous);
    std::filesystem::remove_all(folder);
}
