// Engine host hot paths beside their baselines:
//  - Update of 10,000 behaviours through the frame loop's list vs a plain virtual-call loop;
//  - world position of a transform 6 levels deep after the root moved vs multiplying the six matrices;
//  - Instantiate of a 60-object prefab vs building the same tree by hand.
#include "engine/content/FieldVisitor.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/internal/World.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Engine;

namespace {

// Both engine cases call this one-line Update, so any difference between them comes from how the
// call is reached and not from its body.
class Counter : public Behaviour
{
public:
    int count = 0;
    void Update() override { ++count; }
};

// A bare base with one virtual call, owned by unique_ptr and outside any scene. This is the floor
// that the behaviour cases are compared with.
struct PlainBase
{
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct PlainCounter : PlainBase
{
    int count = 0;
    void Update() override { ++count; }
};

// Totals are written to a volatile so the compiler must produce them and can't drop the counting
// loops as dead code.
volatile long long sink;

void BM_BehaviourUpdate(benchmark::State& state)
{
    Application::Reset();
    const int n = static_cast<int>(state.range(0));
    std::vector<Counter*> counters;
    for (int i = 0; i < n; ++i) counters.push_back(GameObject::Create("C")->AddComponent<Counter>());
    Application::Step(0.0f); // runs Start
    // RunUpdate is called directly, so the rest of Application::Step stays out of the measurement.
    // Step ran once before the timing, which keeps the Start work out too.
    for (auto _ : state) Internal::World::Get().RunUpdate();
    long long total = 0;
    for (Counter* c : counters) total += c->count;
    sink = total;
    // An item is one behaviour call, not one pass: with n = 10,000, 500 iterations report
    // 5,000,000 items.
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["calls"] = static_cast<double>(total);
    Application::Reset();
}
BENCHMARK(BM_BehaviourUpdate)->Arg(10000);

// The same behaviour objects (same size, same places in memory) called through a plain loop: what the
// frame loop's bookkeeping costs on top of the calls themselves.
void BM_SameObjectsVirtualLoop(benchmark::State& state)
{
    Application::Reset();
    const int n = static_cast<int>(state.range(0));
    std::vector<Behaviour*> list;
    for (int i = 0; i < n; ++i) list.push_back(GameObject::Create("C")->AddComponent<Counter>());
    for (auto _ : state) {
        for (Behaviour* b : list) b->Update();
        // Makes the compiler treat memory as read here, so it can't fold the increments of several
        // passes into a single addition.
        benchmark::ClobberMemory();
    }
    long long total = 0;
    // The downcast needs no check because the list is filled with Counter objects alone.
    for (Behaviour* b : list) total += static_cast<Counter*>(b)->count;
    sink = total;
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["calls"] = static_cast<double>(total);
    Application::Reset();
}
BENCHMARK(BM_SameObjectsVirtualLoop)->Arg(10000);

void BM_PlainVirtualUpdate(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<PlainBase>> items;
    for (int i = 0; i < n; ++i) items.push_back(std::make_unique<PlainCounter>());
    for (auto _ : state) {
        for (auto& p : items) p->Update();
        benchmark::ClobberMemory();
    }
    long long total = 0;
    for (auto& p : items) total += static_cast<PlainCounter&>(*p).count;
    sink = total;
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["calls"] = static_cast<double>(total);
}
BENCHMARK(BM_PlainVirtualUpdate)->Arg(10000);

void BM_DeepWorldPosition(benchmark::State& state)
{
    Application::Reset();
    Transform* t = GameObject::Create("L0")->transform();
    Transform* root = t;
    // Five children below the root give the six levels. t moves down with each step, so it ends as
    // the deepest transform, L5, while root keeps L0.
    for (int i = 1; i < 6; ++i) {
        Transform* c = GameObject::Create("L" + std::to_string(i), t)->transform();
        c->SetLocalPosition({1, 0.5f, 0});
        c->SetLocalEulerAngles({0, 15, 5});
        t = c;
    }
    float x = 0;
    double acc = 0;
    for (auto _ : state) {
        x += 0.001f;
        // Moving the root in each iteration makes the position read below depend on a fresh change
        // five levels up, so the update cost is part of the timing.
        root->SetLocalPosition({x, 0, 0});
        acc += t->position().x;
    }
    sink = static_cast<long long>(acc);
    Application::Reset();
}
BENCHMARK(BM_DeepWorldPosition);

void BM_DeepWorldPositionBaseline(benchmark::State& state)
{
    // Slot 0 is left for the loop, which fills it with the moving root. Slots 1 to 5 hold the same
    // offset and angles as the children in BM_DeepWorldPosition.
    Matrix4x4 locals[6];
    for (int i = 1; i < 6; ++i) locals[i] = Matrix4x4::TRS({1, 0.5f, 0}, Quaternion::Euler(0, 15, 5), Vector3::one());
    float x = 0;
    double acc = 0;
    for (auto _ : state) {
        x += 0.001f;
        locals[0] = Matrix4x4::TRS({x, 0, 0}, Quaternion::identity(), Vector3::one());
        Matrix4x4 world = locals[0];
        // Parents stand on the left: world = L0 * L1 * ... * L5. Matrix products don't commute, so
        // the order must run from root to leaf. One iteration costs one TRS and five products.
        for (int i = 1; i < 6; ++i) world = world * locals[i];
        acc += world.GetPosition().x;
    }
    sink = static_cast<long long>(acc);
}
BENCHMARK(BM_DeepWorldPositionBaseline);

// Carries a float, an int, a colour and a reference, so copying a tree has to deal with several
// kinds of field.
class Part : public Behaviour
{
public:
    float size = 1;
    int hits = 2;
    Color tint = Color::white();
    Ref<Transform> link;
    void Fields(FieldVisitor& v) override
    {
        v("size", size);
        v("hits", hits);
        v("tint", tint);
        v("link", link);
    }
};

// Both cases build their tree here, so they compare the same shape: 1 + 5 * 11 + 4 = 60 objects,
// of which 56 carry a Part, since the extras have none.
GameObject* BuildTree(Scene& scene)
{
    // 60 objects: a root, 5 limbs of 11 bones, 4 extras.
    GameObject* root = GameObject::CreateIn(scene, "Enemy");
    root->AddComponent<Part>();
    for (int limb = 0; limb < 5; ++limb) {
        Transform* parent = root->transform();
        for (int b = 0; b < 11; ++b) {
            GameObject* bone = GameObject::CreateIn(scene, "Bone", parent);
            bone->transform()->SetLocalPosition({0, 0.1f, 0});
            // The link points from a bone back to the root of its own tree, which gives
            // Instantiate references inside the hierarchy to handle.
            bone->AddComponent<Part>()->link.Reset(root->transform());
            // The next bone hangs below this one, so a limb is a chain 11 deep and not 11
            // siblings.
            parent = bone->transform();
        }
    }
    for (int i = 0; i < 4; ++i) GameObject::CreateIn(scene, "Extra", root->transform());
    return root;
}

void BM_Instantiate60(benchmark::State& state)
{
    Application::Reset();
    GameObject* templ = BuildTree(SceneManager::templateScene());
    for (auto _ : state) {
        GameObject* copy = Object::Instantiate(templ);
        // Destroying the copy inside the loop keeps the scene from growing. BM_BuildByHand60 does
        // the same, so this cost is in both results.
        Object::DestroyImmediate(copy);
    }
    Application::Reset();
}
BENCHMARK(BM_Instantiate60);

void BM_BuildByHand60(benchmark::State& state)
{
    Application::Reset();
    for (auto _ : state) {
        GameObject* copy = BuildTree(SceneManager::GetActiveScene());
        Object::DestroyImmediate(copy);
    }
    Application::Reset();
}
BENCHMARK(BM_BuildByHand60);

} // namespace

BENCHMARK_MAIN();
