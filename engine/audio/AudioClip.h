#pragma once

#include "engine/content/ContentError.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// A decoded sound: float samples in -1..1, interleaved by channel, at the clip's own sample rate.
/// Clips are immutable once made. A clip must outlive every source that plays it.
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

/// Clips are content assets: `Assets::Get<AudioClip>("audio/shoot")` (and clip fields in content, which
/// name clips the same way) loads "content/audio/shoot.wav" or, failing that, renders the synth recipe
/// "content/audio/shoot.json". A clip lives until `Assets::UnloadAll`, which must not run while a source
/// still plays it.
Result<std::unique_ptr<AudioClip>> LoadClipAsset(const std::string& name);

} // namespace Engine
