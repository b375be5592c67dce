#pragma once

#include <cstdint>
#include <vector>

namespace Engine {

class AudioClip;

/// A handle to one voice of the mixer; stale handles (after `DestroyVoice`) are ignored safely.
struct VoiceId
{
    uint32_t index = 0;
    uint32_t generation = 0; // 0: no voice

    explicit operator bool() const { return generation != 0; }
};

/// The engine's software mixer: owns every voice, mixes them to 48 kHz stereo float and hands the
/// result to the output device.
///
/// Everything runs on the main thread. At the end of each frame the mixer is advanced by the real time of
/// the frame and mixes exactly that much audio, so playback time follows the frame time on
/// every device. The process-wide mixer stops its sound card while the application has no focus. With the SDL
/// device the mixed audio is queued to the sound card; with the null device (headless, or when no sound card
/// opens) or a stopped card nothing is mixed: the voices only move on, exactly as mixing would move them, so
/// sources still start, advance and end on time. The sound card's queue is
/// kept short (DEVICE_MAX_AHEAD_SECONDS) so that what starts in a frame is heard within a few hundredths of
/// a second.
class AudioMixer
{
public:
    static constexpr int SAMPLE_RATE = 48000; // output frames per second
    static constexpr int CHANNELS = 2;        // interleaved left, right
    static constexpr float MAX_PITCH = 3.0f;  // pitch is clamped to -MAX_PITCH..MAX_PITCH
    /// Frames of the sound card's own buffer (10.7 ms): small, so that a sound is heard with the tap.
    static constexpr int DEVICE_BUFFER_FRAMES = 512;
    /// The most mixed audio (seconds) left waiting in the sound card's queue when a frame's audio is added
    /// behind it: four of the card's buffers (42.7 ms). More (after a stall or a burst of frames) is dropped,
    /// so a sound started in a frame waits at most this long, plus the card's own buffer, to be heard.
    static constexpr double DEVICE_MAX_AHEAD_SECONDS = 4.0 * DEVICE_BUFFER_FRAMES / SAMPLE_RATE;

    enum class Device
    {
        Null,
        Sdl
    };

    /// The process-wide mixer (null device until `OpenDevice` succeeds). It advances itself at the end of
    /// every frame of the frame loop by that frame's real (unscaled) time.
    static AudioMixer& Instance();

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    /// Opens the default SDL audio output; returns false (and keeps the null device) when none opens.
    bool OpenDevice();
    /// Closes the sound card, if open, and continues on the null device.
    void CloseDevice();
    Device device() const { return device_; }
    /// Seconds of mixed audio waiting in the sound card's queue (0 on the null device).
    double queuedSeconds() const;
    /// Stops the sound card (the application lost focus): what is queued is dropped and nothing more is
    /// queued, while voices go on advancing as on the null device. Nothing on the null device.
    void PauseDevice();
    /// Starts the sound card again after `PauseDevice`.
    void ResumeDevice();
    /// Whether the sound card is open and stopped.
    bool devicePaused() const;

    /// Advances playback by seconds of real time: mixes that much audio and hands it to the device (without
    /// one, moves the voices on as far).
    void Advance(double seconds);
    /// Advances every playing voice by frames without mixing them, to the same positions `Mix` would reach.
    void Skip(int frames);
    /// Mixes frames into out (interleaved stereo, overwritten) and advances every playing voice.
    /// `Advance` uses it; tests and benchmarks call it directly to look at the output.
    void Mix(float* out, int frames);

    /// Master gain applied to everything (the listener's volume), 0..1.
    float masterVolume = 1.0f;
    /// While true, voices hold their position and the output is silent.
    bool paused = false;
    /// Mixes the audio `Advance` has no device to hand to, and drops it (a benchmark's baseline).
    bool mixUnheard = false;

    // --- voices (used by AudioSource) ---
    VoiceId CreateVoice();
    void DestroyVoice(VoiceId id);
    /// Number of live voices.
    int voiceCount() const { return liveVoices_; }

    void SetClip(VoiceId id, const AudioClip* clip); // stops the voice
    const AudioClip* GetClip(VoiceId id) const;
    void SetVolume(VoiceId id, float volume); // 0..1
    float GetVolume(VoiceId id) const;
    void SetPitch(VoiceId id, float pitch); // playback speed; negative plays backwards
    float GetPitch(VoiceId id) const;
    void SetLoop(VoiceId id, bool loop);
    bool GetLoop(VoiceId id) const;
    void SetMute(VoiceId id, bool mute); // silent but still advancing
    bool GetMute(VoiceId id) const;
    /// Starts the clip from its start (its end when the pitch is negative); nothing without a clip.
    void Play(VoiceId id);
    void Stop(VoiceId id);
    /// Holds the voice where it is; `UnPause` continues.
    void Pause(VoiceId id);
    void UnPause(VoiceId id);
    bool IsPlaying(VoiceId id) const;
    /// Playback position in seconds of the clip.
    float GetTime(VoiceId id) const;
    void SetTime(VoiceId id, float seconds);

    /// Total frames mixed or skipped since the mixer was made (playback clock).
    int64_t framesMixed() const { return framesMixed_; }
    /// Frames actually mixed into a buffer since the mixer was made.
    int64_t framesRendered() const { return framesRendered_; }

private:
    struct Voice
    {
        uint32_t generation = 0;
        bool live = false;
        const AudioClip* clip = nullptr;
        float volume = 1.0f;
        float appliedGain = 1.0f; // gain reached at the end of the last mix, ramped towards the target
        float pitch = 1.0f;
        bool loop = false;
        bool mute = false;
        bool playing = false;
        bool held = false;
        double position = 0; // in clip frames
    };

    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    /// Mixes the voice into out and moves it on; WRITE false only moves it on (out unused).
    template <bool WRITE> void MixVoice(Voice& voice, float* out, int frames, float gain);

    std::vector<Voice> voices_;
    std::vector<uint32_t> freeVoices_;
    int liveVoices_ = 0;
    Device device_ = Device::Null;
    uint32_t sdlDevice_ = 0;
    bool sdlAudioInitialised_ = false;
    bool devicePaused_ = false;
    double clock_ = 0;        // seconds advanced in total
    int64_t framesMixed_ = 0; // frames mixed or skipped in total
    int64_t framesRendered_ = 0;
    std::vector<float> scratch_;
};

} // namespace Engine
