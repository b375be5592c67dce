/*
 * Forwards each source's settings and playback commands to one voice of the process-wide mixer,
 * created with the source and destroyed with it. The source keeps its own copy of the clip,
 * volume, pitch, loop and mute values: the setters write both sides, while field loading changes
 * only the copy. Awake and Play push the copy to the voice to bring the two together again.
 * Playing state and position are not copied but read from the mixer. The listener's volume and
 * pause are mixer-wide values, shared by every listener.
 */
#include "engine/audio/AudioSource.h"

#include "engine/base/Log.h"
#include "engine/content/FieldVisitor.h"
#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Engine {

REGISTER_COMPONENT(AudioSource);
REGISTER_COMPONENT(AudioListener);

AudioSource::AudioSource() : voice_(AudioMixer::Instance().CreateVoice()) {}

AudioSource::~AudioSource()
{
    AudioMixer::Instance().DestroyVoice(voice_);
}

void AudioSource::PushSettings()
{
    AudioMixer& mixer = AudioMixer::Instance();
    // Setting the clip stops the voice, so calling this from a volume or pitch change would cut a
    // playing sound off. Play can use it because it starts the voice again straight afterwards.
    mixer.SetClip(voice_, clip_);
    mixer.SetVolume(voice_, volume_);
    mixer.SetPitch(voice_, pitch_);
    mixer.SetLoop(voice_, loop_);
    mixer.SetMute(voice_, mute_);
}

void AudioSource::SetClip(const AudioClip* clip)
{
    clip_ = clip;
    AudioMixer::Instance().SetClip(voice_, clip);
}

void AudioSource::SetVolume(float volume)
{
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    AudioMixer::Instance().SetVolume(voice_, volume_);
}

void AudioSource::SetPitch(float pitch)
{
    // A NaN or infinite pitch falls back to normal speed, because a pitch of 0 would keep the
    // voice from ever reaching its end. A pitch of 5 becomes 3, and -5 becomes -3.
    pitch_ = std::isfinite(pitch) ? std::clamp(pitch, -AudioMixer::MAX_PITCH, AudioMixer::MAX_PITCH) : 1.0f;
    AudioMixer::Instance().SetPitch(voice_, pitch_);
}

void AudioSource::SetLoop(bool loop)
{
    loop_ = loop;
    AudioMixer::Instance().SetLoop(voice_, loop);
}

void AudioSource::SetMute(bool mute)
{
    mute_ = mute;
    AudioMixer::Instance().SetMute(voice_, mute);
}

void AudioSource::SetSpatialBlend(float blend)
{
    spatialBlend_ = std::isfinite(blend) ? std::clamp(blend, 0.0f, 1.0f) : 0.0f;
}

void AudioSource::Play()
{
    if (!isActiveAndEnabled()) {
        Log::Warning("[Audio]: cannot play a disabled audio source" +
                     (gameObject() ? " on '" + gameObject()->name + "'" : std::string()));
        return;
    }
    // Content may have changed the fields directly (loading, Instantiate).
    PushSettings();
    AudioMixer::Instance().Play(voice_);
}

void AudioSource::Stop()
{
    AudioMixer::Instance().Stop(voice_);
}

void AudioSource::Pause()
{
    AudioMixer::Instance().Pause(voice_);
}

void AudioSource::UnPause()
{
    AudioMixer::Instance().UnPause(voice_);
}

bool AudioSource::isPlaying() const
{
    return AudioMixer::Instance().IsPlaying(voice_);
}

float AudioSource::time() const
{
    return AudioMixer::Instance().GetTime(voice_);
}

void AudioSource::SetTime(float seconds)
{
    AudioMixer::Instance().SetTime(voice_, seconds);
}

void AudioSource::Fields(FieldVisitor& v)
{
    v("clip", clip_);
    v("volume", volume_, FieldMeta::Range(0, 1));
    // Narrower than SetPitch: the declared range leaves out zero and negative pitch, which code
    // can still set.
    v("pitch", pitch_, FieldMeta::Range(MIN_CONTENT_PITCH, AudioMixer::MAX_PITCH));
    v("loop", loop_);
    v("mute", mute_);
    v("spatialBlend", spatialBlend_, FieldMeta::Range(0, 1));
    v("playOnAwake", playOnAwake);
}

void AudioSource::Awake()
{
    // Fields read from content bypass the setters; clamp them the same way.
    SetVolume(volume_);
    SetPitch(pitch_);
    SetSpatialBlend(spatialBlend_);
    PushSettings();
}

void AudioSource::OnEnable()
{
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable()
{
    Stop();
}

float AudioListener::volume()
{
    return AudioMixer::Instance().masterVolume;
}

void AudioListener::SetVolume(float volume)
{
    AudioMixer::Instance().masterVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

bool AudioListener::pause()
{
    return AudioMixer::Instance().paused;
}

void AudioListener::SetPause(bool pause)
{
    AudioMixer::Instance().paused = pause;
}

} // namespace Engine
