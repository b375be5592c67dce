/*
 * An ad provider without a network: requests set a flag and raise the loaded event in the same
 * call, and shows are forwarded to the in-game screens. The callbacks given to the show methods
 * are ignored, because answers travel through the Execute methods of AdsManager.
 */
#include "core/ads/DummyHandler.h"

#include "core/ads/AdsManager.h"

namespace Lumora {

void DummyHandler::Init(const AdsData* settings)
{
    adsSettings = settings;
    // Set before the event goes out, so a listener that asks IsInitialized already gets true.
    isInitialized = true;
    AdsManager::SystemLog(std::string("[AdsManager]: Module ") + ToString(moduleType) + " has initialized!");
    AdsManager::OnAdsModuleInitializedEvent.Invoke(moduleType);
}

void DummyHandler::ShowBanner()
{
    if (dummyController) dummyController->ShowBanner();
}

void DummyHandler::HideBanner()
{
    if (dummyController) dummyController->HideBanner();
}

std::optional<Engine::Rect> DummyHandler::BannerScreenRect() const
{
    return dummyController ? dummyController->BannerScreenRect() : std::nullopt;
}

void DummyHandler::DestroyBanner()
{
    // Only hides: the controller is kept, so a later ShowBanner still has a screen to work with.
    if (dummyController) dummyController->HideBanner();
}

void DummyHandler::RequestInterstitial()
{
    // The flag precedes the event, so a listener may check it or show at once.
    isInterstitialLoaded = true;
    AdsManager::OnInterstitialLoadedEvent.Invoke();
}

void DummyHandler::ShowInterstitial(InterstitialCallback)
{
    // Without its screens nothing can be shown; the caller must still get an answer.
    if (!dummyController) {
        AdsManager::ExecuteInterstitialCallback(false);
        return;
    }
    dummyController->ShowInterstitial();
    AdsManager::OnInterstitialDisplayedEvent.Invoke();
}

void DummyHandler::RequestRewardedVideo()
{
    isRewardVideoLoaded = true;
    AdsManager::OnRewardedAdLoadedEvent.Invoke();
}

void DummyHandler::ShowRewardedVideo(RewardedVideoCallback)
{
    if (!dummyController) {
        AdsManager::ExecuteRewardVideoCallback(false);
        return;
    }
    dummyController->ShowRewardedVideo();
    AdsManager::OnRewardedAdDisplayedEvent.Invoke();
}

} // namespace Lumora
