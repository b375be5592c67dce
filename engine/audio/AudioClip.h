#pragma once

#include "engine/content/ContentError.h"
#include "engine/content/LazyContent.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// A decoded sound: float samples in -1..1, interleaved by channel, at the clip's own sample rate.
/// Clips are immutable once made. A clip must outlive every source that plays it.
///
/// A synthesised clip may be made with its samples left to render on first use: its length is known at
/// once, and the samples are rendered the first time `data` is asked for (the mix after its first Play)
/// or by the frames' warm-up (LazyContent), whichever comes first.
class AudioClip : private LazyContent::Maker
{
public:
    /// samples: interleaved frames (channels values per frame); channels is 1 or 2.
    AudioClip(std::string name, int frequency, int channels, std::vector<float> samples);
    /// A clip of `frames` frames whose samples `render` makes when first needed; it returns frames x
    /// channels interleaved values.
    AudioClip(std::string name, int frequency, int channels, int frames,
              std::function<std::vector<float>()> render);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    /// Sample rate in frames per second.
    int frequency() const { return frequency_; }
    /// 1 (mono) or 2 (stereo, left first).
    int channels() const { return channels_; }
    /// Length in frames (one value per channel each).
    int samples() const { return frames_; }
    /// Length in seconds.
    float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }
    /// The interleaved sample values, rendered now if they were left for later.
    const std::vector<float>& data() const;
    /// Whether the samples exist yet.
    bool rendered() const { return !render_; }

private:
    bool MakeNext() override;

    std::string name_;
    int frequency_;
    int channels_;
    int frames_ = 0;
    mutable std::vector<float> data_;
    mutable std::function<std::vector<float>()> render_;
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
