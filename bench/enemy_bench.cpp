// A stage of ten enemies per frame beside the parts they are made of, in one run:
//  - living: the enemy prefab (animator, IK rig, kinematic ragdoll following the bones, the enemy's own
//    physics step) against the same prefab with its CharacterEnemy and rig builder taken off, which leaves
//    exactly the animation and the kinematic bodies;
//  - dead: the same ten after death, once their ragdolls have settled, against the first second of their
//    fall (all bodies awake).
// Goal: living <= 1.3x its baseline; settled <= 0.10x falling.
#include "core/startup/TweenInitModule.h"
#include "core/tween/Tween.h"
#include "engine/animation/Rig.h"
#include "engine/content/Assets.h"
#include "engine/content/Prefab.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "game/enemies/CharacterEnemy.h"
#include "game/session/PhysicsHelper.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

using namespace Engine;
using namespace Lumora;
using namespace Lumora::Sudsfire;

namespace {

constexpr float FRAME = 1.0f / 60.0f;
constexpr int ENEMIES = 10;

/// A floor and ten enemies in two rows; `bare` takes the enemy logic and IK off (the baseline).
std::vector<CharacterEnemy*> BuildStage(bool bare)
{
    Application::Reset();
    Assets::UnloadAll();
    Application::headless = true;
    if (auto error = Physics::LoadSettings()) std::fprintf(stderr, "%s\n", error->ToString().c_str());
    PhysicsHelper::Init();
    GameObject* runner = GameObject::Create("Initialiser");
    TweenInitModule module;
    module.CreateComponent(*runner);

    GameObject* floor = GameObject::Create("Floor");
    floor->SetLayer(PhysicsHelper::LAYER_FLOOR);
    floor->transform()->SetPosition({0, -0.5f, 6});
    floor->AddComponent<BoxCollider>()->SetSize({30, 1, 30});

    GameObject* prefab = Assets::GetPrefab("prefabs/enemies/enemy_standing");
    if (!prefab) std::abort();
    std::vector<CharacterEnemy*> enemies;
    for (int i = 0; i < ENEMIES; ++i) {
        GameObject* go = Object::Instantiate(prefab);
        go->transform()->SetPosition({-4.0f + 2.0f * (i % 5), 0, 5.0f + 3.0f * (i / 5)});
        auto* enemy = go->GetComponent<CharacterEnemy>();
        if (bare) {
            Object::DestroyImmediate(go->GetComponent<RigBuilder>());
            Object::DestroyImmediate(enemy);
            enemy = nullptr;
        }
        enemies.push_back(enemy);
    }
    Application::Step(FRAME);
    return enemies;
}

void LivingFrames(benchmark::State& state, bool bare)
{
    BuildStage(bare);
    for (int i = 0; i < 30; ++i)
        Application::Step(FRAME);
    for (auto _ : state)
        Application::Step(FRAME);
    Application::Reset();
}

void BM_LivingEnemies(benchmark::State& state)
{
    LivingFrames(state, false);
}
void BM_LivingBaseline_AnimationAndKinematicBodies(benchmark::State& state)
{
    LivingFrames(state, true);
}

void DeadFrames(benchmark::State& state, bool settled)
{
    std::vector<CharacterEnemy*> enemies = BuildStage(false);
    for (CharacterEnemy* e : enemies)
        e->Die();
    if (settled)
        for (int i = 0; i < 600; ++i)
            Application::Step(FRAME); // ten seconds: the bodies sleep
    int frames = 0;
    for (auto _ : state) {
        Application::Step(FRAME);
        // The falling case starts each second of fall anew, outside the timing.
        if (!settled && ++frames == 60) {
            state.PauseTiming();
            enemies = BuildStage(false);
            for (CharacterEnemy* e : enemies)
                e->Die();
            frames = 0;
            state.ResumeTiming();
        }
    }
    Application::Reset();
}

void BM_DeadEnemiesSettled(benchmark::State& state)
{
    DeadFrames(state, true);
}
void BM_DeadEnemiesFalling(benchmark::State& state)
{
    DeadFrames(state, false);
}

} // namespace

BENCHMARK(BM_LivingEnemies);
BENCHMARK(BM_LivingBaseline_AnimationAndKinematicBodies);
BENCHMARK(BM_DeadEnemiesSettled);
BENCHMARK(BM_DeadEnemiesFalling);

BENCHMARK_MAIN();
