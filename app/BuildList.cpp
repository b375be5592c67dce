/*
 * One static table pairs scene names with prefabs. RegisterBuildList and SceneContent both walk it
 * in order, so the registered scenes and the prefabs to check cannot drift apart.
 */
#include "app/BuildList.h"

#include "engine/content/Prefab.h"
#include "engine/scene/Application.h"
#include "engine/scene/Scene.h"

namespace Sudsfire {

using namespace Engine;

const std::vector<SceneEntry>& BuildList()
{
    static const std::vector<SceneEntry> scenes = {
        {"Loading", "prefabs/scenes/loading"},
        {"Game", "prefabs/scenes/game"},
    };
    return scenes;
}

void RegisterBuildList()
{
    for (const SceneEntry& entry : BuildList()) {
        // The lambda captures this string by value, so it stays valid when the scene is built
        // after the loop.
        std::string prefab = entry.prefab;
        SceneManager::RegisterScene(entry.name, [prefab](Scene&) {
            if (!Prefab::Spawn(prefab))
                Application::Fail("The scene could not be built: " + prefab + " failed to load");
        });
    }
}

std::vector<std::string> SceneContent()
{
    std::vector<std::string> names;
    for (const SceneEntry& entry : BuildList()) names.push_back(entry.prefab);
    return names;
}

} // namespace Sudsfire
