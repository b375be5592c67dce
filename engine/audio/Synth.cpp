/*
 * Turns a JSON recipe into an audio clip by calculating its samples. ReadRecipe checks the whole
 * recipe, works out frame count and channels, and gives back plain structs, so the mixing stage
 * never touches JSON and has no errors to report. Mix then adds up the layers: RenderNote adds a
 * layer's notes into a mono buffer, which is panned into the output and finally scaled. Render
 * mixes at once, while RenderLater runs the same checks but hands the clip a function that mixes.
 * Noise and jitter come from seeds in the recipe, so the same recipe gives the same samples
 * whichever way it is rendered.
 */
#include "engine/audio/Synth.h"
#include "engine/content/FieldVisitor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <tuple>

namespace Engine {

namespace {

constexpr double TWO_PI = 6.283185307179586;
// Longer clips belong in WAV files; this also bounds what a bad recipe can allocate.
constexpr double MAX_CLIP_SECONDS = 60.0;

// The waveform a layer's oscillator produces. Noise also uses the layer's frequency, as the rate
// at which it picks new values.
enum class Wave
{
    Sine,
    Square,
    Triangle,
    Saw,
    Noise
};
enum class FilterType
{
    None,
    Lowpass,
    Highpass,
    Bandpass
};

// Loudness over the life of a note. Attack, decay and release are seconds and sustain is a level
// 0..1; curve is an exponent applied to the finished level. Release comes on top of the note's
// duration, so it lengthens the sound.
struct Envelope
{
    double attack = 0.002, decay = 0.0, sustain = 1.0, release = 0.01, curve = 1.0;
};

// Cutoffs are in Hz. A negative cutoffEnd means no sweep: the cutoff then stays put for the whole
// note.
struct Filter
{
    FilterType type = FilterType::None;
    double cutoff = 1000, cutoffEnd = -1, q = 0.707;
};

// One resonant band. A layer's formants all hear the same oscillator signal and their outputs are
// added, scaled by gain.
struct Formant
{
    double frequency = 800, q = 8, gain = 1;
};

// Start and duration are seconds, frequency is Hz. The duration is the held part alone; the
// envelope's release follows it.
struct Note
{
    double start = 0, duration = 0, frequency = 0;
};

// One sound source with the notes it plays. Vibrato depth and jitter are fractions of the pitch
// (0.02 is 2% up and down), and a negative frequencyEnd means no sweep.
struct Layer
{
    Wave wave = Wave::Sine;
    double frequency = 440, frequencyEnd = -1;
    bool linearSweep = false;
    double pulseWidth = 0.5;
    double vibratoRate = 0, vibratoDepth = 0, jitter = 0;
    Envelope envelope;
    Filter filter;
    std::vector<Formant> formants;
    double drive = 0, gain = 0.5, pan = 0;
    uint32_t seed = 1;
    std::vector<Note> notes;
};

// Reads fields and keeps the first error, with the JSON path of the field that caused it.
class Reader
{
public:
    std::string error;

    bool ok() const { return error.empty(); }
    // Later errors are dropped, so reading can go on with fallback values after a failure and
    // still report the first cause. The ": " keeps the message non-empty even for the root's empty
    // path, which ok() relies on.
    void Fail(const std::string& path, const std::string& what)
    {
        if (ok()) error = path + ": " + what;
    }

    /// Notes a key as read, so that the keys no one reads (typos) can be refused at the end.
    void Known(const nlohmann::json& object, const std::string& path, const char* key)
    {
        for (auto& [o, at, keys] : asked) {
            if (o != &object) continue;
            keys.emplace_back(key);
            return;
        }
        asked.push_back({&object, path, {key}});
    }
    // Call this after all reading: a key that has not been asked for yet would count as unknown.
    // If reading stopped early there is already an error, and Fail keeps that one.
    void FailOnUnknownKeys()
    {
        for (const auto& [o, at, keys] : asked)
            if (std::string unknown = Engine::Internal::UnknownKeyError(*o, keys); !unknown.empty())
                Fail(at, unknown);
    }

private:
    std::vector<std::tuple<const nlohmann::json*, std::string, std::vector<std::string>>> asked;

public:

