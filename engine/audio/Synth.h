#pragma once

#include "engine/audio/AudioClip.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Engine {

/// Renders sound clips from JSON recipes, so the game can ship its own sounds as a few lines of data.
///
/// A recipe:
///
///     { "sampleRate": 48000,      // optional, frames per second (8000..96000)
///       "length": 0.4,            // optional, seconds; default: where the last layer's release ends
///       "gain": 1.0,              // optional, master gain
///       "normalize": 0.9,         // optional, scales the result so that its peak is this value
///       "layers": [ layer, ... ] }
///
/// A layer is one voice of the sound. Its fields (all optional except "wave"):
///
///     "wave":       "sine" | "square" | "triangle" | "saw" | "noise"
///     "start":      seconds from the clip start (0)
///     "duration":   seconds the note is held before its release (0.1)
///     "frequency":  Hz (440); for "noise" a sample-and-hold rate, 0 = white noise
///     "frequencyEnd": Hz reached at the end of "duration" (a pitch sweep; default: no sweep)
///     "sweep":      "exponential" (default) | "linear"
///     "pulseWidth": 0..1, duty cycle of "square" (0.5)
///     "vibrato":    { "rate": Hz, "depth": fraction of the frequency }
///     "jitter":     0..1, random pitch wobble (voices, motors)
///     "envelope":   { "attack": s, "decay": s, "sustain": 0..1, "release": s, "curve": exponent }
///     "filter":     { "type": "lowpass" | "highpass" | "bandpass", "cutoff": Hz, "cutoffEnd": Hz, "q": 0.7 }
///     "formants":   [ { "frequency": Hz, "q": 8, "gain": 1 }, ... ]  parallel band-passes (vowels)
///     "drive":      saturation amount, 0 = clean
///     "gain":       linear (0.5)
///     "pan":        -1 (left) .. 1 (right); any panned layer makes the clip stereo
///     "seed":       noise seed (1), so a recipe always renders the same samples
///     "notes":      { "bpm": 120, "step": 0.25, "repeat": 1, "pattern": "C4 - E4 . x G3+B3 ." }
///
/// With "notes", the layer plays a sequence instead of one note: every token of "pattern" lasts "step"
/// beats; a note name (C4, F#3, Bb2) or a chord (C4+E4+G4) starts a note, "x" starts a note at the
/// layer's "frequency", "-" holds the previous note one step longer and "." is a rest. "frequencyEnd"
/// then sweeps every note by the same ratio, and "start" offsets the whole sequence.
class Synth
{
public:
    /// Renders a recipe; errors name the JSON path of the bad field ("layers[2].wave: ...").
    static AudioClipResult Render(const nlohmann::json& recipe, const std::string& name);
    /// Checks a recipe as Render does, with the same errors, and gives a clip whose length and channels are
    /// known at once but whose samples are rendered the first time they are needed (its first mix).
    static AudioClipResult RenderLater(const nlohmann::json& recipe, const std::string& name);
    /// Reads and renders a recipe file; errors start with the file name.
    static AudioClipResult LoadRecipe(const std::string& path, const std::string& name);
};

} // namespace Engine
