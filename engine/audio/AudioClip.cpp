#include "engine/audio/AudioClip.h"

#include "engine/audio/Synth.h"
#include "engine/base/Log.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace Engine {

AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<float> samples)
    : name_(std::move(name)), frequency_(frequency > 0 ? frequency : 48000), channels_(channels == 2 ? 2 : 1),
      data_(std::move(samples))
{
    // A stray half frame would make every frame index off by one.
    data_.resize(data_.size() - data_.size() % static_cast<size_t>(channels_));
}

AudioClipResult LoadWav(const std::string& path, std::string name)
{
    AudioClipResult result;
    if (name.empty()) name = std::filesystem::path(path).stem().string();

    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) {
        result.error = path + ": cannot read WAV: " + SDL_GetError();
        return result;
    }
    if (spec.channels != 1 && spec.channels != 2) {
        SDL_FreeWAV(buffer);
        result.error = path + ": " + std::to_string(spec.channels) + " channels, expected 1 or 2";
        return result;
    }

    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, spec.channels, spec.freq) <
        0) {
        SDL_FreeWAV(buffer);
        result.error = path + ": unsupported sample format: " + SDL_GetError();
        return result;
    }
    std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
    SDL_memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        result.error = path + ": cannot convert samples: " + SDL_GetError();
        return result;
    }
    int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
    std::vector<float> samples(static_cast<size_t>(bytes) / sizeof(float));
    SDL_memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    result.clip = std::make_unique<AudioClip>(std::move(name), spec.freq, spec.channels, std::move(samples));
    return result;
}

namespace {

struct Library
{
    std::string folder;
    std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips;
    std::map<std::string, std::string, std::less<>> failures;
};

Library& TheLibrary()
{
    static Library library = [] {
        Library l;
        const char* root = std::getenv("SUDSFIRE_CONTENT_DIR");
        l.folder = root && *root ? std::string(root) + "/audio" : std::string("content/audio");
        return l;
    }();
    return library;
}

AudioClipResult MakeClip(const std::string& folder, const std::string& name)
{
    namespace fs = std::filesystem;
    fs::path wav = fs::path(folder) / (name + ".wav");
    fs::path recipe = fs::path(folder) / (name + ".json");
    std::error_code ec;
    if (fs::exists(wav, ec)) return LoadWav(wav.string(), name);
    if (fs::exists(recipe, ec)) return Synth::LoadRecipe(recipe.string(), name);
    AudioClipResult result;
    result.error = "no audio clip '" + name + "' (looked for " + wav.string() + " and " + recipe.string() + ")";
    return result;
}

} // namespace

void AudioClipLibrary::SetFolder(std::string folder)
{
    Library& library = TheLibrary();
    if (folder != library.folder) library.failures.clear();
    library.folder = std::move(folder);
}

const std::string& AudioClipLibrary::folder()
{
    return TheLibrary().folder;
}

const AudioClip* AudioClipLibrary::Load(std::string_view name, std::string& error)
{
    Library& library = TheLibrary();
    if (auto it = library.clips.find(name); it != library.clips.end()) return it->second.get();
    if (auto it = library.failures.find(name); it != library.failures.end()) {
        error = it->second;
        return nullptr;
    }
    AudioClipResult made = MakeClip(library.folder, std::string(name));
    if (!made) {
        error = made.error;
        library.failures.emplace(std::string(name), made.error);
        return nullptr;
    }
    return library.clips.emplace(std::string(name), std::move(made.clip)).first->second.get();
}

const AudioClip* AudioClipLibrary::Get(std::string_view name, std::string* error)
{
    Library& library = TheLibrary();
    bool knownFailure = library.failures.find(name) != library.failures.end();
    std::string reason;
    const AudioClip* clip = Load(name, reason);
    if (!clip && !knownFailure) Log::Error("[Audio]: " + reason);
    if (error) *error = reason;
    return clip;
}

const AudioClip* AudioClipLibrary::Add(std::unique_ptr<AudioClip> clip)
{
    if (!clip) return nullptr;
    Library& library = TheLibrary();
    if (auto it = library.clips.find(clip->name()); it != library.clips.end()) return it->second.get();
    std::string name = clip->name();
    return library.clips.emplace(std::move(name), std::move(clip)).first->second.get();
}

} // namespace Engine
