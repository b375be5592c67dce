#include "ui/pages/RewardedVideoOffer.h"

namespace Lumora::Sudsfire {

bool RewardedVideoOffer::IsAdAndRewardedVideoEnabled()
{
    return readyQuery && readyQuery();
}

void RewardedVideoOffer::ShowRewardedVideo(ResultCallback callback, bool showErrorMessage)
{
    if (!showHandler) {
        // Nothing can show a video: the caller still hears back, so its flow goes on.
        if (callback) callback(false);
        return;
    }
    showHandler(std::move(callback), showErrorMessage);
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
