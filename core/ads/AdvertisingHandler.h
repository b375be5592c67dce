#pragma once

#include "core/ads/AdsData.h"
#include "engine/base/Geometry.h"

#include <functional>
#include <optional>

namespace Lumora {

/// The contract of an ad provider. The manager owns one handler per provider of the build and calls it
/// only while the settings choose it; handlers report every result through
/// `AdsManager::ExecuteInterstitialCallback` and `AdsManager::ExecuteRewardVideoCallback`, which deliver
/// it on the main thread. All operations run on the main thread.
class AdvertisingHandler
{
public:
    using RewardedVideoCallback = std::function<void(bool hasReward)>;
    using InterstitialCallback = std::function<void(bool isDisplayed)>;

    explicit AdvertisingHandler(AdvertisingModules moduleType) : moduleType(moduleType) {}
    virtual ~AdvertisingHandler() = default;
    AdvertisingHandler(const AdvertisingHandler&) = delete;
    AdvertisingHandler& operator=(const AdvertisingHandler&) = delete;

    AdvertisingModules ModuleType() const { return moduleType; }
    bool IsInitialized() const { return isInitialized; }

    /// Starts the provider; it raises `AdsManager::OnAdsModuleInitializedEvent` once it is ready.
    virtual void Init(const AdsData* adsSettings) = 0;
    /// The player's consent choice (true: non-personalised ads).
    virtual void SetGDPR(bool state) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
    /// The shown banner's rectangle on screen (pixels, origin bottom left), for the pages to keep clear of;
    /// none when no banner shows or the module does not draw one in the game's window.
    virtual std::optional<Engine::Rect> BannerScreenRect() const { return std::nullopt; }
    virtual void RequestInterstitial() = 0;
    virtual void ShowInterstitial(InterstitialCallback callback) = 0;
    virtual bool IsInterstitialLoaded() const = 0;
    virtual void RequestRewardedVideo() = 0;
    virtual void ShowRewardedVideo(RewardedVideoCallback callback) = 0;
    virtual bool IsRewardedVideoLoaded() const = 0;

protected:
    AdvertisingModules moduleType;
    const AdsData* adsSettings = nullptr;
    bool isInitialized = false;
};

} // namespace Lumora
