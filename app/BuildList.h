#pragma once

#include <string>
#include <vector>

namespace Sudsfire {

/// Registers the game's scenes in build order: 0 the loading scene, 1 "Game".
void RegisterBuildList();

/// The prefabs the scenes of the build list are made of, in build order. The start-up check and
/// `sudsfire-content validate` load each, so a scene that cannot be built stops the game before it starts.
std::vector<std::string> SceneContent();

} // namespace Sudsfire