    // The fallback is not checked against min and max. Callers use this to mark a missing value:
    // frequencyEnd accepts 0 and up but falls back to -1, which no recipe can write itself.
    double Number(const nlohmann::json& object, const std::string& path, const char* key, double fallback,
                  double min, double max)
    {
        Known(object, path, key);
        auto it = object.find(key);
        if (it == object.end()) return fallback;
        // Keys at the root have no parent path, so they are named without a leading dot.
        std::string at = path.empty() ? key : path + "." + key;
        if (!it->is_number()) {
            Fail(at, "expected a number");
            return fallback;
        }
        double value = it->get<double>();
        // NaN would pass both range comparisons, so it needs the separate finite test.
        if (!std::isfinite(value) || value < min || value > max) {
            std::ostringstream range;
            range << "value " << value << " outside " << min << ".." << max;
            Fail(at, range.str());
            return fallback;
        }
        return value;
    }

    std::string Text(const nlohmann::json& object, const std::string& path, const char* key,
                     const std::string& fallback)
    {
        Known(object, path, key);
        auto it = object.find(key);
        if (it == object.end()) return fallback;
        if (!it->is_string()) {
            Fail(path + "." + key, "expected a text");
            return fallback;
        }
        return it->get<std::string>();
    }

    // Returns null both for a missing key and for a wrong type; only the second records an error.
    // The pointer leads into the caller's JSON and lives as long as that does.
    const nlohmann::json* Object(const nlohmann::json& object, const std::string& path, const char* key)
    {
        Known(object, path, key);
        auto it = object.find(key);
        if (it == object.end()) return nullptr;
        if (!it->is_object()) {
            Fail(path + "." + key, "expected an object");
            return nullptr;
        }
        return &*it;
    }
};

// MIDI-style note names: C4 is middle C, A4 is 440 Hz.
std::optional<double> NoteFrequency(const std::string& token)
{
    // Semitones above C, because octave numbers change at C and not at A.
    static const int SEMITONES[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (token.size() < 2) return std::nullopt;
    char letter = token[0];
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semitone = SEMITONES[letter - 'A'];
    size_t i = 1;
    if (token[i] == '#') {
        semitone++;
        i++;
    } else if (token[i] == 'b') {
        // The semitone may leave 0..11 here, which the sum below absorbs: Cb4 gives 60 - 1 = 59,
        // the same key as B3.
        semitone--;
        i++;
    }
    if (i >= token.size()) return std::nullopt;
    int octave = 0;
    for (; i < token.size(); i++) {
        if (token[i] < '0' || token[i] > '9') return std::nullopt;
        octave = octave * 10 + (token[i] - '0');
    }
    if (octave > 9) return std::nullopt;
    // A4 gives (4 + 1) * 12 + 9 = 69, which makes the exponent below 0 and the result 440 Hz. C4
    // gives 60, about 261.6 Hz.
    int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Turns the pattern's blank-separated tokens into notes on a grid of equal steps, appended to the
// layer. The layer's frequency must be set beforehand, since "x" plays it.
void ReadNotes(Reader& reader, const nlohmann::json& notes, const std::string& path, Layer& layer,
               double start)
{
    double bpm = reader.Number(notes, path, "bpm", 120, 20, 1000);
    double step = reader.Number(notes, path, "step", 0.25, 1.0 / 64, 16);
    int repeat = static_cast<int>(reader.Number(notes, path, "repeat", 1, 1, 256));
    std::string pattern = reader.Text(notes, path, "pattern", "");
    if (!reader.ok()) return;
    // Step counts in beats: 0.25 at 120 bpm is 0.25 * 60 / 120 = 0.125 s.
    double stepSeconds = step * 60.0 / bpm;

    std::vector<std::string> tokens;
    std::istringstream words(pattern);
    for (std::string token; words >> token;)
        tokens.push_back(token);
    if (tokens.empty()) {
        reader.Fail(path + ".pattern", "expected at least one token");
        return;
    }

    // Time and the held count both run on across repeats, so a pattern that begins with "-"
    // extends the last notes of the round before.
    double t = start;
    size_t held = 0; // notes the previous token started, which "-" extends
    for (int r = 0; r < repeat; r++) {
        for (size_t k = 0; k < tokens.size(); k++, t += stepSeconds) {
            const std::string& token = tokens[k];
            if (token == ".") {
                held = 0;
                continue;
            }
            if (token == "-") {
                // The notes to extend are the last ones in the list, all of them when the token
                // was a chord. With steps of 0.125 s, "C4+E4 -" gives two notes of 0.25 s. After a
                // rest held is 0 and the "-" is just another silent step.
                for (size_t n = layer.notes.size() - held; n < layer.notes.size(); n++)
                    layer.notes[n].duration += stepSeconds;
                continue;
            }
            held = 0;
            std::istringstream chord(token);
            for (std::string part; std::getline(chord, part, '+');) {
                std::optional<double> frequency =
                    part == "x" ? std::optional<double>(layer.frequency) : NoteFrequency(part);
                if (!frequency) {
                    reader.Fail(path + ".pattern",
                                "token " + std::to_string(k) + " '" + token +
                                    "' is not a note (C4, F#3, Bb2), a chord (C4+E4), x, - or .");
                    return;
                }
                // The parts of a chord share the same start, and t moves on once per token.
                layer.notes.push_back({t, stepSeconds, *frequency});
                held++;
            }
        }
    }
}

// Reads one layer, carrying on with fallbacks after most errors, so the result is usable only
// while the reader is still ok. The order matters in places: the wave decides the default
// frequency, and the frequency is needed by the notes.
Layer ReadLayer(Reader& reader, const nlohmann::json& json, const std::string& path, int sampleRate)
{
    Layer layer;
    if (!json.is_object()) {
        reader.Fail(path, "expected an object");
        return layer;
    }
    double nyquist = sampleRate / 2.0;
    std::string wave = reader.Text(json, path, "wave", "");
    if (wave == "sine")
        layer.wave = Wave::Sine;
    else if (wave == "square")
        layer.wave = Wave::Square;
    else if (wave == "triangle")
        layer.wave = Wave::Triangle;
    else if (wave == "saw")
        layer.wave = Wave::Saw;
    else if (wave == "noise")
        layer.wave = Wave::Noise;
    else
        reader.Fail(path + ".wave",
                    "unknown wave '" + wave + "' (expected sine, square, triangle, saw or noise)");

    double start = reader.Number(json, path, "start", 0, 0, MAX_CLIP_SECONDS);
    double duration = reader.Number(json, path, "duration", 0.1, 0, MAX_CLIP_SECONDS);
    // Noise defaults to 0, which RenderNote takes as a fresh random value per sample. A higher
    // frequency holds each value for a cycle and gives a coarser, lower noise.
    layer.frequency = reader.Number(json, path, "frequency", layer.wave == Wave::Noise ? 0 : 440, 0, nyquist);
    layer.frequencyEnd = reader.Number(json, path, "frequencyEnd", -1, 0, nyquist);
    std::string sweep = reader.Text(json, path, "sweep", "exponential");
    if (sweep != "exponential" && sweep != "linear")
        reader.Fail(path + ".sweep", "expected exponential or linear");
    layer.linearSweep = sweep == "linear";
    layer.pulseWidth = reader.Number(json, path, "pulseWidth", 0.5, 0.01, 0.99);
    // The block's presence alone turns vibrato on, at 5 Hz and 2% unless it says otherwise;
    // without it the depth stays 0.
    if (const nlohmann::json* vibrato = reader.Object(json, path, "vibrato")) {
        layer.vibratoRate = reader.Number(*vibrato, path + ".vibrato", "rate", 5, 0, 100);
        layer.vibratoDepth = reader.Number(*vibrato, path + ".vibrato", "depth", 0.02, 0, 1);
    }
    layer.jitter = reader.Number(json, path, "jitter", 0, 0, 1);
    if (const nlohmann::json* envelope = reader.Object(json, path, "envelope")) {
        std::string at = path + ".envelope";
        layer.envelope.attack = reader.Number(*envelope, at, "attack", 0.002, 0, MAX_CLIP_SECONDS);
        layer.envelope.decay = reader.Number(*envelope, at, "decay", 0, 0, MAX_CLIP_SECONDS);
        layer.envelope.sustain = reader.Number(*envelope, at, "sustain", 1, 0, 1);
        layer.envelope.release = reader.Number(*envelope, at, "release", 0.01, 0, MAX_CLIP_SECONDS);
        layer.envelope.curve = reader.Number(*envelope, at, "curve", 1, 0.1, 10);
    }
    if (const nlohmann::json* filter = reader.Object(json, path, "filter")) {
        std::string at = path + ".filter";
        std::string type = reader.Text(*filter, at, "type", "lowpass");
        if (type == "lowpass")
            layer.filter.type = FilterType::Lowpass;
        else if (type == "highpass")
            layer.filter.type = FilterType::Highpass;
        else if (type == "bandpass")
            layer.filter.type = FilterType::Bandpass;
        else
            reader.Fail(at + ".type",
                        "unknown filter '" + type + "' (expected lowpass, highpass or bandpass)");
        layer.filter.cutoff = reader.Number(*filter, at, "cutoff", 1000, 10, nyquist);
        layer.filter.cutoffEnd = reader.Number(*filter, at, "cutoffEnd", -1, 10, nyquist);
        layer.filter.q = reader.Number(*filter, at, "q", 0.707, 0.1, 50);
    }
    reader.Known(json, path, "formants");
    if (auto it = json.find("formants"); it != json.end()) {
        if (!it->is_array())
            reader.Fail(path + ".formants", "expected an array");
        else {
            for (size_t i = 0; i < it->size(); i++) {
                std::string at = path + ".formants[" + std::to_string(i) + "]";
                const nlohmann::json& f = (*it)[i];
                if (!f.is_object()) {
                    reader.Fail(at, "expected an object");
                    break;
                }
                // Braces evaluate their elements from left to right, so the first bad field in the
                // recipe's frequency, q, gain order is the one reported.
                layer.formants.push_back({reader.Number(f, at, "frequency", 800, 10, nyquist),
                                          reader.Number(f, at, "q", 8, 0.1, 50),
                                          reader.Number(f, at, "gain", 1, 0, 10)});
            }
        }
    }
    layer.drive = reader.Number(json, path, "drive", 0, 0, 100);
    layer.gain = reader.Number(json, path, "gain", 0.5, 0, 10);
    layer.pan = reader.Number(json, path, "pan", 0, -1, 1);
    layer.seed = static_cast<uint32_t>(reader.Number(json, path, "seed", 1, 0, 4294967295.0));
    // The noise generator cannot leave a state of 0, as shifting and xoring zeros gives zero
    // again.
    if (layer.seed == 0) layer.seed = 1;

    // With a "notes" block, start is the time of the pattern's first step and the layer's duration
    // has no effect, as bpm and step set the lengths. Otherwise the layer plays a single note.
    if (const nlohmann::json* notes = reader.Object(json, path, "notes"))
        ReadNotes(reader, *notes, path + ".notes", layer, start);
    else
        layer.notes.push_back({start, duration, layer.frequency});
    return layer;
}

// Zavalishin's trapezoidal state-variable filter: stable while the cutoff sweeps every sample.
struct SvfState
{
    // Memory of the two integrators, carried from sample to sample. A filter therefore needs its
    // own state per signal and must see the samples in order.
    double ic1 = 0, ic2 = 0;

    // Returns {lowpass, bandpass normalised to unity at the centre, highpass}.
    void Process(double input, double cutoff, double q, int sampleRate, double& low, double& band,
                 double& high)
    {
        // The tangent grows without bound as the cutoff nears half the sample rate, so the cutoff
        // stops at 0.49 of the rate.
        double g = std::tan(3.141592653589793 * std::min(cutoff, sampleRate * 0.49) / sampleRate);
        double k = 1.0 / q;
        double a1 = 1.0 / (1.0 + g * (g + k));
        double a2 = g * a1;
        double a3 = g * a2;
        double v3 = input - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        low = v2;
        // The raw band output peaks at q, so multiplying by k = 1/q brings the peak back to 1 and
        // a sharper band is not a louder one.
        band = v1 * k;
        high = input - k * v1 - v2;
    }
};

// A xorshift generator: the sequence depends on the seed alone, which keeps renders repeatable.
// The seed must not be 0.
class Noise
{
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    // Uniform in -1..1.
    double Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Maps the 32-bit state to the range: the largest value, 4294967295, gives 2 - 1 = 1.
        return state_ / 2147483647.5 - 1.0;
    }

private:
    uint32_t state_;
};

// Removes the step of a hard edge in a naive square or saw (polynomial band-limited step).
double PolyBlep(double t, double dt)
{
    if (dt <= 0) return 0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0;
}

// Level at t seconds into a note whose held part lasts held seconds.
double EnvelopeAt(const Envelope& e, double t, double held)
{
    auto sustainPart = [&](double time) {
        if (time < e.attack) return e.attack > 0 ? time / e.attack : 1.0;
        time -= e.attack;
        if (time < e.decay) return 1.0 - (1.0 - e.sustain) * (time / e.decay);
        return e.sustain;
    };
    double level;
    if (t < held)
        level = sustainPart(t);
    else {
        // The release falls from the level actually reached, so a note shorter than its attack
        // ends without a jump. With an attack of 0.1 s and a held time of 0.05 s it starts from
        // 0.5, not from the sustain level.
        double releaseStart = sustainPart(held);
        double r = t - held;
        level = e.release > 0 && r < e.release ? releaseStart * (1.0 - r / e.release) : 0.0;
    }
    // The ends 0 and 1 stay where they are and the levels between bend: a curve of 2 turns 0.5
    // into 0.25.
    return e.curve == 1.0 ? level : std::pow(level, e.curve);
}

// Pitch at t seconds into the note, before vibrato and jitter. A missing sweep, a note without
// length or a layer frequency of 0 leaves the pitch constant, which also avoids the divisions by
// zero below.
double FrequencyAt(const Layer& layer, const Note& note, double t)
{
    if (layer.frequencyEnd < 0 || note.duration <= 0 || layer.frequency <= 0) return note.frequency;
    // Stops at 1, so the end pitch is kept through the release.
    double u = std::min(t / note.duration, 1.0);
    // The sweep is a ratio applied to the note's own pitch: a layer going from 440 to 220 takes a
    // note at 880 down to 440.
    double end = note.frequency * layer.frequencyEnd / layer.frequency;
    if (layer.linearSweep) return note.frequency + (end - note.frequency) * u;
    // An exponential curve cannot glide to 0 Hz; it would drop there right after the first sample.
    // A straight line is used instead.
    if (end <= 0) return note.frequency * (1.0 - u);
    // Equal times give equal ratios: 440 to 110 passes 220 halfway, where the linear sweep passes
    // 275.
    return note.frequency * std::pow(end / note.frequency, u);
}

// Sweeps by equal ratios like the pitch: 1000 to 250 is at 500 halfway through the note. Recipes
// keep both cutoffs at 10 Hz or more, so the ratio stays positive.
double CutoffAt(const Filter& filter, const Note& note, double t)
{
    if (filter.cutoffEnd < 0 || note.duration <= 0) return filter.cutoff;
    double u = std::min(t / note.duration, 1.0);
    return filter.cutoff * std::pow(filter.cutoffEnd / filter.cutoff, u);
}

// Adds one note to out, a mono buffer the length of the clip, so overlapping notes sum. The chain
// per sample is oscillator, formants, filter, drive, envelope. Since the envelope comes last, the
// drive's distortion does not change as the note fades.
void RenderNote(const Layer& layer, const Note& note, int sampleRate, uint32_t seed, std::vector<double>& out)
{
    double total = note.duration + layer.envelope.release;
    size_t first = static_cast<size_t>(std::llround(note.start * sampleRate));
    size_t count = static_cast<size_t>(std::llround(total * sampleRate));
    if (first >= out.size()) return;
    // A note that runs past the end of the clip is cut off there, without its release.
    count = std::min(count, out.size() - first);

    Noise noise(seed);
    // Jitter draws from its own generator, so turning it on does not change the values the noise
    // wave gets.
    Noise wobble(seed * 2654435761u + 1);
    double phase = 0, held = 0;
    // Starting from 0 lets the note begin on its written pitch before it drifts.
    double wobbleFrom = 0, wobbleTo = wobble.Next();
    const double WOBBLE_RATE = 12.0; // new pitch target per second, like an unsteady voice
    double wobblePhase = 0;
    SvfState filter;
    std::vector<SvfState> formants(layer.formants.size());
    // Scales the curve so that a full-scale input of 1 comes out as 1. With a drive of 1, an input
    // of 0.5 becomes tanh(1) / tanh(2), about 0.79: quiet parts get louder, peaks stay.
    double driveNorm = layer.drive > 0 ? 1.0 / std::tanh(1.0 + layer.drive) : 1.0;

    for (size_t i = 0; i < count; i++) {
        double t = static_cast<double>(i) / sampleRate;
        double f = FrequencyAt(layer, note, t);
        if (layer.vibratoDepth > 0) f *= 1.0 + layer.vibratoDepth * std::sin(TWO_PI * layer.vibratoRate * t);
        if (layer.jitter > 0) {
            wobblePhase += WOBBLE_RATE / sampleRate;
            if (wobblePhase >= 1.0) {
                wobblePhase -= 1.0;
                wobbleFrom = wobbleTo;
                wobbleTo = wobble.Next();
            }
            // The cosine eases between targets and is flat at both, so the pitch has no kinks
            // where a new target begins.
            double smooth = wobbleFrom +
                            (wobbleTo - wobbleFrom) * (0.5 - 0.5 * std::cos(3.141592653589793 * wobblePhase));
            f *= 1.0 + layer.jitter * smooth;
        }
        // Share of a cycle covered by this sample. Adding up shares, instead of computing the
        // phase from t, keeps the wave continuous while the pitch changes.
        double dt = std::max(f, 0.0) / sampleRate;

        double s = 0;
        switch (layer.wave) {
        case Wave::Sine:
            s = std::sin(TWO_PI * phase);
            break;
        case Wave::Square:
            s = phase < layer.pulseWidth ? 1.0 : -1.0;
            s += PolyBlep(phase, dt);
            // The falling edge lies at pulseWidth; shifting the phase moves that edge to 0, where
            // PolyBlep expects it.
            s -= PolyBlep(std::fmod(phase + 1.0 - layer.pulseWidth, 1.0), dt);
            break;
        case Wave::Triangle:
            s = 4.0 * std::fabs(phase - 0.5) - 1.0;
            break;
        case Wave::Saw:
            s = 2.0 * phase - 1.0 - PolyBlep(phase, dt);
            break;
        case Wave::Noise:
            if (f <= 0)
                s = noise.Next();
            else {
                // Draws a new value when this sample's step completes a cycle, and on the first
                // sample so that the note does not begin with silence.
                if (i == 0 || phase + dt >= 1.0) held = noise.Next();
                s = held;
            }
            break;
        }
        phase += dt;
        phase -= std::floor(phase);

        // The formants replace the oscillator signal with the sum of their bands; the plain wave
        // is not mixed back in.
        if (!formants.empty()) {
            double sum = 0, low, band, high;
            for (size_t k = 0; k < formants.size(); k++) {
                formants[k].Process(s, layer.formants[k].frequency, layer.formants[k].q, sampleRate, low,
                                    band, high);
                sum += band * layer.formants[k].gain;
            }
            s = sum;
        }
        if (layer.filter.type != FilterType::None) {
            double low, band, high;
            filter.Process(s, CutoffAt(layer.filter, note, t), layer.filter.q, sampleRate, low, band, high);
            s = layer.filter.type == FilterType::Lowpass    ? low
                : layer.filter.type == FilterType::Highpass ? high
                                                            : band;
        }
        if (layer.drive > 0) s = std::tanh(s * (1.0 + layer.drive)) * driveNorm;
        out[first + i] += s * EnvelopeAt(layer.envelope, t, note.duration);
    }
}

} // namespace

namespace {
/// A checked recipe: everything Mix needs, with the clip's size worked out.
struct Recipe
{
    int sampleRate = 48000;
    int channels = 1;
    size_t frames = 0;
    double gain = 1;
    double normalize = -1;
    std::vector<Layer> layers;
};

// Reads and checks everything before a sample is rendered. On failure it returns nothing and sets
// error.
std::optional<Recipe> ReadRecipe(const nlohmann::json& recipe, std::string& error)
{
    Reader reader;
    if (!recipe.is_object()) {
        error = "expected a recipe object";
        return std::nullopt;
    }
    Recipe r;
    r.sampleRate = static_cast<int>(reader.Number(recipe, "", "sampleRate", 48000, 8000, 96000));
    double length = reader.Number(recipe, "", "length", -1, 0, MAX_CLIP_SECONDS);
    r.gain = reader.Number(recipe, "", "gain", 1, 0, 10);
    r.normalize = reader.Number(recipe, "", "normalize", -1, 0, 1);
    reader.Known(recipe, "", "layers");
    auto it = recipe.find("layers");
    if (it == recipe.end() || !it->is_array() || it->empty())
        reader.Fail("layers", "expected a non-empty array");
    else {
        // Stops at the first bad layer. Layers after it go unread, which cannot cause a false
        // unknown-key message because the first error is the one kept.
        for (size_t i = 0; i < it->size() && reader.ok(); i++)
            r.layers.push_back(
                ReadLayer(reader, (*it)[i], "layers[" + std::to_string(i) + "]", r.sampleRate));
    }
    reader.FailOnUnknownKeys();
    if (!reader.ok()) {
        error = reader.error;
        return std::nullopt;
    }

    double end = 0;
    bool stereo = false;
    for (const Layer& layer : r.layers) {
        stereo = stereo || layer.pan != 0;
        // The release counts towards the end, so a clip without a given length keeps its tails.
        // One default layer ends at 0.1 + 0.01 = 0.11 s, or 5280 frames at 48 kHz.
        for (const Note& note : layer.notes)
            end = std::max(end, note.start + note.duration + layer.envelope.release);
    }
    // A length in the recipe wins over the computed end: a shorter one cuts the layers, a longer
    // one leaves silence behind them.
    if (length < 0) length = end;
    if (length > MAX_CLIP_SECONDS) {
        error = "length: the layers end after " + std::to_string(length) + " s, longer than the limit of " +
                std::to_string(MAX_CLIP_SECONDS) + " s";
        return std::nullopt;
    }
    r.frames = static_cast<size_t>(std::llround(length * r.sampleRate));
    if (r.frames == 0) {
        error = "length: the recipe renders no samples";
        return std::nullopt;
    }
    // One panned layer makes the whole clip stereo; with all layers centred, mono holds the same
    // sound in half the samples.
    r.channels = stereo ? 2 : 1;
    return r;
}

// Renders a recipe that ReadRecipe has accepted, interleaving left and right when stereo. It sums
// in double and converts to float after scaling, so layers may add up beyond 1 on the way.
std::vector<float> Mix(const Recipe& r)
{
    const size_t frames = r.frames;
    const bool stereo = r.channels == 2;
    std::vector<double> mix(frames * r.channels, 0.0);
    std::vector<double> voice(frames);
    for (size_t l = 0; l < r.layers.size(); l++) {
        const Layer& layer = r.layers[l];
        // RenderNote adds to the buffer, so the previous layer must be cleared out first.
        std::fill(voice.begin(), voice.end(), 0.0);
        // The seed moves on with the note's index, so repeated noise notes do not sound identical.
        for (size_t n = 0; n < layer.notes.size(); n++)
            RenderNote(layer, layer.notes[n], r.sampleRate, layer.seed + static_cast<uint32_t>(n) * 7919u,
                       voice);
        // Panning turns down the far side and leaves the near one at full gain: a pan of 0.5 gives
        // left 0.5 and right 1, the centre gives 1 and 1.
        double left = layer.gain * std::min(1.0, 1.0 - layer.pan);
        double right = layer.gain * std::min(1.0, 1.0 + layer.pan);
        for (size_t i = 0; i < frames; i++) {
            if (stereo) {
                mix[2 * i] += voice[i] * left;
                mix[2 * i + 1] += voice[i] * right;
            } else
                mix[i] += voice[i] * layer.gain;
        }
    }

    double peak = 0;
    for (double& s : mix) {
        s *= r.gain;
        peak = std::max(peak, std::fabs(s));
    }
    // Scale to the asked peak, and never let a recipe clip.
    double scale = 1.0;
    // The peak already includes the recipe's gain, so normalizing cancels any gain above 0. A
    // silent mix has no peak to divide by and stays as it is. Without normalizing, only loud mixes
    // change: a peak of 2 is scaled by 0.4995.
    if (r.normalize > 0 && peak > 0)
        scale = r.normalize / peak;
    else if (peak > 0.999)
        scale = 0.999 / peak;
    std::vector<float> samples(mix.size());
    for (size_t i = 0; i < mix.size(); i++)
        samples[i] = static_cast<float>(mix[i] * scale);
    return samples;
}
} // namespace

AudioClipResult Synth::Render(const nlohmann::json& recipe, const std::string& name)
{
    AudioClipResult result;
    std::optional<Recipe> r = ReadRecipe(recipe, result.error);
    if (!r) return result;
    result.clip = std::make_unique<AudioClip>(name, r->sampleRate, r->channels, Mix(*r));
    return result;
}

// Reports recipe errors right away, as Render does, but leaves the mixing to the function given to
// the clip. Size and format are known from the checks alone.
AudioClipResult Synth::RenderLater(const nlohmann::json& recipe, const std::string& name)
{
    AudioClipResult result;
    std::optional<Recipe> r = ReadRecipe(recipe, result.error);
    if (!r) return result;
    // Fits an int: 60 s at the highest rate of 96000 is 5,760,000 frames.
    const int frames = static_cast<int>(r->frames);
    const int sampleRate = r->sampleRate, channels = r->channels;
    // The function owns its copy of the checked recipe, so the caller's JSON may go away before it
    // runs.
    result.clip = std::make_unique<AudioClip>(name, sampleRate, channels, frames,
                                              [recipe = std::move(*r)] { return Mix(recipe); });
    return result;
}

AudioClipResult Synth::LoadRecipe(const std::string& path, const std::string& name)
{
    AudioClipResult result;
    std::ifstream file(path);
    if (!file) {
        result.error = path + ": cannot open";
        return result;
    }
    // The last argument turns off exceptions; broken JSON comes back as a discarded value instead.
    nlohmann::json recipe = nlohmann::json::parse(file, nullptr, false);
    if (recipe.is_discarded()) {
        result.error = path + ": not valid JSON";
        return result;
    }
    result = Render(recipe, name);
    // Recipe errors name just the field, so the file's path is put in front.
    if (!result) result.error = path + ": " + result.error;
    return result;
}

} // namespace Engine
