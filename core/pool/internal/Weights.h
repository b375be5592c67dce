#pragma once

#include "core/pool/PoolSettings.h"

#include <vector>

namespace Lumora::Internal {

/// Shares 100 minus the locked weights evenly among the unlocked entries; the first (rest mod count) of
/// them get one more. Locked weights above 100 leave nothing to share: the unlocked entries get 0.
void NormaliseWeights(std::vector<MultiPoolTemplate>& list);

} // namespace Lumora::Internal
