#include "app/BuildList.h"

#include "engine/animation/Animator.h"
#include "engine/animation/Mannequin.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/content/Assets.h"
#include "engine/content/Prefab.h"
#include "engine/content/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

namespace Sudsfire {

using namespace Engine;

namespace {
const char* const PREVIEW_STAGE = "prefabs/preview_stage";
const char* const ENEMY_CONTROLLER = "animation/controllers/enemy";
const char* const ENEMY_MODEL = "models/mannequin";
const char* const FOAM_MATERIAL = "foam"; // below content/materials

REQUIRE_ASSET(AnimatorController, ENEMY_CONTROLLER);
REQUIRE_ASSET(MannequinDescription, ENEMY_MODEL);
REQUIRE_ASSET(Avatar, ENEMY_MODEL);
REQUIRE_ASSET(Material, "materials/foam");

/// Loads the game scene in the background as soon as the loading scene runs.
class SceneLoader : public Behaviour
{
public:
    void Start() override
    {
        operation = SceneManager::LoadSceneAsync("Game");
        if (operation) operation->completed.Add([] { Log::Info("Game scene is ready"); });
    }

private:
    std::shared_ptr<AsyncOperation> operation;
};

/// Until the game's own session code lands, a tap throws a ball of foam from the camera at what it points to,
/// so the stage can be tried with the mouse.
class FoamThrower : public Behaviour
{
public:
    static constexpr float SPEED = 18.0f;   // metres per second
    static constexpr float LIFETIME = 6.0f; // seconds before a thrown ball is removed

    void Update() override
    {
        if (!Input::GetPointerDown()) return;
        Camera* camera = Camera::main();
        if (!camera) return;
        Ray ray = camera->ScreenPointToRay(Vector3(Input::pointerPosition(), 0));
        Throw(ray);
    }

private:
    void Throw(const Ray& ray)
    {
        if (!mesh) {
            std::string error;
            mesh = RenderAssets::GetMesh({{"generator", "sphere"}, {"radius", 0.5}}, error);
            material = RenderAssets::GetMaterial(FOAM_MATERIAL, error);
            if (!mesh || !material) Log::Error("Foam ball: " + error);
        }
        GameObject* ball = GameObject::Create("Foam Ball");
        ball->transform()->SetPosition(ray.origin + ray.direction * 0.8f);
        ball->transform()->SetLocalScale(Vector3::one() * 0.3f);
        auto* renderer = ball->AddComponent<MeshRenderer>();
        renderer->mesh = mesh;
        if (material) renderer->SetSharedMaterial(material);
        ball->AddComponent<SphereCollider>();
        auto* body = ball->AddComponent<Rigidbody>();
        body->SetMass(0.3f);
        body->AddForce(ray.direction * SPEED, ForceMode::VelocityChange);
        thrown.push_back({Ref<GameObject>(ball), Time::time + LIFETIME});
        for (auto it = thrown.begin(); it != thrown.end();) {
            if (!it->ball || it->until < Time::time) {
                Object::Destroy(it->ball.Get());
                it = thrown.erase(it);
            } else {
                ++it;
            }
        }
    }

    struct Thrown
    {
        Ref<GameObject> ball;
        double until;
    };
    std::vector<Thrown> thrown;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
};

/// The stage shown until the game's levels land: a lit room, crates and a few idle enemies.
void BuildPreviewStage()
{
    if (!Prefab::Spawn(PREVIEW_STAGE)) {
        Application::Fail(std::string("The game scene could not be built: ") + PREVIEW_STAGE +
                          " failed to load");
        return;
    }
    AnimatorController* controller = Assets::Get<AnimatorController>(ENEMY_CONTROLLER);
    const Vector3 spots[] = {{-1.8f, 0, 6}, {0.4f, 0, 8}, {2.2f, 0, 5.5f}, {-0.6f, 0, 12}, {1.5f, 0, 14}};
    int i = 0;
    for (Vector3 p : spots) {
        auto model = Mannequin::Build(ENEMY_MODEL);
        if (!model) {
            Application::Fail(model.error().ToString());
            return;
        }
        GameObject* enemy = model.value();
        enemy->name = "Enemy";
        enemy->transform()->SetPositionAndRotation(
            p, Quaternion::Euler(0, 180 + Random::Range(-25.0f, 25.0f), 0));
        if (auto* animator = enemy->GetComponent<Animator>()) {
            if (controller) animator->SetRuntimeAnimatorController(controller);
            animator->SetBool("Aim", i++ % 2 == 1);
        }
    }
    GameObject::Create("Foam Thrower")->AddComponent<FoamThrower>();
}
} // namespace

void RegisterBuildList()
{
    SceneManager::RegisterScene("Loading", [](Scene&) {
        GameObject::Create("Main Camera");
        GameObject::Create("Loader")->AddComponent<SceneLoader>();
    });
    SceneManager::RegisterScene("Game", [](Scene&) { BuildPreviewStage(); });
}

std::vector<std::string> SceneContent()
{
    // The loading scene is made in code; the game scene spawns the preview stage.
    return {PREVIEW_STAGE};
}

} // namespace Sudsfire
