#pragma once

#include <functional>

namespace Lumora::Sudsfire {

/// Whether the result pages may offer a rewarded video (the x3 bonus, the skip). The ads service answers
/// through the query it sets; without one no video is offered, so the pages show their plain options at
/// once. Read afresh at each use.
class RewardedVideoOffer
{
public:
    static bool IsAdAndRewardedVideoEnabled();
    /// The ads service's "a rewarded video is loaded"; none clears it.
    static void SetReadyQuery(std::function<bool()> query);

private:
    static inline std::function<bool()> readyQuery;
};

} // namespace Lumora::Sudsfire
