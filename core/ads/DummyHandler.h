#pragma once

#include "core/ads/AdsDummyController.h"
#include "core/ads/AdvertisingHandler.h"

namespace Lumora {

/// The placeholder module: in-game screens instead of real ads, for development and builds without an
/// ads service. Once requested, an interstitial and a rewarded video stay loaded.
class DummyHandler final : public AdvertisingHandler
{
public:
    explicit DummyHandler(AdvertisingModules moduleType = AdvertisingModules::Dummy)
        : AdvertisingHandler(moduleType)
    {}

    /// The screens to show (set up by the manager from the placeholder template).
    void SetDummyController(AdsDummyController* controller) { dummyController.Reset(controller); }
    AdsDummyController* DummyController() const { return dummyController.Get(); }

    void Init(const AdsData* adsSettings) override;
    void SetGDPR(bool) override {}
    void ShowBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;
    std::optional<Engine::Rect> BannerScreenRect() const override;
    void RequestInterstitial() override;
    void ShowInterstitial(InterstitialCallback callback) override;
    bool IsInterstitialLoaded() const override { return isInterstitialLoaded; }
    void RequestRewardedVideo() override;
    void ShowRewardedVideo(RewardedVideoCallback callback) override;
    bool IsRewardedVideoLoaded() const override { return isRewardVideoLoaded; }

private:
    Engine::Ref<AdsDummyController> dummyController;
    bool isInterstitialLoaded = false;
    bool isRewardVideoLoaded = false;
};

} // namespace Lumora
