#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"
#include "engine/scene/Application.h"
#include "engine/scene/Time.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr int CHUNK_FRAMES = 1024;
constexpr Uint32 BYTES_PER_FRAME = sizeof(float) * AudioMixer::CHANNELS;
// What waits in the sound card's queue is what a new sound waits behind. After an underrun (or at the start)
// a cushion of silence goes ahead, two of the card's buffers, enough to ride out a late frame; a stall, a
// burst of frames or two clocks drifting apart can pile up more, and then the queue starts over from the
// cushion.
constexpr Uint32 DEVICE_CUSHION_BYTES = 2 * AudioMixer::DEVICE_BUFFER_FRAMES * BYTES_PER_FRAME;
constexpr Uint32 DEVICE_MAX_AHEAD_BYTES =
    static_cast<Uint32>(AudioMixer::DEVICE_MAX_AHEAD_SECONDS * AudioMixer::SAMPLE_RATE) * BYTES_PER_FRAME;
// The most audio one frame queues (64 ms): a frame at 16 frames a second still plays whole.
constexpr Uint32 DEVICE_MAX_FRAME_BYTES = 3 * CHUNK_FRAMES * BYTES_PER_FRAME;
// Last among the frame-end systems: the frame's sounds have all been started by then.
constexpr int MIXER_SYSTEM_ORDER = 1000;

// Advances the process-wide mixer by the real time of every frame, after everything else in the frame; the
// sound card follows the application's focus.
class MixerClock final : public EngineSystem
{
public:
    void OnFrameEnd() override
    {
        AudioMixer& mixer = AudioMixer::Instance();
        if (Application::isFocused() == mixer.devicePaused()) {
            if (Application::isFocused())
                mixer.ResumeDevice();
            else
                mixer.PauseDevice();
        }
        mixer.Advance(Time::unscaledDeltaTime);
    }
};

} // namespace

AudioMixer& AudioMixer::Instance()
{
    // Never destroyed: sources on objects that outlive main may still release their voices at exit.
    static AudioMixer* mixer = [] {
        static MixerClock clock;
        Application::AddSystem(&clock, MIXER_SYSTEM_ORDER);
        return new AudioMixer();
    }();
    return *mixer;
}

AudioMixer::AudioMixer() : scratch_(static_cast<size_t>(CHUNK_FRAMES) * CHANNELS) {}

AudioMixer::~AudioMixer()
{
    CloseDevice();
}

