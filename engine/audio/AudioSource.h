#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/scene/Component.h"

namespace Engine {

/// Plays one clip at a time through the mixer. Sound is 2D: the object's position does not change what is
/// heard, and `spatialBlend` is kept for content but mixed as fully 2D.
///
/// A disabled source (or one on an inactive object) does not play; disabling a playing source stops it.
/// With `playOnAwake`, the source starts its clip whenever it becomes enabled.
class AudioSource : public Behaviour
{
public:
    AudioSource();
    ~AudioSource() override;

    /// The clip to play; changing it stops the source. Clips must outlive the source (library clips do).
    const AudioClip* clip() const { return clip_; }
    void SetClip(const AudioClip* clip);
    /// 0..1; changes reach a playing source at once.
    float volume() const { return volume_; }
    void SetVolume(float volume);
    /// Playback speed and pitch, -3..3 (1 = as recorded; negative plays backwards).
    float pitch() const { return pitch_; }
    /// Content plays sounds forwards: an authored pitch is MIN_CONTENT_PITCH..3 (a pitch of 0 never ends).
    static constexpr float MIN_CONTENT_PITCH = 0.01f;
    void SetPitch(float pitch);
    /// Starts again from the beginning at the end of the clip.
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    /// Silent, but playback goes on.
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    /// 0 = 2D .. 1 = 3D. Stored only: every source is mixed as 2D.
    float spatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float blend);
    /// Start the clip when the source becomes enabled.
    bool playOnAwake = true;

    /// Starts the clip from its beginning. Logs a warning and does nothing while the source is disabled.
    void Play();
    void Stop();
    /// Holds playback where it is; `UnPause` continues.
    void Pause();
    void UnPause();
    /// True from `Play` until the clip has ended (never ends while looping), `Stop` or `Pause`.
    bool isPlaying() const;
    /// Playback position in seconds of the clip.
    float time() const;
    void SetTime(float seconds);

    void Fields(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void PushSettings();

    VoiceId voice_;
    const AudioClip* clip_ = nullptr;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    float spatialBlend_ = 0.0f;
};

/// The ear of the scene. Sound is 2D, so where the listener stands does not matter; the class-wide
/// volume and pause act on everything the mixer plays.
class AudioListener : public Behaviour
{
public:
    /// Master volume of all sound, 0..1.
    static float volume();
    static void SetVolume(float volume);
    /// While true every source holds its place and nothing is heard.
    static bool pause();
    static void SetPause(bool pause);
};

} // namespace Engine
