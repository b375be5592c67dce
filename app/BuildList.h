#pragma once

namespace Sudsfire {

/// Registers the game's scenes in build order: 0 the loading scene, 1 "Game".
void RegisterBuildList();

} // namespace Sudsfire