bool AudioMixer::OpenDevice()
{
    if (device_ == Device::Sdl) return true;
    if (!sdlAudioInitialised_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Info(std::string("[Audio]: no audio output (") + SDL_GetError() + "), playing silently");
            return false;
        }
        sdlAudioInitialised_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = SAMPLE_RATE;
    want.format = AUDIO_F32SYS;
    want.channels = CHANNELS;
    want.samples = DEVICE_BUFFER_FRAMES;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts our format to whatever the card wants.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        Log::Info(std::string("[Audio]: cannot open the audio device (") + SDL_GetError() +
                  "), playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioInitialised_ = false;
        return false;
    }
    sdlDevice_ = id;
    device_ = Device::Sdl;
    devicePaused_ = false;
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void AudioMixer::CloseDevice()
{
    if (device_ != Device::Sdl) return;
    SDL_CloseAudioDevice(sdlDevice_);
    sdlDevice_ = 0;
    device_ = Device::Null;
    devicePaused_ = false;
    if (sdlAudioInitialised_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioInitialised_ = false;
    }
}

double AudioMixer::queuedSeconds() const
{
    if (device_ != Device::Sdl) return 0.0;
    return static_cast<double>(SDL_GetQueuedAudioSize(sdlDevice_)) / (BYTES_PER_FRAME * SAMPLE_RATE);
}

void AudioMixer::PauseDevice()
{
    if (device_ != Device::Sdl || devicePaused_) return;
    SDL_PauseAudioDevice(sdlDevice_, 1);
    // What waits would play stale on return.
    SDL_ClearQueuedAudio(sdlDevice_);
    devicePaused_ = true;
}

void AudioMixer::ResumeDevice()
{
    if (device_ != Device::Sdl || !devicePaused_) return;
    devicePaused_ = false;
    SDL_PauseAudioDevice(sdlDevice_, 0);
}

bool AudioMixer::devicePaused() const
{
    return device_ == Device::Sdl && SDL_GetAudioDeviceStatus(sdlDevice_) == SDL_AUDIO_PAUSED;
}

void AudioMixer::Advance(double seconds)
{
    if (!(seconds > 0)) return;
    clock_ += seconds;
    int64_t due = std::llround(clock_ * SAMPLE_RATE) - framesMixed_;
    const bool queueing = device_ == Device::Sdl && !devicePaused_;
    // More waiting than allowed ahead of this frame's audio is old audio nobody should wait for: it goes.
    if (queueing && SDL_GetQueuedAudioSize(sdlDevice_) > DEVICE_MAX_AHEAD_BYTES)
        SDL_ClearQueuedAudio(sdlDevice_);
    Uint32 queuedThisFrame = 0;
    while (due > 0) {
        int frames = static_cast<int>(std::min<int64_t>(due, CHUNK_FRAMES));
        due -= frames;
        // Audio nobody hears is not mixed: the voices only move on, exactly as far as mixing would move them.
        if (!queueing && !mixUnheard) {
            Skip(frames);
            continue;
        }
        Mix(scratch_.data(), frames);
        if (!queueing) continue;

        const Uint32 bytes = static_cast<Uint32>(frames) * BYTES_PER_FRAME;
        // A frame this long came after a stall: only its newest audio is kept, the rest would be heard late.
        if (queuedThisFrame + bytes > DEVICE_MAX_FRAME_BYTES) {
            SDL_ClearQueuedAudio(sdlDevice_);
            queuedThisFrame = 0;
        }
        if (SDL_GetQueuedAudioSize(sdlDevice_) == 0) {
            std::vector<float> silence(DEVICE_CUSHION_BYTES / sizeof(float), 0.0f);
            SDL_QueueAudio(sdlDevice_, silence.data(), DEVICE_CUSHION_BYTES);
        }
        SDL_QueueAudio(sdlDevice_, scratch_.data(), bytes);
        queuedThisFrame += bytes;
    }
}

void AudioMixer::Mix(float* out, int frames)
{
    if (frames <= 0) return;
    std::fill(out, out + static_cast<size_t>(frames) * CHANNELS, 0.0f);
    framesMixed_ += frames;
    if (paused) return;
    for (Voice& voice : voices_) {
        if (!voice.live || !voice.playing || voice.held || !voice.clip) continue;
        float gain = voice.mute ? 0.0f : voice.volume * std::clamp(masterVolume, 0.0f, 1.0f);
        MixVoice<true>(voice, out, frames, gain);
    }
    framesRendered_ += frames;
    // The device takes -1..1; several loud voices at once clip rather than wrap.
    for (int i = 0; i < frames * CHANNELS; i++)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioMixer::Skip(int frames)
{
    if (frames <= 0) return;
    framesMixed_ += frames;
    if (paused) return;
    for (Voice& voice : voices_) {
        if (!voice.live || !voice.playing || voice.held || !voice.clip) continue;
        float gain = voice.mute ? 0.0f : voice.volume * std::clamp(masterVolume, 0.0f, 1.0f);
        MixVoice<false>(voice, nullptr, frames, gain);
    }
}

template <bool WRITE> void AudioMixer::MixVoice(Voice& voice, float* out, int frames, float gain)
{
    const AudioClip& clip = *voice.clip;
    const int length = clip.samples();
    if (length == 0) {
        voice.playing = false;
        return;
    }
    // Skipping never needs the samples: a clip left to render later stays unrendered.
    const float* data = WRITE ? clip.data().data() : nullptr;
    const bool stereo = clip.channels() == 2;
    const double step = static_cast<double>(voice.pitch) * clip.frequency() / SAMPLE_RATE;
    double position = voice.position;
    float g = voice.appliedGain;
    // Volume changes ramp over one buffer instead of stepping, which would click.
    const float gainStep = (gain - g) / static_cast<float>(frames);

    int i = 0;
    while (i < frames) {
        // Far from the clip's end no frame needs the end checks: run through those frames in a tight loop.
        // The run stops two steps early, so rounding in the position sum can never reach the last sample.
        double room = step > 0 && position >= 0 ? (length - 1 - position) / step : 0.0;
        if (room > 3.0) {
            int run = static_cast<int>(std::min<double>(frames - i, std::floor(room) - 2.0));
            int end = i + run;
            // Clips at the output rate played at pitch 1 (most sounds) need no interpolation.
            if (step == 1.0 && position == std::floor(position)) {
                if constexpr (WRITE) {
                    const float* s = data + static_cast<int64_t>(position) * (stereo ? 2 : 1);
                    if (stereo) {
                        for (int k = 0; k < run; k++) {
                            g += gainStep;
                            out[2 * (i + k)] += s[2 * k] * g;
                            out[2 * (i + k) + 1] += s[2 * k + 1] * g;
                        }
                    } else {
                        for (int k = 0; k < run; k++) {
                            g += gainStep;
                            out[2 * (i + k)] += s[k] * g;
                            out[2 * (i + k) + 1] += s[k] * g;
                        }
                    }
                }
                i = end;
                position += run;
                continue;
            }
            if constexpr (!WRITE) {
                // The same sum, step by step, so a skipped voice ends on the very frame a mixed one would.
                for (; i < end; i++)
                    position += step;
            } else if (stereo) {
                for (; i < end; i++, position += step) {
                    int i0 = static_cast<int>(position);
                    float frac = static_cast<float>(position - i0);
                    const float* s = data + 2 * i0;
                    g += gainStep;
                    out[2 * i] += (s[0] + (s[2] - s[0]) * frac) * g;
                    out[2 * i + 1] += (s[1] + (s[3] - s[1]) * frac) * g;
                }
            } else {
                for (; i < end; i++, position += step) {
                    int i0 = static_cast<int>(position);
                    float frac = static_cast<float>(position - i0);
                    g += gainStep;
                    float v = (data[i0] + (data[i0 + 1] - data[i0]) * frac) * g;
                    out[2 * i] += v;
                    out[2 * i + 1] += v;
                }
            }
            continue;
        }

        if (position >= length || position < 0) {
            if (!voice.loop) {
                voice.playing = false;
                break;
            }
            position = std::fmod(position, static_cast<double>(length));
            if (position < 0) position += length;
        }
        if constexpr (WRITE) {
            int i0 = static_cast<int>(position);
            float frac = static_cast<float>(position - i0);
            int i1 = i0 + 1 < length ? i0 + 1 : (voice.loop ? 0 : i0);
            g += gainStep;
            if (stereo) {
                float l0 = data[2 * i0], r0 = data[2 * i0 + 1];
                out[2 * i] += (l0 + (data[2 * i1] - l0) * frac) * g;
                out[2 * i + 1] += (r0 + (data[2 * i1 + 1] - r0) * frac) * g;
            } else {
                float s0 = data[i0];
                float v = (s0 + (data[i1] - s0) * frac) * g;
                out[2 * i] += v;
                out[2 * i + 1] += v;
            }
        }
        position += step;
        i++;
    }
    // A clip that ran out on the last frame of this buffer is over now, not one buffer later.
    if (!voice.loop && (position >= length || position < 0)) voice.playing = false;
    voice.position = position;
    voice.appliedGain = gain;
}

VoiceId AudioMixer::CreateVoice()
{
    uint32_t index;
    if (!freeVoices_.empty()) {
        index = freeVoices_.back();
        freeVoices_.pop_back();
    } else {
        index = static_cast<uint32_t>(voices_.size());
        voices_.emplace_back();
    }
    Voice& voice = voices_[index];
    uint32_t generation = voice.generation + 1;
    if (generation == 0) generation = 1;
    voice = Voice{};
    voice.generation = generation;
    voice.live = true;
    liveVoices_++;
    return {index, generation};
}

void AudioMixer::DestroyVoice(VoiceId id)
{
    Voice* voice = Find(id);
    if (!voice) return;
    voice->live = false;
    voice->playing = false;
    voice->clip = nullptr;
    freeVoices_.push_back(id.index);
    liveVoices_--;
}

AudioMixer::Voice* AudioMixer::Find(VoiceId id)
{
    if (!id || id.index >= voices_.size()) return nullptr;
    Voice& voice = voices_[id.index];
    return voice.live && voice.generation == id.generation ? &voice : nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(VoiceId id) const
{
    return const_cast<AudioMixer*>(this)->Find(id);
}

void AudioMixer::SetClip(VoiceId id, const AudioClip* clip)
{
    if (Voice* voice = Find(id)) {
        if (voice->clip == clip) return;
        voice->clip = clip;
        voice->playing = false;
        voice->held = false;
        voice->position = 0;
    }
}

const AudioClip* AudioMixer::GetClip(VoiceId id) const
{
    const Voice* voice = Find(id);
    return voice ? voice->clip : nullptr;
}

void AudioMixer::SetVolume(VoiceId id, float volume)
{
    if (Voice* voice = Find(id))
        voice->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

float AudioMixer::GetVolume(VoiceId id) const
{
    const Voice* voice = Find(id);
    return voice ? voice->volume : 0.0f;
}

void AudioMixer::SetPitch(VoiceId id, float pitch)
{
    if (Voice* voice = Find(id))
        voice->pitch = std::isfinite(pitch) ? std::clamp(pitch, -MAX_PITCH, MAX_PITCH) : 1.0f;
}

float AudioMixer::GetPitch(VoiceId id) const
{
    const Voice* voice = Find(id);
    return voice ? voice->pitch : 1.0f;
}

void AudioMixer::SetLoop(VoiceId id, bool loop)
{
    if (Voice* voice = Find(id)) voice->loop = loop;
}

bool AudioMixer::GetLoop(VoiceId id) const
{
    const Voice* voice = Find(id);
    return voice && voice->loop;
}

void AudioMixer::SetMute(VoiceId id, bool mute)
{
    if (Voice* voice = Find(id)) voice->mute = mute;
}

bool AudioMixer::GetMute(VoiceId id) const
{
    const Voice* voice = Find(id);
    return voice && voice->mute;
}

void AudioMixer::Play(VoiceId id)
{
    Voice* voice = Find(id);
    if (!voice || !voice->clip || voice->clip->samples() == 0) return;
    voice->playing = true;
    voice->held = false;
    voice->position = voice->pitch < 0 ? voice->clip->samples() - 1 : 0;
    // A new sound starts at its volume; only changes while playing are ramped.
    voice->appliedGain = voice->mute ? 0.0f : voice->volume * std::clamp(masterVolume, 0.0f, 1.0f);
}

void AudioMixer::Stop(VoiceId id)
{
    if (Voice* voice = Find(id)) {
        voice->playing = false;
        voice->held = false;
        voice->position = 0;
    }
}

void AudioMixer::Pause(VoiceId id)
{
    if (Voice* voice = Find(id); voice && voice->playing) voice->held = true;
}

void AudioMixer::UnPause(VoiceId id)
{
    if (Voice* voice = Find(id)) voice->held = false;
}

bool AudioMixer::IsPlaying(VoiceId id) const
{
    const Voice* voice = Find(id);
    return voice && voice->playing && !voice->held;
}

float AudioMixer::GetTime(VoiceId id) const
{
    const Voice* voice = Find(id);
    if (!voice || !voice->clip) return 0.0f;
    return static_cast<float>(voice->position / voice->clip->frequency());
}

void AudioMixer::SetTime(VoiceId id, float seconds)
{
    Voice* voice = Find(id);
    if (!voice || !voice->clip || !std::isfinite(seconds)) return;
    double frames = static_cast<double>(seconds) * voice->clip->frequency();
    voice->position = std::clamp(frames, 0.0, static_cast<double>(voice->clip->samples()));
}

} // namespace Engine
