#pragma once

#include "core/audio/AudioController.h"
#include "core/pool/Pool.h"
#include "core/pool/PoolManager.h"
#include "core/startup/TweenInitModule.h"
#include "core/tween/Tween.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "game/session/GameController.h"
#include "game/session/PhysicsHelper.h"
#include "game/shooting/GunBehaviour.h"
#include "game/shooting/GunData.h"
#include "game/shooting/ProjectileBehaviour.h"
#include "game/shooting/ShootingController.h"
#include "tests/core/audio/AudioTestFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace Lumora::Sudsfire::Testing {

/// A headless scene for shots: the project's physics layers, a pool registry, the tween engine, an audio
/// controller whose clips can be told apart, a 1080 x 1920 screen and helpers that build guns, walls and a
/// shooting controller looking along +z from the origin.
class ShootingFixture : public Lumora::Testing::AudioTestFixture
{
protected:
    static constexpr float MUZZLE_Z = 0.3f; // the test gun's muzzle, in front of its origin

    void SetUp() override
    {
        AudioTestFixture::SetUp();
        // Data assets hold raw pointers to prefab templates, which the reset above destroyed.
        Engine::Assets::UnloadAll();
        Engine::Screen::Override(1080, 1920);
        auto error = Engine::Physics::LoadSettings();
        ASSERT_FALSE(error) << error->ToString();
        PhysicsHelper::Init();
        projectileLayer = Engine::LayerMask::NameToLayer(ShootingController::PROJECTILE_LAYER_NAME);
        ASSERT_GE(projectileLayer, 0);

        Engine::GameObject* runner = Engine::GameObject::Create("Initialiser");
        TweenInitModule module;
        module.CreateComponent(*runner);
        settings.sounds.shoot = &shootClip;
        settings.sounds.wallButton = &buttonClip;
        audio = runner->AddComponent<AudioController>();
        audio->Init(&settings, runner);
        registry = Engine::GameObject::Create("Pool Manager")->AddComponent<PoolManager>();
    }

    void TearDown() override
    {
        if (GameController::IsGameActive()) GameController::LevelFailed();
        ShootingController::SetShootingState(false);
        AudioTestFixture::TearDown();
        Tween::Init(0, 0, 0);
        Engine::Screen::Override(Engine::Screen::DEFAULT_WIDTH, Engine::Screen::DEFAULT_HEIGHT);
    }

    /// Level play on: guns fire only then.
    static void StartPlay() { GameController::OnTapToShoot(); }

    /// Sources playing a clip now.
    int Playing(const Engine::AudioClip& clip) const
    {
        int n = 0;
        for (const auto& s : audio->audioSources())
            if (s && s->isPlaying() && s->clip() == &clip) ++n;
        return n;
    }

    /// A template in the template scene.
    static Engine::GameObject* Template(const std::string& name)
    {
        return Engine::GameObject::CreateIn(Engine::SceneManager::templateScene(), name);
    }

    /// A projectile template: a trigger sphere on a weightless body of `mass` on the projectile layer.
    Engine::GameObject*
    BulletTemplate(const std::string& name, float mass = 0.5f,
                   Engine::CollisionDetectionMode mode = Engine::CollisionDetectionMode::Continuous)
    {
        Engine::GameObject* t = Template(name);
        t->SetLayer(projectileLayer);
        auto* sphere = t->AddComponent<Engine::SphereCollider>();
        sphere->SetRadius(0.1f);
        sphere->SetIsTrigger(true);
        auto* body = t->AddComponent<Engine::Rigidbody>();
        body->SetMass(mass);
        body->SetUseGravity(false);
        body->SetIsKinematic(true);
        body->SetCollisionDetectionMode(mode);
        t->AddComponent<ProjectileBehaviour>();
        return t;
    }

    /// A gun template with a muzzle MUZZLE_Z in front of it.
    static Engine::GameObject* GunTemplate(const std::string& name)
    {
        Engine::GameObject* t = Template(name);
        t->AddComponent<Engine::BoxCollider>()->SetSize({0.1f, 0.1f, 0.3f});
        t->AddComponent<Engine::Rigidbody>();
        auto* gun = t->AddComponent<GunBehaviour>();
        Engine::GameObject* muzzle =
            Engine::GameObject::CreateIn(Engine::SceneManager::templateScene(), "Muzzle", t->transform());
        muzzle->transform()->SetLocalPosition({0, 0, MUZZLE_Z});
        gun->shootPoint = muzzle->transform();
        return t;
    }

