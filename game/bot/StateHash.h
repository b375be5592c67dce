#pragma once

#include <cstdint>
#include <string>

namespace Lumora::Sudsfire {

/// A fingerprint of a run's state: the pose of every rigid body in the loaded scenes, the session (active
/// scene, level index, play flag, stage, the pages shown), the coin balance and the save as it would be
/// written (saved now; the wall-clock exit time left out, since it is the one thing a replay cannot repeat).
/// Two runs that end alike print the same hash.
struct StateHashParts
{
    uint64_t state = 0; // the whole: what StateHash returns
    uint64_t bodies = 0, session = 0, coins = 0, save = 0;

    static constexpr int COUNT = 5;
    /// The parts by index, the whole first: their names in a recording and in messages.
    static const char* Name(int part);
    static const char* Description(int part);
    uint64_t& operator[](int part);
    uint64_t operator[](int part) const { return const_cast<StateHashParts&>(*this)[part]; }
    bool operator==(const StateHashParts&) const = default;
};

StateHashParts StateHashOfParts();
uint64_t StateHash();
std::string StateHashText(uint64_t hash);
/// One line per rigid body of the loaded scenes: the frame, the object's name and the bits of its position
/// and rotation, for finding the first frame and body where two runs part (SUDSFIRE_TRACE_BODIES).
std::string BodyTrace(int frame);

} // namespace Lumora::Sudsfire
