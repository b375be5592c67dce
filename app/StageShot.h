#pragma once

#include <string>
#include <vector>

namespace Lumora::Sudsfire {

/// `sudsfire-content shot LEVEL [STAGE] OUT.png [--view start|path|reach|travel]`, repeatable: starts the
/// game once in a hidden window (a scratch data folder, consent given) and writes one picture per request:
/// the stage from its start point as the player sees it (start), the same with where taps reach each enemy
/// tinted (reach), the stage from above with its travel path and the body's width (path), or a strip of
/// pictures along the travel to the next stage (travel). Exit 0, 1 (bad level or stage, no GL context, a
/// picture not written) or 2 (bad arguments).
int RunStageShot(const std::vector<std::string>& args);

} // namespace Lumora::Sudsfire
