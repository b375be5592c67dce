#include "ui/pages/RewardedVideoOffer.h"

namespace Lumora::Sudsfire {

bool RewardedVideoOffer::IsAdAndRewardedVideoEnabled()
{
    return readyQuery && readyQuery();
}

void RewardedVideoOffer::SetReadyQuery(std::function<bool()> query)
{
    readyQuery = std::move(query);
}

} // namespace Lumora::Sudsfire
