/*
 * These tests pin down how a clip gets from disk into memory, first straight from a WAV file and
 * then by asset name. WriteWav builds small 16-bit files in the temp directory, LoadWav reads them
 * back, and the checks cover the decoded floats and the error texts. The asset test points the
 * global Assets root at a temporary tree, so it has to put the old root back when it is done.
 */
#include "engine/audio/AudioClip.h"
#include "engine/content/Assets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace Engine;

namespace {

// Writes a 44-byte header followed by the samples, and returns the full path for the caller to
// load and remove. Samples are interleaved, so their count should be a multiple of channels. The
// name may include subfolders, but they must already exist because ofstream does not create them.
std::string WriteWav(const std::string& fileName, int frequency, int channels,
                     const std::vector<int16_t>& samples)
{
    std::string path = (std::filesystem::temp_directory_path() / fileName).string();
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own 8 leading bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. Six samples are 12 bytes, so 48 is written.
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
    std::string path =
        WriteWav("sudsfire_stereo_test.wav", 22050, 2, {16384, -16384, 32767, 0, -32768, 8192});
    AudioClipResult result = LoadWav(path);
    ASSERT_TRUE(result) << result.error;
    const AudioClip& clip = *result.clip;
    EXPECT_EQ(clip.name(), "sudsfire_stereo_test");
    EXPECT_EQ(clip.frequency(), 22050);
    EXPECT_EQ(clip.channels(), 2);
    EXPECT_EQ(clip.samples(), 3);
    EXPECT_FLOAT_EQ(clip.length(), 3.0f / 22050.0f);
    // Samples are scaled by 1/32768, so 16384 becomes 0.5 and -32768 becomes exactly -1, while
    // 32767 stays just below 1.
    const std::vector<float> expected = {0.5f, -0.5f, 32767.0f / 32768.0f, 0.0f, -1.0f, 0.25f};
    // The sizes must match before the loop, which indexes both vectors by the same counter.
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
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // LoadWav opens the file.
    std::ofstream(path) << "this is not audio";
    AudioClipResult garbage = LoadWav(path);
    EXPECT_FALSE(garbage);
    EXPECT_NE(garbage.error.find("cannot read WAV"), std::string::npos) << garbage.error;
    std::filesystem::remove(path);
}

TEST(AudioClipAssets, NamesResolveToWavFilesThenRecipes)
{
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / "sudsfire_clip_assets";
    fs::create_directories(root / "audio");
    WriteWav("sudsfire_clip_assets/audio/beep.wav", 48000, 1, {1000, 2000});
    // This recipe lasts a full second, so a clip of two samples can only have come from the WAV of
    // the same name.
    std::ofstream(root / "audio/beep.json") << R"({"layers": [{"wave": "sine", "duration": 1}]})";
    std::ofstream(root / "audio/tone.json") << R"({"layers": [{"wave": "sine", "duration": 0.01}]})";
    std::ofstream(root / "audio/broken.json") << R"({"layers": [{"wave": "kazoo"}]})";
    fs::path previous = Assets::root();
    Assets::SetRoot(root);

    Result<AudioClip*> beep = Assets::Load<AudioClip>("audio/beep");
    ASSERT_TRUE(beep) << beep.error().ToString();
    EXPECT_EQ(beep.value()->samples(), 2); // the WAV file wins over the recipe
    EXPECT_EQ(beep.value()->name(), "audio/beep");
    EXPECT_EQ(Assets::Get<AudioClip>("audio/beep"), beep.value()); // made once
    AudioClip* tone = Assets::Get<AudioClip>("audio/tone");
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(tone->samples(), 480 + 480); // 10 ms held, 10 ms default release

    Result<AudioClip*> broken = Assets::Load<AudioClip>("audio/broken");
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().ToString().find("broken.json: layers[0].wave: unknown wave 'kazoo'"),
              std::string::npos)
        << broken.error().ToString();
    Result<AudioClip*> missing = Assets::Load<AudioClip>("audio/missing");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().ToString().find("audio/missing: no audio clip"), std::string::npos)
        << missing.error().ToString();

    // Clips cached from the temporary tree are dropped before the old root returns, so a later
    // test cannot be handed one of them by name.
    Assets::UnloadAll();
    Assets::SetRoot(previous);
    fs::remove_all(root);
}
