// The tween engine's hot paths beside their baselines, for 1,000 / 10,000 / 100,000 running tweens:
//  - one step of the every-frame list with DoFloat cases (QuadOut; callback a lambda, and the same through a
//    std::function) vs a plain loop over an array of structs doing the same eased interpolation and write
//    (the limit) vs the same tweens in tweeny;
//  - the same with DOMove cases on transforms (the plain loop and tweeny write the same transforms);
//  - starting and completing 10,000 delayed calls vs starting 10,000 tweeny tweens, with heap allocations
//    counted per start.
// Per tween-step figures are the "ns_per_tween" counters. Before timing, the engine's and the plain loop's
// results are compared; a mismatch stops the benchmark with an error.
#include "core/tween/TransformTweens.h"
#include "core/tween/Tween.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"

#include <benchmark/benchmark.h>
#include <tweeny.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

using namespace Lumora;
using Engine::GameObject;
using Engine::Transform;
using Engine::Vector3;

// ---- heap allocations, counted while `countAllocations` is set ----

namespace {
std::atomic<long long> allocations{0};
bool countAllocations = false;
} // namespace

// Replaces the global new for the whole program, so allocations made inside the engine, tweeny and
// the standard library are counted too. A zero size asks malloc for one byte, because malloc(0)
// may return null, which would be taken for a failure and throw.
void* operator new(std::size_t size)
{
    if (countAllocations) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align)
{
    if (countAllocations) allocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 40 bytes at alignment 32 give (40 + 31) / 32 * 32 = 64.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
// Not inlined, so that the compiler does not pair a visible free with a replaced new.
__attribute__((noinline)) void operator delete(void* p) noexcept
{
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

namespace {

constexpr float DT = 1.0f / 60.0f;
// A step adds DT / LONG_TIME, about 1.67e-8, to a case's progress, so some 60 million steps fit
// before one could finish and leave the list. If cases ended earlier, later iterations would time
// a shorter list.
constexpr float LONG_TIME = 1.0e6f;          // seconds: the cases stay running for the whole measurement
constexpr int TWEENY_LONG_TIME = 1000000000; // tweeny units (ms)
// Stays an int: tweeny's step reads an integer as a time and a float as a fraction of the whole
// tween. At 16 per step, 1,000,000,000 lasts 62.5 million steps.
constexpr int TWEENY_DT = 16;

// Writes to a volatile must happen, so storing a result here keeps the compiler from dropping the
// work that produced it.
volatile float sink;

// Call it after the timing loop, when iterations() holds the final count. kIsRate divides the
// tween-steps by the elapsed seconds and kInvert turns that over: 1e9 tween-steps in 2 s give 5e8
// per second, inverted 2e-9 s, which the console prints as 2n.
void PerTween(benchmark::State& state, int n)
{
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

float QuadOut(float p)
{
    // Equals p * (2 - p): 0 gives 0, 0.5 gives 0.75, 1 gives 1. FloatsAgree and MovesAgree compare
    // without tolerance, so even a rounding difference from the engine's easing could fail them.
    return -(p * (p - 2.0f));
}

// The plain loop's tween: the same state update and eased write as a running case.
struct PlainFloatTween
{
    // state is the progress from 0 to 1, not a time. target points into a vector owned by the
    // caller, which must neither grow nor be destroyed while the tweens are stepped.
    float startValue, resultValue, state, duration;
    float* target;
};

void StepPlain(std::vector<PlainFloatTween>& tweens, float dt)
{
    for (PlainFloatTween& t : tweens) {
        // Clamped at both ends: with duration 0.1 and state 0.9, a 1/60 s step gives about 1.067,
        // which is stored as 1. A negative dt cannot take the state below 0.
        float s = t.state + dt / t.duration;
        t.state = s > 1.0f ? 1.0f : (s < 0.0f ? 0.0f : s);
        *t.target = t.startValue + (t.resultValue - t.startValue) * QuadOut(t.state);
    }
}

struct PlainMoveTween
{
    Vector3 startValue, resultValue;
    float state, duration;
    Transform* target;
};

void StepPlain(std::vector<PlainMoveTween>& tweens, float dt)
{
    for (PlainMoveTween& t : tweens) {
        float s = t.state + dt / t.duration;
        t.state = s > 1.0f ? 1.0f : (s < 0.0f ? 0.0f : s);
        // LerpUnclamped is enough because the state is already clamped. Writing through
        // SetPosition makes this loop pay for the transform's own update as well.
        t.target->SetPosition(Vector3::LerpUnclamped(t.startValue, t.resultValue, QuadOut(t.state)));
    }
}

void StepEngine()
{
    Tween::StepList(TweenType::Update, DT, DT, 1.0f);
}

float ValueOf(int i)
{
    // Repeats after 97 values and runs from 1 (i = 0) to 49 (i = 96). Zero does not occur, so a
    // result that is still 0 after stepping means that nothing moved.
    return static_cast<float>(i % 97) * 0.5f + 1.0f;
}

// ---- DoFloat ----

// With a lambda the case keeps the lambda itself; through a std::function (as a caller that stores its
// callbacks that way would pass it) the step makes one more indirect call.
template <bool STD_FUNCTION = false> void StartFloatCases(int n, std::vector<float>& values)
{
    Tween::Init(n, 0, 0);
    for (int i = 0; i < n; i++) {
        auto write = [slot = &values[i]](float v) { *slot = v; };
        if constexpr (STD_FUNCTION) {
            Tween::DoFloat(0.0f, ValueOf(i), LONG_TIME, std::function<void(float)>(write))
                ->SetEasing(Ease::Type::QuadOut);
        } else {
            Tween::DoFloat(0.0f, ValueOf(i), LONG_TIME, write)->SetEasing(Ease::Type::QuadOut);
        }
    }
}

std::vector<PlainFloatTween> MakePlainFloats(int n, std::vector<float>& values)
{
    std::vector<PlainFloatTween> tweens(n);
    for (int i = 0; i < n; i++)
        tweens[i] = {0.0f, ValueOf(i), 0.0f, LONG_TIME, &values[i]};
    return tweens;
}

// The engine and the plain loop must write the same values before either is timed.
template <bool STD_FUNCTION = false> bool FloatsAgree(int n)
{
    std::vector<float> engineValues(n), plainValues(n);
    StartFloatCases<STD_FUNCTION>(n, engineValues);
    std::vector<PlainFloatTween> plain = MakePlainFloats(n, plainValues);
    for (int step = 0; step < 5; step++) {
        StepEngine();
        StepPlain(plain, DT);
    }
    // Vector equality compares the floats exactly. The nonzero test rules out a false match in
    // which neither side wrote anything and both vectors kept their zeros; it needs n to be at
    // least 1.
    bool same = engineValues == plainValues && engineValues[n - 1] != 0.0f;
    // Runs before the vectors go out of scope, as the cases write through pointers into
    // engineValues.
    Tween::Init(0, 0, 0);
    return same;
}

template <bool STD_FUNCTION> void DoFloatEngine(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    // The comparison runs outside the timed loop, for the same n that is measured. On a mismatch
    // the error is recorded and the return leaves before any case is started for timing.
    if (!FloatsAgree<STD_FUNCTION>(n)) {
        state.SkipWithError("engine and plain loop disagree");
        return;
    }
    std::vector<float> values(n);
    StartFloatCases<STD_FUNCTION>(n, values);
    for (auto _ : state) {
        StepEngine();
        sink = values[n - 1];
    }
    PerTween(state, n);
    Tween::Init(0, 0, 0);
}

void BM_DoFloat_Engine(benchmark::State& state)
{
    DoFloatEngine<false>(state);
}

void BM_DoFloat_EngineStdFunction(benchmark::State& state)
{
    DoFloatEngine<true>(state);
}

void BM_DoFloat_PlainLoop(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<float> values(n);
    std::vector<PlainFloatTween> plain = MakePlainFloats(n, values);
    for (auto _ : state) {
        StepPlain(plain, DT);
        sink = values[n - 1];
    }
    PerTween(state, n);
}

void BM_DoFloat_Tweeny(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<float> values(n);
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(n);
    for (int i = 0; i < n; i++) {
        tweens.push_back(
            tweeny::from(0.0f).to(ValueOf(i)).during(TWEENY_LONG_TIME).via(tweeny::easing::quadraticOut));
    }
    for (auto _ : state) {
        for (int i = 0; i < n; i++)
            values[i] = tweens[i].step(TWEENY_DT);
        sink = values[n - 1];
    }
    // Tweeny is stepped by 16 ms, not 1/60 s, so its values are not compared exactly with the
    // engine's; having left zero is the test. It comes after the loop because values starts out
    // all zero.
    if (values[n - 1] == 0.0f) state.SkipWithError("tweeny did not move");
    PerTween(state, n);
}

// ---- DOMove ----

std::vector<Transform*> MakeTransforms(int n)
{
    Engine::Application::Reset();
    std::vector<Transform*> transforms(n);
    for (int i = 0; i < n; i++)
        transforms[i] = GameObject::Create("Moving")->transform();
    return transforms;
}

Vector3 TargetOf(int i)
{
    return {ValueOf(i), 1.0f, -ValueOf(i)};
}

void StartMoveCases(const std::vector<Transform*>& transforms)
{
    Tween::Init(static_cast<int>(transforms.size()), 0, 0);
    for (size_t i = 0; i < transforms.size(); i++) {
        DOMove(transforms[i], TargetOf(static_cast<int>(i)), LONG_TIME)->SetEasing(Ease::Type::QuadOut);
    }
}

std::vector<PlainMoveTween> MakePlainMoves(const std::vector<Transform*>& transforms)
{
    std::vector<PlainMoveTween> tweens(transforms.size());
    for (size_t i = 0; i < transforms.size(); i++) {
        // The start is read from the transform here, so the tweens must be built before anything
        // moves it.
        tweens[i] = {transforms[i]->position(), TargetOf(static_cast<int>(i)), 0.0f, LONG_TIME,
                     transforms[i]};
    }
    return tweens;
}

bool MovesAgree(int n)
{
    std::vector<Transform*> engine = MakeTransforms(n);
    std::vector<Transform*> plain(n);
    // These are created by hand because a second MakeTransforms would reset the application that
    // holds the engine's set.
    for (int i = 0; i < n; i++)
        plain[i] = GameObject::Create("Plain")->transform();
    StartMoveCases(engine);
    std::vector<PlainMoveTween> plainTweens = MakePlainMoves(plain);
    for (int step = 0; step < 5; step++) {
        StepEngine();
        StepPlain(plainTweens, DT);
    }
    // Starts false if the last object still has x = 0, so two sets that both stood still do not
    // pass as equal. The loop then stops at the first difference.
    bool same = engine[n - 1]->position().x != 0.0f;
    for (int i = 0; i < n && same; i++) {
        Vector3 a = engine[i]->position(), b = plain[i]->position();
        same = a.x == b.x && a.y == b.y && a.z == b.z;
    }
    // Goes before the reset, while the transforms that the cases were started on still exist.
    Tween::Init(0, 0, 0);
    Engine::Application::Reset();
    return same;
}

void BM_DOMove_Engine(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    if (!MovesAgree(n)) {
        state.SkipWithError("engine and plain loop disagree");
        return;
    }
    std::vector<Transform*> transforms = MakeTransforms(n);
    StartMoveCases(transforms);
    for (auto _ : state) {
        StepEngine();
        sink = transforms[n - 1]->localPosition().x;
    }
    PerTween(state, n);
    Tween::Init(0, 0, 0);
    Engine::Application::Reset();
}

void BM_DOMove_PlainLoop(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Transform*> transforms = MakeTransforms(n);
    std::vector<PlainMoveTween> plain = MakePlainMoves(transforms);
    for (auto _ : state) {
        StepPlain(plain, DT);
        sink = transforms[n - 1]->localPosition().x;
    }
    PerTween(state, n);
    Engine::Application::Reset();
}

void BM_DOMove_Tweeny(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Transform*> transforms = MakeTransforms(n);
    std::vector<tweeny::tween<float, float, float>> tweens;
    tweens.reserve(n);
    for (int i = 0; i < n; i++) {
        Vector3 from = transforms[i]->position(), to = TargetOf(i);
        tweens.push_back(tweeny::from(from.x, from.y, from.z)
                             .to(to.x, to.y, to.z)
                             .during(TWEENY_LONG_TIME)
                             .via(tweeny::easing::quadraticOut));
    }
    for (auto _ : state) {
        for (int i = 0; i < n; i++) {
            const auto& v = tweens[i].step(TWEENY_DT);
            transforms[i]->SetPosition({std::get<0>(v), std::get<1>(v), std::get<2>(v)});
        }
        sink = transforms[n - 1]->localPosition().x;
    }
    PerTween(state, n);
    Engine::Application::Reset();
}

// ---- starting ----

constexpr int STARTS = 10000;

// Starts 10,000 delayed calls and runs the step in which they all complete and leave the list.
void BM_DelayedCall_StartAndComplete(benchmark::State& state)
{
    Tween::Init(STARTS, 0, 0);
    int calls = 0;
    auto round = [&calls] {
        for (int i = 0; i < STARTS; i++)
            Tween::DelayedCall(0.01f, [&calls] { calls++; });
        // The 0.02 s step is longer than the 0.01 s delay, so one step completes the calls started
        // just before it and the next round begins with an empty list.
        Tween::StepList(TweenType::Update, 0.02f, 0.02f, 1.0f);
    };
    round(); // warms the case memory up
    // Read after the warm-up round, so the count covers the timed rounds alone; the flag is
    // cleared again before the counters below are created.
    long long before = allocations.load();
    countAllocations = true;
    for (auto _ : state)
        round();
    countAllocations = false;
    long long allocated = allocations.load() - before;
    sink = static_cast<float>(calls);
    // The warm-up round also counted, hence the + 1: 3 iterations must give 40,000 calls.
    if (calls != STARTS * static_cast<int>(state.iterations() + 1))
        state.SkipWithError("missed delayed calls");
    state.SetItemsProcessed(state.iterations() * STARTS);
    state.counters["ns_per_start"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * STARTS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_start"] =
        static_cast<double>(allocated) / (static_cast<double>(state.iterations()) * STARTS);
    Tween::Init(0, 0, 0);
}

void BM_Tweeny_Start(benchmark::State& state)
{
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(STARTS);
    long long before = allocations.load();
    countAllocations = true;
    for (auto _ : state) {
        // clear keeps the capacity reserved above, so the vector itself adds no allocation to the
        // count. Destroying the previous round's tweens is part of the timed work.
        tweens.clear();
        for (int i = 0; i < STARTS; i++)
            tweens.push_back(tweeny::from(0.0f).to(1.0f).during(10));
        sink = tweens.back().step(TWEENY_DT);
    }
    countAllocations = false;
    long long allocated = allocations.load() - before;
    state.SetItemsProcessed(state.iterations() * STARTS);
    state.counters["ns_per_start"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * STARTS,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_start"] =
        static_cast<double>(allocated) / (static_cast<double>(state.iterations()) * STARTS);
}

} // namespace

// Arg is the n read by state.range(0). The engine, plain and tweeny variants get the same sizes,
// so their rows can be compared.
BENCHMARK(BM_DoFloat_Engine)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_DoFloat_EngineStdFunction)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_DoFloat_PlainLoop)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_DoFloat_Tweeny)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_DOMove_Engine)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_DOMove_PlainLoop)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_DOMove_Tweeny)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_DelayedCall_StartAndComplete);
BENCHMARK(BM_Tweeny_Start);

BENCHMARK_MAIN();
