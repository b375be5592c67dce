#pragma once

#include "core/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Event.h"
#include "engine/scene/GameObject.h"

#include <vector>

namespace Lumora {

/// Sound effects, music and the volume and vibration settings, for every game component. All operations
/// are class-wide and run on the main thread. One controller exists per process: its start-up module adds
/// it to the start-up object (which survives scene loads) and calls `Init`.
///
/// Sources come from a pool on the target object: `AUDIO_SOURCES_AMOUNT` at start, one more whenever every
/// source is busy; the pool never shrinks. Before every play a source gets the default settings: the
/// volume setting, no clip, pitch 1, fully 2D, not muted, not playing on enable, looping for music and
/// not looping for sounds.
class AudioController : public Engine::Behaviour
{
public:
    static constexpr int AUDIO_SOURCES_AMOUNT = 4;
    static constexpr const char* AUDIO_LISTENER_NAME = "[AUDIO LISTENER]";

    /// Publishes this controller, takes the clips and vibration lengths from settings, creates the first
    /// sources on targetGameObject (this object when null) and reads the volume and vibration settings.
    /// A second controller (or a second call) only logs; missing settings log an error.
    void Init(const AudioSettings* settings, Engine::GameObject* targetGameObject);

    /// Plays a one-shot effect at the volume setting x volumePercentage. A null clip logs an error.
    static void PlaySound(const Engine::AudioClip* clip, float volumePercentage = 1.0f, float pitch = 1.0f);
    /// Starts looping music at the volume setting x volumePercentage. A null clip logs an error.
    static void PlayMusic(const Engine::AudioClip* clip, float volumePercentage = 1.0f);
    /// Starts a random clip of the music list; nothing when the list is empty.
    static void PlayRandomMusic();

    /// Stores the volume setting (0..1), applies it to every source that has played, raises OnVolumeChanged.
    static void SetVolume(float volume);
    static float GetVolume();
    /// Stores the vibration setting and raises OnVibrationChanged.
    static void SetVibrationState(bool state);
    static bool IsVibrationEnabled();

    static const Lumora::Sounds& Sounds() { return sounds; }
    static const Lumora::Music& Music() { return music; }
    static const Lumora::Vibrations& Vibrations() { return vibrations; }
    /// Every clip of the Music record, in field order.
    static const std::vector<const Engine::AudioClip*>& MusicAudioClips() { return musicAudioClips; }

    /// Creates the scene object "[AUDIO LISTENER]" at the origin, kept across scene loads, with the
    /// listener; nothing when it exists already.
    static void CreateAudioListener();
    static Engine::AudioListener* audioListener() { return listener.Get(); }

    /// A source of its own for callers that control it themselves (streams, fades), prepared with the
    /// default settings of type; it follows volume changes. Null before Init.
    static Engine::AudioSource* GetCustomSource(AudioType type);
    /// Gives a custom source back (it is destroyed).
    static void ReleaseCustomSource(Engine::AudioSource* source);

    /// The published controller, or null before Init.
    static AudioController* instance() { return instance_.Get(); }
    Engine::GameObject* targetGameObject() const { return target_.Get(); }
    /// The pool, in creation order.
    const std::vector<Engine::Ref<Engine::AudioSource>>& audioSources() const { return audioSources_; }
    /// Sources that have played a sound / music (each once).
    const std::vector<Engine::Ref<Engine::AudioSource>>& activeSounds() const { return activeSounds_; }
    const std::vector<Engine::Ref<Engine::AudioSource>>& activeMusic() const { return activeMusic_; }
    const std::vector<Engine::Ref<Engine::AudioSource>>& customSources() const { return customSources_; }

    /// Raised with the new volume after SetVolume.
    static Engine::Event<float> OnVolumeChanged;
    /// Raised with the new state after SetVibrationState.
    static Engine::Event<bool> OnVibrationChanged;

    /// Forgets the published controller, the settings and clips it took, the listener and the event
    /// listeners, and goes back to volume 1 and vibration on, as at process start (Engine::Application::Reset
    /// calls it).
    static void ResetClassState();

private:
    static void SetSourceDefaultSettings(Engine::AudioSource& source, AudioType type);
    static void Play(const Engine::AudioClip* clip, float volumePercentage, float pitch, AudioType type);
    Engine::AudioSource* GetFreeSource();
    Engine::AudioSource* AddAudioSource();

    static Engine::Ref<AudioController> instance_;
    static bool vibrationState;
    static float volume;
    static std::vector<const Engine::AudioClip*> musicAudioClips;
    static Lumora::Sounds sounds;
    static Lumora::Music music;
    static Lumora::Vibrations vibrations;
    static Engine::Ref<Engine::AudioListener> listener;

    Engine::Ref<Engine::GameObject> target_;
    std::vector<Engine::Ref<Engine::AudioSource>> audioSources_;
    std::vector<Engine::Ref<Engine::AudioSource>> activeSounds_;
    std::vector<Engine::Ref<Engine::AudioSource>> activeMusic_;
    std::vector<Engine::Ref<Engine::AudioSource>> customSources_;
};

} // namespace Lumora
