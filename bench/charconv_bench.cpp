// Float text conversions: the portable forms the web build uses, each beside std's (libstdc++) on the same
// values. One iteration converts a batch of 1024 values.
//   PortableShortestFloat/K   StdShortestFloat/K    shortest text of a float (K 0: game values, 1: random
//   bits) PortableShortestDouble/K  StdShortestDouble/K   the same for doubles PortableFixed2 StdFixed2 a
//   double with two decimals (coin displays) PortableParseFloat        StdParseFloat         reading floats
//   back from their shortest text PortableParseDouble       StdParseDouble
#include "engine/platform/web/PortableCharConv.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Times number-to-text and text-to-number conversion through two implementations, with a template
// flag choosing between them. The inputs are built from a fixed seed before the timed loop, so
// both sides of a pair convert the same values and setup stays out of the figures. Each pass folds
// its results into a volatile variable, which keeps the compiler from dropping the conversions.
// Small named wrappers give the template instances the names they are registered under.
volatile size_t sink = 0;
constexpr int BATCH = 1024;

// Values the game writes (coins, volumes, positions), or any bit pattern but inf and nan.
template <class T> std::vector<T> Values(bool randomBits)
{
    // The fixed seed gives each call with the same type and flag the same sequence, so separate
    // benchmarks stay comparable.
    std::mt19937_64 random(42);
    std::vector<T> values;
    while (values.size() < BATCH) {
        T value;
        if (randomBits) {
            uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
            // A rejected pattern adds nothing, so the loop draws again until the batch is full.
            if (!std::isfinite(value)) continue;
        } else {
            // The count so far picks the kind in turn: whole numbers 0 to 99999, hundredths 0.00
            // to 1.00, then signed thousandths.
            switch (values.size() % 3) {
            case 0:
                value = static_cast<T>(random() % 100000);
                break;
            case 1:
                value = static_cast<T>(random() % 101) / T(100);
                break;
            default:
                // The cast to int comes before the subtraction because unsigned arithmetic would
                // wrap: a remainder of 5 gives -99995, then -99.995.
                value = static_cast<T>(static_cast<int>(random() % 200000) - 100000) / T(1000);
                break;
            }
        }
        values.push_back(value);
    }
    return values;
}

// Both parsers read texts written by std, so neither depends on the portable writer.
template <class T> std::vector<std::string> Texts()
{
    std::vector<std::string> texts;
    char text[64];
    for (T value : Values<T>(true)) {
        auto [end, ec] = std::to_chars(text, text + sizeof text, value);
        // to_chars writes no terminating zero, so the end pointer sets the length.
        texts.emplace_back(text, end);
    }
    return texts;
}

template <class T, bool PORTABLE> void Shortest(benchmark::State& state)
{
    std::vector<T> values = Values<T>(state.range(0) != 0);
    char text[64];
    for (auto _ : state) {
        size_t length = 0;
        for (T value : values) {
            std::to_chars_result result = PORTABLE
                                              ? Engine::Portable::ToChars(text, text + sizeof text, value)
                                              : std::to_chars(text, text + sizeof text, value);
            length += static_cast<size_t>(result.ptr - text);
        }
        sink = sink + length;
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}

template <bool PORTABLE> void Fixed2(benchmark::State& state)
{
    // Game values keep the text short, at most "99999.00"; a random double near 1e308 would need
    // over 300 digits in fixed form and overflow the buffer.
    std::vector<double> values = Values<double>(false);
    char text[64];
    for (auto _ : state) {
        size_t length = 0;
        for (double value : values) {
            std::to_chars_result result =
                PORTABLE
                    ? Engine::Portable::ToChars(text, text + sizeof text, value, std::chars_format::fixed, 2)
                    : std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
            length += static_cast<size_t>(result.ptr - text);
        }
        sink = sink + length;
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}

template <class T, bool PORTABLE> void Parse(benchmark::State& state)
{
    std::vector<std::string> texts = Texts<T>();
    for (auto _ : state) {
        T total = 0;
        for (const std::string& text : texts) {
            T value = 0;
            if (PORTABLE)
                Engine::Portable::FromChars(text.data(), text.data() + text.size(), value);
            else
                std::from_chars(text.data(), text.data() + text.size(), value);
            // Random bit patterns can push the sum to infinity or nan, so it is only compared with
            // zero below; converting such a sum to an integer would be undefined.
            total += value;
        }
        sink = sink + static_cast<size_t>(total != 0);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}

void PortableShortestFloat(benchmark::State& state)
{
    Shortest<float, true>(state);
}
void StdShortestFloat(benchmark::State& state)
{
    Shortest<float, false>(state);
}
void PortableShortestDouble(benchmark::State& state)
{
    Shortest<double, true>(state);
}
void StdShortestDouble(benchmark::State& state)
{
    Shortest<double, false>(state);
}
void PortableFixed2(benchmark::State& state)
{
    Fixed2<true>(state);
}
void StdFixed2(benchmark::State& state)
{
    Fixed2<false>(state);
}
void PortableParseFloat(benchmark::State& state)
{
    Parse<float, true>(state);
}
void StdParseFloat(benchmark::State& state)
{
    Parse<float, false>(state);
}
void PortableParseDouble(benchmark::State& state)
{
    Parse<double, true>(state);
}
void StdParseDouble(benchmark::State& state)
{
    Parse<double, false>(state);
}

} // namespace

// The argument reaches Shortest as state.range(0), which it needs; Fixed2 and Parse never read
// one, so they register without.
BENCHMARK(PortableShortestFloat)->Arg(0)->Arg(1);
BENCHMARK(StdShortestFloat)->Arg(0)->Arg(1);
BENCHMARK(PortableShortestDouble)->Arg(0)->Arg(1);
BENCHMARK(StdShortestDouble)->Arg(0)->Arg(1);
BENCHMARK(PortableFixed2);
BENCHMARK(StdFixed2);
BENCHMARK(PortableParseFloat);
BENCHMARK(StdParseFloat);
BENCHMARK(PortableParseDouble);
BENCHMARK(StdParseDouble);
BENCHMARK_MAIN();
