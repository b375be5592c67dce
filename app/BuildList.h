#pragma once

#include <string>
#include <vector>

namespace Sudsfire {

/// The game's scenes in build order: 0 the loading scene, 1 "Game". Each is a prefab in content.
struct SceneEntry
{
    const char* name;   // scene name ("Game" is the one the session reloads)
    const char* prefab; // content name of the scene's prefab
};
const std::vector<SceneEntry>& BuildList();

/// Registers the scenes of BuildList with the scene manager, in order.
void RegisterBuildList();

} // namespace Sudsfire
