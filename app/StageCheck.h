#pragma once

#include <string>
#include <vector>

namespace Lumora::Sudsfire {

/// `sudsfire-content check [-v] [LEVEL|A-B...]`: plays every stage of the levels (all of them by default)
/// headless and checks what a level designer cannot see in the files: from each start point, with the
/// game's camera, gun and tap aiming, every enemy and obstacle spot the stage must see dead shows on screen
/// and some tap's shot meets it; a runner's way to the player is clear and it can be shot for a while before
/// it gets within the kill distance; the travel keeps the player's body clear of every collider; no enemy
/// of the next stage can be shot from this one; and no setting contradicts another (an armed runner, a
/// reversed or negative aim delay, a runner that does not move, an enemy inside a wall or behind the start
/// point). Prints one line per finding (level, stage, object, what to change) and a summary; -v also each
/// runner's time open to a tap.
/// Exit 0 when nothing is found, 1 on a finding or a level that does not start, 2 on bad arguments.
int RunStageCheck(const std::vector<std::string>& args);

} // namespace Lumora::Sudsfire
