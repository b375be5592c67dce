#pragma once

#include <string>
#include <vector>

namespace Lumora::Sudsfire {

/// `sudsfire-content census [LEVEL...]`: plays every stage of the levels (all of them by default) headless
/// from the stage's start point and taps, through the input layer, on a grid over what the camera shows:
/// each living enemy's own pixels (where a thin ray from the camera meets that enemy first), the pixels
/// within a fingertip beside it, and the scenery (props, walls, floor) farther out. Every shot is followed
/// to what it ends on; hits are not handed over, so the stage stays as it was for the next tap. Prints one
/// line per stage and the totals. Exit 0 when at least CENSUS_PASS of the taps on enemies and of the taps
/// on the scenery end where they should, 1 when fewer do or a level does not start, 2 on bad arguments.
int RunTapCensus(const std::vector<std::string>& args);

/// The share of taps that must end where they should.
inline constexpr double CENSUS_PASS = 0.98;

} // namespace Lumora::Sudsfire
