#pragma once

#include <cstdint>
#include <string>

namespace Lumora::Sudsfire {

/// A fingerprint of a run's state: the pose of every rigid body in the loaded scenes, the session (active
/// scene, level index, play flag, stage, the pages shown), the coin balance and the save as it would be
/// written (saved now; the wall-clock exit time left out, since it is the one thing a replay cannot repeat).
/// Two runs that end alike print the same hash.
uint64_t StateHash();
std::string StateHashText(uint64_t hash);
/// One line per rigid body of the loaded scenes: the frame, the object's name and the bits of its position
/// and rotation, for finding the first frame and body where two runs part (SUDSFIRE_TRACE_BODIES).
std::string BodyTrace(int frame);

} // namespace Lumora::Sudsfire