    /// A gun definition owned by the test.
    GunData* MakeGun(Engine::GameObject* bullet, Engine::GameObject* splash, float speed = 10.0f,
                     Engine::GameObject* gunObject = nullptr)
    {
        auto data = std::make_unique<GunData>();
        data->gunTemplate = gunObject ? gunObject : GunTemplate("Test Gun");
        data->bulletTemplate = bullet;
        data->bulletSplashTemplate = splash;
        data->bulletSpeed = speed;
        guns.push_back(std::move(data));
        return guns.back().get();
    }
    GunData* MakeGun(float speed = 10.0f)
    {
        return MakeGun(BulletTemplate("Test Bullet"), Template("Test Splash"), speed);
    }

    /// A gun object in the scene at a position, looking along +z, bound to `data`.
    GunBehaviour* SpawnGun(GunData* data, Engine::Vector3 position = Engine::Vector3::zero())
    {
        data->Init();
        Engine::GameObject* gun = Engine::Object::Instantiate(data->GetGunTemplate());
        gun->transform()->SetPosition(position);
        auto* behaviour = gun->GetComponent<GunBehaviour>();
        behaviour->Init(data, PhysicsHelper::LAYER_INTERACTABLE);
        return behaviour;
    }

    /// A static box on a layer (Environment unless said otherwise).
    static Engine::GameObject* Box(const char* name, Engine::Vector3 position, Engine::Vector3 size,
                                   int layer = -1)
    {
        Engine::GameObject* box = Engine::GameObject::Create(name);
        box->SetLayer(layer < 0 ? PhysicsHelper::LAYER_ENVIRONMENT : layer);
        box->transform()->SetPosition(position);
        box->AddComponent<Engine::BoxCollider>()->SetSize(size);
        return box;
    }

    /// A shooting controller on a camera at the origin looking along +z, with its hand and gun holder and a
    /// guns database whose first gun is `gun`; the gun is built at the first frame.
    ShootingController* MakeController(GunData* gun)
    {
        gunsDatabase.guns = {gun};
        Engine::GameObject* rig = Engine::GameObject::Create("Main Camera");
        rig->tag = "MainCamera";
        camera = rig->AddComponent<Engine::Camera>();
        camera->nearClipPlane = 0.05f;
        Engine::GameObject* hand = Engine::GameObject::Create("Hand", rig->transform());
        hand->transform()->SetLocalPosition({0.1f, -0.1f, ShootingController::REST_Z});
        Engine::GameObject* holder = Engine::GameObject::Create("Gun Holder", hand->transform());
        holder->transform()->SetLocalPosition({0, 0, 0.1f});
        auto* controller = rig->AddComponent<ShootingController>();
        controller->fpsCamera = camera;
        controller->handContainer = hand->transform();
        controller->gunHolderContainer = holder->transform();
        controller->gunsDatabase = &gunsDatabase;
        return controller;
    }

    /// Live (active) objects of a pool.
    static int ActiveCount(const Pool* pool)
    {
        int n = 0;
        if (!pool) return 0;
        for (const auto& o : pool->PooledObjects())
            if (o && o->activeSelf()) ++n;
        return n;
    }
    static int Count(const Pool* pool) { return pool ? static_cast<int>(pool->PooledObjects().size()) : 0; }

    static Engine::Vector2 ScreenCentre() { return {540, 960}; }

    int projectileLayer = -1;
    Engine::AudioClip shootClip{"test shoot", 48000, 1, std::vector<float>(24000, 0.1f)};   // 0.5 s
    Engine::AudioClip buttonClip{"test button", 48000, 1, std::vector<float>(24000, 0.1f)}; // 0.5 s
    AudioSettings settings;
    AudioController* audio = nullptr;
    PoolManager* registry = nullptr;
    Engine::Camera* camera = nullptr;
    GunsDatabase gunsDatabase;
    std::vector<std::unique_ptr<GunData>> guns;
};

} // namespace Lumora::Sudsfire::Testing
