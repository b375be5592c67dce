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

/// The prefabs the scenes of the build list are made of, in build order. The start-up check and
/// `sudsfire-content validate` load each, so a scene that cannot be built stops the game before it starts.
std::vector<std::string> SceneContent();

} // namespace Sudsfire
