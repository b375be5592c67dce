#pragma once

#include <string>
#include <vector>

namespace Lumora::Sudsfire {

/// `sudsfire-content shot LEVEL [STAGE] OUT.png`: starts the game in a hidden window on that level (a
/// scratch data folder, consent given), puts the player at the stage's start point, hides the pages and
/// writes what the camera sees. Exit 0, 1 (bad level or stage, no GL context) or 2 (bad arguments).
int RunStageShot(const std::vector<std::string>& args);

} // namespace Lumora::Sudsfire
