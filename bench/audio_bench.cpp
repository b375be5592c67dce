// Mixing cost of one 10 ms output buffer (480 frames at 48 kHz) with 8 and 32 playing sources at mixed
// pitches, beside the baseline: a plain sum of the same, already resampled, samples. And a headless frame's
// audio (1/60 s without a device): the voices moved on unmixed, beside mixing it for nobody (the baseline).
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Engine;

namespace {

constexpr int BUFFER_FRAMES = AudioMixer::SAMPLE_RATE / 100;
constexpr float PITCHES[] = {1.0f, 0.5f, 1.25f, 2.0f, 0.8f, 1.5f, 1.0f, 0.75f};

struct Scene
{
    std::vector<std::unique_ptr<AudioClip>> clips;
    AudioMixer mixer;
    std::vector<VoiceId> voices;
};

std::unique_ptr<AudioClip> NoisyTone(int index)
{
    std::vector<float> samples(48000);
    unsigned state = 12345u + static_cast<unsigned>(index);
    for (size_t i = 0; i < samples.size(); i++) {
        state = state * 1664525u + 1013904223u;
        float noise = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
        samples[i] = 0.3f * std::sin(0.05f * static_cast<float>(i) * (1 + index % 5)) + 0.1f * noise;
    }
    return std::make_unique<AudioClip>("tone", index % 3 == 0 ? 44100 : 48000, 1, std::move(samples));
}

void AddVoices(Scene& scene, int count, int first = 0)
{
    for (int i = first; i < first + count; i++) {
        scene.clips.push_back(NoisyTone(i));
        VoiceId voice = scene.mixer.CreateVoice();
        scene.mixer.SetClip(voice, scene.clips.back().get());
        scene.mixer.SetPitch(voice, PITCHES[i % 8]);
        // Quiet enough that the sum never reaches the output clamp, so both cases compute the same values.
        scene.mixer.SetVolume(voice, 0.02f);
        scene.mixer.SetLoop(voice, true);
        scene.mixer.Play(voice);
        scene.voices.push_back(voice);
    }
}

// Each source's output for the next buffer on its own (resampled and scaled), as the baseline's input.
std::vector<std::vector<float>> RenderSeparately(int count)
{
    std::vector<std::vector<float>> buffers;
    for (int i = 0; i < count; i++) {
        Scene single;
        AddVoices(single, 1, i);
        std::vector<float> out(BUFFER_FRAMES * AudioMixer::CHANNELS);
        single.mixer.Mix(out.data(), BUFFER_FRAMES);
        buffers.push_back(std::move(out));
    }
    return buffers;
}

void PlainSum(const std::vector<std::vector<float>>& buffers, std::vector<float>& out)
{
    std::fill(out.begin(), out.end(), 0.0f);
    for (const std::vector<float>& b : buffers)
        for (size_t i = 0; i < out.size(); i++)
            out[i] += b[i];
}

// Both cases must produce the same buffer, or the comparison means nothing.
void CheckSameOutput(int count)
{
    Scene scene;
    AddVoices(scene, count);
    std::vector<float> mixed(BUFFER_FRAMES * AudioMixer::CHANNELS), summed(mixed.size());
    scene.mixer.Mix(mixed.data(), BUFFER_FRAMES);
    PlainSum(RenderSeparately(count), summed);
    for (size_t i = 0; i < mixed.size(); i++) {
        if (std::fabs(mixed[i] - summed[i]) > 1e-5f) {
            std::fprintf(stderr, "audio_bench: mixer and plain sum differ at %zu: %f vs %f\n", i, mixed[i],
                         summed[i]);
            std::abort();
        }
    }
}

volatile float sink;

void BM_MixBuffer(benchmark::State& state)
{
    int count = static_cast<int>(state.range(0));
    CheckSameOutput(count);
    Scene scene;
    AddVoices(scene, count);
    std::vector<float> out(BUFFER_FRAMES * AudioMixer::CHANNELS);
    for (auto _ : state) {
        scene.mixer.Mix(out.data(), BUFFER_FRAMES);
        sink = out[BUFFER_FRAMES];
    }
    state.SetItemsProcessed(state.iterations() * count * BUFFER_FRAMES);
}

void BM_PlainSumBaseline(benchmark::State& state)
{
    int count = static_cast<int>(state.range(0));
    std::vector<std::vector<float>> buffers = RenderSeparately(count);
    std::vector<float> out(BUFFER_FRAMES * AudioMixer::CHANNELS);
    for (auto _ : state) {
        PlainSum(buffers, out);
        sink = out[BUFFER_FRAMES];
    }
    state.SetItemsProcessed(state.iterations() * count * BUFFER_FRAMES);
}

} // namespace

// One frame's audio without a device: moved on unmixed (0), or mixed and dropped as before (1).
void BM_HeadlessFrameAudio(benchmark::State& state)
{
    Scene scene;
    AddVoices(scene, 8);
    scene.mixer.mixUnheard = state.range(0) != 0;
    for (auto _ : state)
        scene.mixer.Advance(1.0 / 60.0);
    sink = static_cast<float>(scene.mixer.framesMixed());
    state.counters["rendered"] = static_cast<double>(scene.mixer.framesRendered());
}

BENCHMARK(BM_MixBuffer)->Arg(8)->Arg(32);
BENCHMARK(BM_HeadlessFrameAudio)->ArgName("mixUnheard")->Arg(0)->Arg(1);
BENCHMARK(BM_PlainSumBaseline)->Arg(8)->Arg(32);

BENCHMARK_MAIN();
