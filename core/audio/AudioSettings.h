#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/content/FieldVisitor.h"

namespace Lumora {

/// What a pooled audio source is prepared for.
enum class AudioType
{
    Music = 0,
    Sound = 1
};

/// The music clips. Every clip field of this record joins the random-music list.
struct Music
{
    const Engine::AudioClip* gameMusic = nullptr; // the loop under the levels

    void Fields(Engine::FieldVisitor& v) { v("gameMusic", gameMusic); }
};

/// The named sound effects that gameplay and screens play.
struct Sounds
{
    const Engine::AudioClip* buttonSound = nullptr; // any UI button
    const Engine::AudioClip* shoot = nullptr;       // the foam gun fires
    const Engine::AudioClip* win = nullptr;         // a stage is cleared
    const Engine::AudioClip* lose = nullptr;        // the level is failed
    const Engine::AudioClip* complete = nullptr;    // the level is complete
    const Engine::AudioClip* explostion = nullptr;  // a pipe bursts
    const Engine::AudioClip* wallButton = nullptr;  // a wall button is hit
    const Engine::AudioClip* scream1 = nullptr;     // an enemy dies (one of two)
    const Engine::AudioClip* scream2 = nullptr;

    void Fields(Engine::FieldVisitor& v)
    {
        v("buttonSound", buttonSound);
        v("shoot", shoot);
        v("win", win);
        v("lose", lose);
        v("complete", complete);
        v("explostion", explostion);
        v("wallButton", wallButton);
        v("scream1", scream1);
        v("scream2", scream2);
    }
};

/// Vibration lengths.
struct Vibrations
{
    int shortVibration = 30; // milliseconds
    int longVibration = 200; // milliseconds

    void Fields(Engine::FieldVisitor& v)
    {
        v("shortVibration", shortVibration);
        v("longVibration", longVibration);
    }
};

/// The audio data asset, "databases/audio_settings" (`Engine::Assets::Get<AudioSettings>`). Clip fields name
/// clip assets ("audio/shoot").
struct AudioSettings
{
    Lumora::Music music;
    Lumora::Sounds sounds;
    Lumora::Vibrations vibrations;

    void Fields(Engine::FieldVisitor& v)
    {
        v("music", music);
        v("sounds", sounds);
        v("vibrations", vibrations);
    }
};

} // namespace Lumora
