// Object pool hand-out beside its baseline:
//  - hand-out and return of one object from a pool of 10, 100 and 1,000 objects where all but the last are in
//    use, so every request scans the whole list (the worst case of the lowest-index-first scan);
//  - the same through a component pool (GetPooledComponent);
//  - baseline: Instantiate plus DestroyImmediate of the same template.
// Every case sinks the copied field value of the object it got, and the run checks that all agree.
#include "core/pool/PoolManager.h"
#include "engine/content/FieldVisitor.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace Engine;
using namespace Lumora;

namespace {

const int TEMPLATE_VALUE = 17;

/// A spark effect stand-in: one behaviour with a field, one child with another.
class BenchSpark : public Behaviour
{
public:
    int value = 0;
    void Fields(FieldVisitor& v) override { v("value", value); }
};

volatile int sink;
int lastPooled = -1, lastGeneric = -1, lastBaseline = -1;

GameObject* SetUpScene()
{
    Application::Reset();
    Application::headless = true;
    GameObject::Create("Pool Manager")->AddComponent<PoolManager>();
    GameObject* t = GameObject::CreateIn(SceneManager::templateScene(), "Spark");
    t->AddComponent<BenchSpark>()->value = TEMPLATE_VALUE;
    GameObject* trail = GameObject::CreateIn(SceneManager::templateScene(), "Trail", t->transform());
    trail->AddComponent<BenchSpark>()->value = 1;
    return t;
}

/// Hands out every object but the last, so that only the last one is free.
template <class P>
void FillAllButLast(P& pool, int n)
{
    pool.Initialize();
    for (int i = 0; i < n - 1; ++i) pool.GetPooledObject();
}

void BM_PoolHandOutAndReturn(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    GameObject* t = SetUpScene();
    Pool pool(PoolSettings("Sparks", t, n, false));
    FillAllButLast(pool, n);
    for (auto _ : state) {
        GameObject* spark = pool.GetPooledObject();
        sink = spark->GetComponent<BenchSpark>()->value;
        spark->SetActive(false);
    }
    lastPooled = sink;
    if (pool.PooledObjects().size() != static_cast<size_t>(n)) state.SkipWithError("the pool grew");
    state.SetItemsProcessed(state.iterations());
}

void BM_ComponentPoolHandOutAndReturn(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    GameObject* t = SetUpScene();
    PoolGeneric<BenchSpark> pool(PoolSettings("Sparks", t, n, false));
    FillAllButLast(pool, n);
    for (auto _ : state) {
        BenchSpark* spark = pool.GetPooledComponent();
        sink = spark->value;
        spark->gameObject()->SetActive(false);
    }
    lastGeneric = sink;
    if (pool.PooledObjects().size() != static_cast<size_t>(n)) state.SkipWithError("the pool grew");
    state.SetItemsProcessed(state.iterations());
}

void BM_InstantiateAndDestroy(benchmark::State& state)
{
    GameObject* t = SetUpScene();
    for (auto _ : state) {
        GameObject* spark = Object::Instantiate(t);
        sink = spark->GetComponent<BenchSpark>()->value;
        Object::DestroyImmediate(spark);
    }
    lastBaseline = sink;
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_PoolHandOutAndReturn)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_ComponentPoolHandOutAndReturn)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_InstantiateAndDestroy);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Application::Reset();
    // Only cases that ran have a value; those that did must agree with each other.
    int values[] = {lastPooled, lastGeneric, lastBaseline};
    for (int v : values) {
        if (v != -1 && v != TEMPLATE_VALUE) {
            std::fprintf(stderr, "pool_bench: a case handed out the wrong object (value %d)\n", v);
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}
