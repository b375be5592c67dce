#include "ui/pages/RewardedVideoOffer.h"

#include "core/ads/AdsManager.h"

namespace Lumora::Sudsfire {

bool RewardedVideoOffer::IsAdAndRewardedVideoEnabled()
{
    if (readyQuery) return readyQuery();
    return AdsManager::IsRewardBasedVideoLoaded();
}

void RewardedVideoOffer::ShowRewardedVideo(ResultCallback callback, bool showErrorMessage)
{
    if (showHandler) {
        showHandler(std::move(callback), showErrorMessage);
        return;
    }
    if (AdsManager::Settings()) {
        AdsManager::ShowRewardBasedVideo(std::move(callback), showErrorMessage);
        return;
    }
    // No ads service was started: the caller still hears back, so its flow goes on.
    if (callback) callback(false);
}

void RewardedVideoOffer::SetReadyQuery(std::function<bool()> query)
{
    readyQuery = std::move(query);
}

void RewardedVideoOffer::SetShowHandler(ShowHandler handler)
{
    showHandler = std::move(handler);
}

} // namespace Lumora::Sudsfire
