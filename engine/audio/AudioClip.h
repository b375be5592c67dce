#pragma once

#include "engine/content/FieldVisitor.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// A decoded sound: float samples in -1..1, interleaved by channel, at the clip's own sample rate.
/// Clips are immutable once made. A clip must outlive every source that plays it; clips from
/// `AudioClipLibrary` live for the whole process.
class AudioClip
{
public:
    /// samples: interleaved frames (channels values per frame); channels is 1 or 2.
    AudioClip(std::string name, int frequency, int channels, std::vector<float> samples);

    const std::string& name() const { return name_; }
    /// Sample rate in frames per second.
    int frequency() const { return frequency_; }
    /// 1 (mono) or 2 (stereo, left first).
    int channels() const { return channels_; }
    /// Length in frames (one value per channel each).
    int samples() const { return static_cast<int>(data_.size()) / channels_; }
    /// Length in seconds.
    float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }
    /// The interleaved sample values.
    const std::vector<float>& data() const { return data_; }

private:
    std::string name_;
    int frequency_;
    int channels_;
    std::vector<float> data_;
};

/// A clip, or the reason it could not be made.
struct AudioClipResult
{
    std::unique_ptr<AudioClip> clip;
    std::string error; // empty when clip is set

    explicit operator bool() const { return clip != nullptr; }
};

/// Reads a PCM WAV file through SDL's loader (16-bit PCM, also 8/32-bit and float), mono or stereo.
/// name: the clip's name; empty takes the file name without its extension.
AudioClipResult LoadWav(const std::string& path, std::string name = {});

/// The process-wide clip assets, by name. A name resolves to `<folder>/<name>.wav` or, failing that,
/// to the synth recipe `<folder>/<name>.json`; each clip is made once and kept until the process ends.
class AudioClipLibrary
{
public:
    /// The folder that clip names resolve in (default: "content/audio" under the working directory,
    /// or the SUDSFIRE_CONTENT_DIR environment variable's "audio" folder when set).
    static void SetFolder(std::string folder);
    static const std::string& folder();

    /// The clip with this name, made on first use; null with the reason in error when it cannot be made
    /// (the reason is also logged, once per name).
    static const AudioClip* Get(std::string_view name, std::string* error = nullptr);
    /// As Get, without logging: for callers that report the failure themselves (content loading).
    static const AudioClip* Load(std::string_view name, std::string& error);
    /// Adds a clip made elsewhere (tests, generated sounds); replaces nothing: returns the clip already
    /// registered under that name when there is one.
    static const AudioClip* Add(std::unique_ptr<AudioClip> clip);
};

/// Clip fields in content name a clip of the library: "shoot" (or null for none).
template <>
struct FieldTraits<const AudioClip*>
{
    static std::string Name() { return "audio clip"; }
    static void Read(const nlohmann::json& j, const AudioClip*& clip, ReadContext& ctx)
    {
        if (j.is_null()) {
            clip = nullptr;
            return;
        }
        if (!j.is_string()) Internal::FailType(ctx, "an audio clip name", j);
        std::string error;
        clip = AudioClipLibrary::Load(j.get<std::string>(), error);
        if (!clip) ctx.Fail(error);
    }
    static nlohmann::json Write(const AudioClip* clip, WriteContext&)
    {
        return clip ? nlohmann::json(clip->name()) : nlohmann::json(nullptr);
    }
};

} // namespace Engine
