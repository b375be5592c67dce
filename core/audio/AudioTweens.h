#pragma once

// Tweens of audio sources: fading a source in or out.
//     DOVolume(musicSource, 0.0f, 1.5f)->OnComplete([=] { musicSource->Stop(); });

#include "core/tween/TweenCaseFunction.h"
#include "engine/audio/AudioSource.h"

namespace Lumora {

/// An audio source's volume (0..1).
struct AudioSourceVolumeProperty
{
    using Target = Engine::AudioSource;
    using Value = float;
    static Value Get(Target& source) { return source.volume(); }
    static void Set(Target& source, Value volume) { source.SetVolume(volume); }
};

/// Drives an audio source's volume from its current value to a result.
using TweenCaseAudioSourceVolume = TweenCaseProperty<AudioSourceVolumeProperty>;

/// Fades tweenObject's volume to resultValue over time seconds, after delay seconds, in the chosen list.
/// A null source is logged and returns none.
inline TweenCaseRef<TweenCaseAudioSourceVolume> DOVolume(Engine::AudioSource* tweenObject, float resultValue,
                                                         float time, float delay = 0, bool unscaledTime = false,
                                                         TweenType tweenType = TweenType::Update)
{
    return StartTweenCase<TweenCaseAudioSourceVolume>(time, delay, unscaledTime, tweenType, tweenObject,
                                                      resultValue);
}

} // namespace Lumora
