#pragma once

#include "core/ads/AdsService.h"
#include "core/ads/AdvertisingHandler.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Lumora {

/// The module over the mobile ads service (AdsService): initialises it with a request configuration,
/// loads interstitials and rewarded videos with the consent extra, retries failed loads with growing
/// delays (2 s, 3 s, ... of real time, back to the start after a success) and drives the banner view.
///
/// The service calls back on its own threads; every callback is moved to the main thread through the
/// manager's queue before it touches the module, the manager or the tween engine.
class AdMobHandler final : public AdvertisingHandler
{
public:
    using ServiceFactory = std::function<std::unique_ptr<AdsService>(const AdMobData& settings)>;

    /// Devices that always get test ads.
    static const std::vector<std::string> TEST_DEVICES;

    explicit AdMobHandler(AdvertisingModules moduleType = AdvertisingModules::AdMob)
        : AdvertisingHandler(moduleType)
    {}
    ~AdMobHandler() override;

    /// Makes the service Init talks to; the default builds the one the settings select.
    static void SetServiceFactory(ServiceFactory factory) { serviceFactory = std::move(factory); }
    /// The service, once Init has run.
    AdsService* Service() const { return service.get(); }

    void Init(const AdsData* adsSettings) override;
    /// The choice reaches the service only through the "npa" extra of every request.
    void SetGDPR(bool) override {}
    void ShowBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;
    void RequestInterstitial() override;
    void ShowInterstitial(InterstitialCallback callback) override;
    bool IsInterstitialLoaded() const override { return interstitial && !interstitialShown; }
    void RequestRewardedVideo() override;
    void ShowRewardedVideo(RewardedVideoCallback callback) override;
    bool IsRewardedVideoLoaded() const override { return rewardBasedVideo && !rewardedShown; }

    /// A request with "npa" = "1" when the stored consent asks for non-personalised ads, else "0".
    static AdRequest GetAdRequest();
    static AdSize BannerSize(AdMobData::BannerPlacementType type);

    int InterstitialRetryAttempt() const { return interstitialRetryAttempt; }
    int RewardedRetryAttempt() const { return rewardedRetryAttempt; }

private:
    void RequestBanner();
    void OnInterstitialLoaded(std::shared_ptr<InterstitialAd> ad);
    void OnInterstitialLoadFailed(const AdError& error);
    void OnInterstitialClosed(const InterstitialAd* ad);
    void OnInterstitialFailedToShow(const InterstitialAd* ad, const AdError& error);
    void OnRewardedLoaded(std::shared_ptr<RewardedAd> ad);
    void OnRewardedLoadFailed(const AdError& error);
    void OnRewardedEarned();
    void OnRewardedFailedToShow(const RewardedAd* ad, const AdError& error);
    void OnRewardedClosed(const RewardedAd* ad);

    int interstitialRetryAttempt = 1;
    int rewardedRetryAttempt = 1;
    std::shared_ptr<BannerView> bannerView;
    std::shared_ptr<InterstitialAd> interstitial;
    std::shared_ptr<RewardedAd> rewardBasedVideo;
    bool interstitialShown = false;
    bool rewardedShown = false;
    bool interstitialLoading = false;
    bool rewardedLoading = false;
    std::unique_ptr<AdsService> service;

    static inline ServiceFactory serviceFactory;
};

} // namespace Lumora
