#include "app/BuildList.h"

#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace Sudsfire {

using namespace Engine;

namespace {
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
} // namespace

void RegisterBuildList()
{
    SceneManager::RegisterScene("Loading", [](Scene&) {
        GameObject::Create("Main Camera");
        GameObject::Create("Loader")->AddComponent<SceneLoader>();
    });
    SceneManager::RegisterScene("Game", [](Scene&) { GameObject::Create("Main Camera"); });
}

} // namespace Sudsfire
