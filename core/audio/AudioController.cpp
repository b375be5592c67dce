/*
 * Plays sounds and music through a pool of audio sources on one target object, and keeps the
 * volume and vibration settings. Init has to run first: it takes the clips, fills the pool and
 * publishes the controller that the static calls look up. A play request takes an idle source or
 * adds one, resets it to the defaults, starts it and records it in a list that SetVolume later
 * walks. The class-wide state outlives a controller, so ResetClassState clears it.
 */
#include "core/audio/AudioController.h"

#include "core/ResetOrder.h"
#include "core/audio/PrefsSettings.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Application.h"

#include <algorithm>
#include <cmath>

namespace Lumora {

using Engine::AudioClip;
using Engine::AudioSource;
using Engine::Ref;

Ref<AudioController> AudioController::instance_;
bool AudioController::vibrationState = true;
float AudioController::volume = 1.0f;
std::vector<const AudioClip*> AudioController::musicAudioClips;
Lumora::Sounds AudioController::sounds;
Lumora::Music AudioController::music;
Lumora::Vibrations AudioController::vibrations;
Ref<Engine::AudioListener> AudioController::listener;
Engine::Event<float> AudioController::OnVolumeChanged;
Engine::Event<bool> AudioController::OnVibrationChanged;

namespace {

// Used while the preference settings registry is not initialised, so that a wrong start-up order
// does not silence the game.
constexpr float DEFAULT_VOLUME = 1.0f;
constexpr bool DEFAULT_VIBRATION = true;

// The missing-settings warning is given once per run.
bool warnedAboutSettings = false;

// Guards the four helpers below: until the registry is published, reads give the defaults and
// writes are skipped.
bool SettingsReady()
{
    if (PrefsSettings::Instance()) return true;
    if (!warnedAboutSettings) {
        warnedAboutSettings = true;
        Engine::Log::Warning(
            "[AudioController]: the preference settings are not initialised; using volume 1 and "
            "vibration on. Put the preference settings module before the audio module.");
    }
    return false;
}

// The two settings this controller owns, kept in the preference settings registry.
float StoredVolume()
{
    return SettingsReady() ? PrefsSettings::GetFloat(PrefsSettings::Key::Volume) : DEFAULT_VOLUME;
}
bool StoredVibration()
{
    return SettingsReady() ? PrefsSettings::GetBool(PrefsSettings::Key::Vibration) : DEFAULT_VIBRATION;
}
void StoreVolume(float volume)
{
    if (SettingsReady()) PrefsSettings::SetFloat(PrefsSettings::Key::Volume, volume);
}
void StoreVibration(bool state)
{
    if (SettingsReady()) PrefsSettings::SetBool(PrefsSettings::Key::Vibration, state);
}

// Collects every clip-typed field of a record, in field order.
class ClipCollector final : public Engine::FieldVisitor
{
public:
    std::vector<const AudioClip*> clips;
    void Visit(const char*, void* value, const Engine::FieldType& type, const Engine::FieldMeta&) override
    {
        // Type descriptors are compared by address. The cast below depends on this check, as value
        // may point to a field of another type.
        if (&type != &Engine::FieldTypeOf<const AudioClip*>()) return;
        // A field left empty in content has nothing to play.
        if (const AudioClip* clip = *static_cast<const AudioClip**>(value)) clips.push_back(clip);
    }
};

// The comma expression registers the hook during static initialisation and then yields true; the
// constant exists only to run that call.
const bool RESET_REGISTERED = (Engine::Application::AddResetHook("AudioController", RESET_ORDER_AUDIO,
                                                                 [] { AudioController::ResetClassState(); }),
                               true);

// A pooled source is played many times, so the search keeps its list from growing with every play.
void AddOnce(std::vector<Ref<AudioSource>>& list, AudioSource* source)
{
    if (std::find(list.begin(), list.end(), source) == list.end()) list.emplace_back(source);
}

void DropDead(std::vector<Ref<AudioSource>>& list)
{
    std::erase_if(list, [](const Ref<AudioSource>& s) { return !s; });
}

} // namespace

// Clearing instance_ lets a later Init pass its already-exists check. Only class-wide state is
// touched; the pool and its lists stay with the controller object.
void AudioController::ResetClassState()
{
    instance_.Reset();
    vibrationState = DEFAULT_VIBRATION;
    volume = DEFAULT_VOLUME;
    musicAudioClips.clear();
    sounds = {};
    music = {};
    vibrations = {};
    listener.Reset();
    OnVolumeChanged.Clear();
    OnVibrationChanged.Clear();
    warnedAboutSettings = false;
}

void AudioController::Init(const AudioSettings* settings, Engine::GameObject* targetGameObject)
{
    if (instance_) {
        Engine::Log::Info("[Audio Controller]: Module already exists!");
        return;
    }
    if (!settings) {
        Engine::Log::Error(
            "[AudioController]: Audio Settings is NULL! Please assign audio settings scriptable on "
            "Audio Controller script.");
        return;
    }

    instance_.Reset(this);
    sounds = settings->sounds;
    music = settings->music;
    vibrations = settings->vibrations;
    // Fields is not const, so the collector walks the copy in music, not the const settings. With
    // gameMusic set the list gets one clip, otherwise none.
    ClipCollector collector;
    music.Fields(collector);
    musicAudioClips = std::move(collector.clips);

    // The target must be set before the loop, since AddAudioSource creates nothing without one.
    target_.Reset(targetGameObject ? targetGameObject : gameObject());
    for (int i = 0; i < AUDIO_SOURCES_AMOUNT; i++)
        AddAudioSource();

    // The sources made above do not depend on these two fields: SetSourceDefaultSettings reads the
    // stored volume itself.
    vibrationState = StoredVibration();
    volume = StoredVolume();
}

AudioSource* AudioController::AddAudioSource()
{
    Engine::GameObject* target = target_.Get();
    if (!target) return nullptr;
    AudioSource* source = target->AddComponent<AudioSource>();
    SetSourceDefaultSettings(*source, AudioType::Sound);
    audioSources_.emplace_back(source);
    return source;
}

// Takes the first idle source in creation order and grows the pool only when none is idle: with
// four sources playing, a fifth request adds a fifth source.
AudioSource* AudioController::GetFreeSource()
{
    // Sources destroyed with their object (by hand) leave the pool.
    DropDead(audioSources_);
    for (const Ref<AudioSource>& source : audioSources_) {
        if (!source->isPlaying()) return source.Get();
    }
    return AddAudioSource();
}

// Wipes what an earlier play left on a reused source. A pooled source that has never played is in
// no list that SetVolume walks, so it picks up the volume setting here.
void AudioController::SetSourceDefaultSettings(AudioSource& source, AudioType type)
{
    source.SetVolume(StoredVolume());
    // One-shots never loop, even on a source that played music before.
    source.SetLoop(type == AudioType::Music);
    source.SetClip(nullptr);
    source.SetPitch(1.0f);
    source.SetSpatialBlend(0.0f);
    source.SetMute(false);
    source.playOnAwake = false;
}

void AudioController::Play(const AudioClip* clip, float volumePercentage, float pitch, AudioType type)
{
    if (!clip) {
        Engine::Log::Error("[AudioController]: Audio clip is null");
        return;
    }
    AudioController* controller = instance_.Get();
    if (!controller) {
        Engine::Log::Error(
            "[AudioController]: not initialised; add the audio controller module to the start-up "
            "modules before playing '" +
            clip->name() + "'");
        return;
    }
    AudioSource* source = controller->GetFreeSource();
    if (!source) {
        Engine::Log::Error("[AudioController]: the audio target object is gone; cannot play '" +
                           clip->name() + "'");
        return;
    }
    // The defaults must come first: they clear the clip and put the plain volume setting on the
    // source, which is then scaled. A setting of 0.5 with volumePercentage 0.4 plays at 0.2.
    SetSourceDefaultSettings(*source, type);
    source->SetClip(clip);
    source->SetVolume(source->volume() * volumePercentage);
    source->SetPitch(pitch);
    source->Play();
    AddOnce(type == AudioType::Music ? controller->activeMusic_ : controller->activeSounds_, source);
}

void AudioController::PlaySound(const AudioClip* clip, float volumePercentage, float pitch)
{
    Play(clip, volumePercentage, pitch, AudioType::Sound);
}

void AudioController::PlayMusic(const AudioClip* clip, float volumePercentage)
{
    Play(clip, volumePercentage, 1.0f, AudioType::Music);
}

void AudioController::PlayRandomMusic()
{
    if (musicAudioClips.empty()) return;
    PlayMusic(musicAudioClips[Engine::Random::Range(0, static_cast<int>(musicAudioClips.size()))], 1.0f);
}

void AudioController::SetVolume(float value)
{
    // Comparisons with NaN are false, so clamp would let it through; non-finite values are dropped
    // here, with nothing stored and no event. Finite ones are limited: 1.7 becomes 1 and -0.2
    // becomes 0.
    if (!std::isfinite(value)) return;
    value = std::clamp(value, 0.0f, 1.0f);
    StoreVolume(value);
    volume = value;
    if (AudioController* controller = instance_.Get()) {
        for (auto* list :
             {&controller->activeSounds_, &controller->activeMusic_, &controller->customSources_}) {
            DropDead(*list);
            for (const Ref<AudioSource>& source : *list)
                source->SetVolume(value);
        }
    }
    // Raised last, so a handler that calls GetVolume or looks at the sources finds the new value.
    OnVolumeChanged.Invoke(value);
}

float AudioController::GetVolume()
{
    return volume;
}

void AudioController::SetVibrationState(bool state)
{
    vibrationState = state;
    StoreVibration(state);
    OnVibrationChanged.Invoke(state);
}

bool AudioController::IsVibrationEnabled()
{
    return vibrationState;
}

void AudioController::CreateAudioListener()
{
    // The Ref tests false once the listener is destroyed, and the next call then makes a new one.
    if (listener) return;
    Engine::GameObject* object = Engine::GameObject::Create(AUDIO_LISTENER_NAME);
    object->transform()->SetPosition(Engine::Vector3::zero());
    Engine::Object::DontDestroyOnLoad(object);
    listener.Reset(object->AddComponent<Engine::AudioListener>());
}

// The source stays out of the pool, so Play never picks it, even while it is idle. SetVolume
// reaches it through customSources_.
AudioSource* AudioController::GetCustomSource(AudioType type)
{
    AudioController* controller = instance_.Get();
    Engine::GameObject* target = controller ? controller->target_.Get() : nullptr;
    if (!target) return nullptr;
    AudioSource* source = target->AddComponent<AudioSource>();
    SetSourceDefaultSettings(*source, type);
    controller->customSources_.emplace_back(source);
    return source;
}

// Only sources from GetCustomSource that are not yet released are in the list, so a pooled source,
// an unknown one or a second release is ignored.
void AudioController::ReleaseCustomSource(AudioSource* source)
{
    AudioController* controller = instance_.Get();
    if (!controller || !source) return;
    auto& list = controller->customSources_;
    auto it = std::find(list.begin(), list.end(), source);
    if (it == list.end()) return;
    list.erase(it);
    Engine::Object::Destroy(source);
}

} // namespace Lumora
