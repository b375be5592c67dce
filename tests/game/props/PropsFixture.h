#pragma once

#include "engine/content/Prefab.h"
#include "engine/render/ParticleSystem.h"
#include "game/enemies/TargetBehaviour.h"
#include "game/hits/HitPoint.h"
#include "game/level/LevelStage.h"
#include "game/props/BarrierObstacle.h"
#include "game/props/FluidObstacle.h"
#include "game/props/InteractablePropBehaviour.h"
#include "game/props/PipeStreamBehaviour.h"
#include "game/props/ShockWaveBehaviour.h"
#include "tests/game/enemies/EnemyFixture.h"

#include <string>
#include <vector>

namespace Lumora::Sudsfire::Testing {

/// The enemies scene with a burst clip that can be told apart, and builders for the level props: a barrier
/// of spots and pieces, a fluid obstacle, a pipe with its shock wave, a stage listing obstacles.
class PropsFixture : public EnemyFixture
{
protected:
    void SetUp() override
    {
        settings.sounds.explostion = &burstClip;
        EnemyFixture::SetUp();
    }

    struct Barrier
    {
        BarrierObstacle* obstacle = nullptr;
        std::vector<HitPoint*> authoredSpots; // in the order they were authored
        std::vector<Engine::Rigidbody*> pieces;
        Engine::GameObject* wall = nullptr;
    };

    /// A barrier at z = 6 facing the origin: `spots` spots in a row at x = -1.5, 0, 1.5 ... (y = 1, on the
    /// "Interactable" layer), a kinematic piece behind each, an invisible wall and a blast point behind
    /// the middle.
    Barrier MakeBarrier(int spots, bool foamOnHit = true)
    {
        using namespace Engine;
        Barrier b;
        GameObject* root = GameObject::Create("Barrier");
        root->SetActive(false);
        root->transform()->SetPosition({0, 0, 6});
        b.obstacle = root->AddComponent<BarrierObstacle>();
        b.obstacle->spawnFoamOnHit = foamOnHit;
        b.obstacle->explosionForce = 2000;
        b.obstacle->explosionRadius = 10;
        GameObject* blast = GameObject::Create("Blast Point", root->transform());
        blast->transform()->SetLocalPosition({0, 1, 1});
        b.obstacle->explosionPoint = blast->transform();
        b.wall = GameObject::Create("Invisible Wall", root->transform());
        b.wall->SetLayer(PhysicsHelper::LAYER_ENVIRONMENT);
        b.wall->transform()->SetLocalPosition({0, 1, 0.6f});
        b.wall->AddComponent<BoxCollider>()->SetSize({8, 3, 0.2f});
        b.wall->SetActive(false);
        b.obstacle->invisibleCollider = b.wall;
        for (int i = 0; i < spots; ++i) {
            float x = -1.5f + 1.5f * static_cast<float>(i);
            GameObject* spot = GameObject::Create("Spot " + std::to_string(i), root->transform());
            spot->SetLayer(PhysicsHelper::LAYER_INTERACTABLE);
            spot->transform()->SetLocalPosition({x, 1, 0});
            spot->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.2f});
            auto* hitPoint = spot->AddComponent<HitPoint>();
            GameObject* foamAt = GameObject::Create("Foam Spot", spot->transform());
            hitPoint->foamSpawnTransform = foamAt->transform();
            b.authoredSpots.push_back(hitPoint);
            b.obstacle->hitPoints.emplace_back(hitPoint);

            GameObject* piece = GameObject::Create("Piece " + std::to_string(i), root->transform());
            piece->SetLayer(PhysicsHelper::LAYER_ENVIRONMENT);
            piece->transform()->SetLocalPosition({x, 1, 0.3f});
            piece->AddComponent<BoxCollider>()->SetSize({1, 1, 0.3f});
            auto* body = piece->AddComponent<Rigidbody>();
            body->SetIsKinematic(true);
            b.pieces.push_back(body);
            b.obstacle->obstacleRigidbodies.emplace_back(body);
        }
        root->SetActive(true);
        return b;
    }

    /// The barrier's lit spot: the one whose collider is on (none when no spot or several are lit).
    static HitPoint* LitSpot(const Barrier& b)
    {
        HitPoint* lit = nullptr;
        for (HitPoint* spot : b.authoredSpots) {
            if (!spot->ObjectCollider()->enabled()) continue;
            if (lit) return nullptr;
            lit = spot;
        }
        return lit;
    }

    /// A fluid obstacle with `spots` streaming spots as direct children.
    FluidObstacle* MakeFluid(int spots, Engine::Vector3 position = {0, 1, 5})
    {
        using namespace Engine;
        GameObject* root = GameObject::Create("Fluid");
        root->SetActive(false);
        root->transform()->SetPosition(position);
        auto* obstacle = root->AddComponent<FluidObstacle>();
        for (int i = 0; i < spots; ++i) {
            GameObject* spot = GameObject::Create("Spout " + std::to_string(i), root->transform());
            spot->SetLayer(PhysicsHelper::LAYER_INTERACTABLE);
            spot->transform()->SetLocalPosition({static_cast<float>(i), 0, 0});
            spot->AddComponent<BoxCollider>()->SetSize({0.3f, 0.3f, 0.3f});
            auto* fluid = spot->AddComponent<FluidHitPoint>();
            GameObject* stream = GameObject::Create("Stream", spot->transform());
            auto* particles = stream->AddComponent<ParticleSystem>();
            particles->settings().looping = true;
            fluid->streamParticleSystem = particles;
            fluid->foamSpawnTransform = spot->transform();
        }
        root->SetActive(true);
        return obstacle;
    }

    /// A stage (no level around it) that lists these enemies.
    static LevelStage* MakeStage(const std::vector<BaseEnemy*>& enemies)
    {
        auto* stage = Engine::GameObject::Create("Stage")->AddComponent<LevelStage>();
        for (BaseEnemy* e : enemies)
            stage->enemies.emplace_back(e);
        return stage;
    }

    /// A shock wave volume (inactive) and the point it starts from, at `from` looking along +z.
    ShockWaveBehaviour* MakeWave(Engine::Vector3 from = {0, 1, 0})
    {
        using namespace Engine;
        GameObject* volume = GameObject::Create("Shock Wave");
        volume->SetLayer(LayerMask::NameToLayer("Ignore Raycast"));
        auto* box = volume->AddComponent<BoxCollider>();
        box->SetSize({4, 3, 3});
        box->SetIsTrigger(true);
        volume->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* wave = volume->AddComponent<ShockWaveBehaviour>();
        volume->SetActive(false);
        waveStart = GameObject::Create("Pipe Mouth")->transform();
        waveStart->SetPosition(from);
        return wave;
    }

    /// Steps frames until the next physics step has run.
    void StepPhysicsStep()
    {
        int before = Tween::FixedUpdateFramesCount();
        for (int i = 0; i < 10 && Tween::FixedUpdateFramesCount() == before; ++i)
            StepFrames(1);
    }

    Engine::Transform* waveStart = nullptr;
    Engine::AudioClip burstClip{"test burst", 48000, 1, std::vector<float>(96000, 0.1f)}; // 2 s
};

} // namespace Lumora::Sudsfire::Testing
