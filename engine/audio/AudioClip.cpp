/*
 * Holds sound samples as interleaved floats and gets them from one of two sources: a WAV file
 * decoded through SDL, or a synth recipe rendered on demand. LoadClipAsset picks the source for an
 * asset name and turns failures into ContentError values. A recipe clip knows its frame count from
 * the start but keeps a render callback instead of samples; the first call to data(), direct or
 * through MakeNext, swaps the callback for the finished buffer.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/Synth.h"
#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/Registry.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>

namespace Engine {

// A rate of zero or below becomes 48000, and a channel count other than 2 becomes 1. Seven values
// given as stereo are cut to six, which makes three frames.
AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<float> samples)
    : name_(std::move(name)), frequency_(frequency > 0 ? frequency : 48000), channels_(channels == 2 ? 2 : 1),
      data_(std::move(samples))
{
    // A stray half frame would make every frame index off by one.
    data_.resize(data_.size() - data_.size() % static_cast<size_t>(channels_));
    frames_ = static_cast<int>(data_.size()) / channels_;
}

AudioClip::AudioClip(std::string name, int frequency, int channels, int frames,
                     std::function<std::vector<float>()> render)
    : name_(std::move(name)), frequency_(frequency > 0 ? frequency : 48000), channels_(channels == 2 ? 2 : 1),
      frames_(std::max(frames, 0)), render_(std::move(render))
{
    if (render_) LazyContent::Add(this);
}

AudioClip::~AudioClip()
{
    LazyContent::Remove(this);
}

const std::vector<float>& AudioClip::data() const
{
    if (render_) {
        // The callback is taken out and cleared before it runs, so a nested call to data() would
        // return the still empty buffer instead of rendering again. The explicit null matters
        // because a moved-from std::function has an unspecified state, and rendered() tests it.
        std::function<std::vector<float>()> render = std::move(render_);
        render_ = nullptr;
        data_ = render();
        // The mixer trusts samples(): the buffer holds exactly that many frames.
        data_.resize(static_cast<size_t>(frames_) * static_cast<size_t>(channels_), 0.0f);
        LazyContent::Remove(const_cast<AudioClip*>(this));
    }
    return data_;
}

// Renders the whole clip in one call; false means there was nothing left to make.
bool AudioClip::MakeNext()
{
    if (!render_) return false;
    data();
    return true;
}

AudioClipResult LoadWav(const std::string& path, std::string name)
{
    AudioClipResult result;
    if (name.empty()) name = std::filesystem::path(path).stem().string();

    SDL_AudioSpec format{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &format, &buffer, &length)) {
        result.error = path + ": cannot read WAV: " + SDL_GetError();
        return result;
    }
    if (format.channels != 1 && format.channels != 2) {
        SDL_FreeWAV(buffer);
        result.error = path + ": " + std::to_string(format.channels) + " channels, expected 1 or 2";
        return result;
    }

    SDL_AudioCVT cvt;
    // Channels and rate are the same on both sides, so only the sample format changes.
    if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_F32SYS, format.channels,
                          format.freq) < 0) {
        SDL_FreeWAV(buffer);
        result.error = path + ": unsupported sample format: " + SDL_GetError();
        return result;
    }
    // SDL converts in place, so the buffer must have room for the largest intermediate size: 1000
    // bytes of 16-bit audio grow to 2000 bytes of float.
    std::vector<Uint8> work(static_cast<size_t>(length) *
                            static_cast<size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
    SDL_memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        result.error = path + ": cannot convert samples: " + SDL_GetError();
        return result;
    }
    // len_cvt is only filled in by a conversion; a file already in float keeps its loaded length.
    int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
    std::vector<float> samples(static_cast<size_t>(bytes) / sizeof(float));
    SDL_memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    result.clip =
        std::make_unique<AudioClip>(std::move(name), format.freq, format.channels, std::move(samples));
    return result;
}

Result<std::unique_ptr<AudioClip>> LoadClipAsset(const std::string& name)
{
    std::filesystem::path wav = Assets::PathOf(name + ".wav");
    std::filesystem::path recipePath = Assets::PathOf(name + ".json");
    std::error_code ec;
    // A WAV wins over a recipe of the same name, and one that fails to load is reported without
    // trying the recipe. The error_code overload keeps exists() from throwing.
    if (std::filesystem::exists(wav, ec)) {
        AudioClipResult made = LoadWav(wav.string(), name);
        if (!made) return ContentError{wav.string(), "", made.error};
        return std::move(made.clip);
    }
    if (!std::filesystem::exists(recipePath, ec))
        return ContentError{
            name, "", "no audio clip (looked for " + wav.string() + " and " + recipePath.string() + ")"};
    Result<nlohmann::json> recipe = Assets::ReadJson(name + ".json");
    if (!recipe) return recipe.error();
    // The recipe is checked now; its samples are rendered when the clip is first played.
    AudioClipResult made = Synth::RenderLater(recipe.value(), name);
    if (!made) {
        // Synth errors read "json.path: what was wrong".
        size_t colon = made.error.find(": ");
        // "layers.gain: too big" splits into the field "layers.gain" and the message "too big";
        // text without a separator becomes the message with an empty field.
        if (colon == std::string::npos) return ContentError{recipePath.string(), "", made.error};
        return ContentError{recipePath.string(), made.error.substr(0, colon), made.error.substr(colon + 2)};
    }
    return std::move(made.clip);
}

namespace {

// Clip fields and Assets::Get<AudioClip> find clips through this loader.
const bool CLIP_LOADER_REGISTERED = [] {
    Assets::RegisterLoader<AudioClip>(&LoadClipAsset);
    return true;
}();

} // namespace

REGISTER_CONTENT_FOLDER("audio", AudioClip);

} // namespace Engine
