/*
 * Carries out ad loading, showing and retrying against an ads service and reports every outcome
 * through AdsManager's static events and callbacks. Init must finish first, because loads and
 * banners are refused until the service's answer sets isInitialized. A full-screen ad then goes
 * from request to load result, show and close, and closing asks AdsManager for the next one.
 * Service answers are queued to the main thread before they touch the ad pointers and their shown
 * and loading flags, so that state needs no lock.
 */
#include "core/ads/AdMobHandler.h"

#include "core/ads/AdsManager.h"
#include "core/ads/SimulatedAdsService.h"
#include "core/tween/Tween.h"
#include "engine/base/Log.h"
#include "engine/platform/Platform.h"

namespace Lumora {

const std::vector<std::string> AdMobHandler::TEST_DEVICES = {
    "9F4A2C71D03B8E56",
    "2B7E19C4A0F35D68",
    "C81D5E2F7A94B036",
    "4E0B9A7C13D2F8865A1C3E7B90D4F62A",
};

namespace {

// Builds the simulated service from the settings and makes it deliver callbacks through
// AdsManager's main thread queue. A service value without a case reaches the final return and
// gives null, which Init logs as an error before it stops.
std::unique_ptr<AdsService> MakeService(const AdMobData& settings)
{
    switch (settings.service) {
    case AdsServiceType::Simulated: {
        SimulatedAdsConfig config = settings.simulatedService.ToConfig();
        // Without threads the service answers from the frame loop, still never inside the call.
        config.mainThread = !Engine::Platform::HasThreads();
        return std::make_unique<SimulatedAdsService>(config, [](std::function<void()> callback) {
            AdsManager::CallEventInMainThread(std::move(callback));
        });
    }
    }
    return nullptr;
}

/// Moves a service callback to the main thread.
void OnMain(std::function<void()> callback)
{
    AdsManager::CallEventInMainThread(std::move(callback));
}

} // namespace

AdMobHandler::~AdMobHandler()
{
    // Stop the service threads before the ads and this module go away.
    service.reset();
}

void AdMobHandler::Init(const AdsData* settings)
{
    adsSettings = settings;
    AdsManager::SystemLog("[AdsManager]: AdMob is trying to initialize!");
    if (!settings) return;
    // A repeated Init keeps the existing service and only sends it the configuration and
    // Initialize again. A factory set with SetServiceFactory must therefore be in place before the
    // first Init with settings.
    if (!service)
        service = serviceFactory ? serviceFactory(settings->AdMobSettings())
                                 : MakeService(settings->AdMobSettings());
    if (!service) {
        Engine::Log::Error("[AdsManager]: AdMob has no ads service to talk to!");
        return;
    }
#if defined(__APPLE__)
    service->SetiOSAppPauseOnBackground(true);
#endif
    RequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
    configuration.testDeviceIds = TEST_DEVICES;
    // The configuration goes in before Initialize, and loads wait for isInitialized, so it is in
    // place before the first ad request.
    service->SetRequestConfiguration(configuration);
    AdsService* s = service.get();
    service->Initialize([this, s] {
        s->RaiseOnMainThread([this] {
            // The flag is set before the event so that a handler which asks for an ad at once
            // passes the isInitialized check in the request methods.
            isInitialized = true;
            AdsManager::OnAdsModuleInitializedEvent.Invoke(AdvertisingModules::AdMob);
            AdsManager::SystemLog("[AdsManager]: AdMob is initialized!");
        });
    });
}

AdRequest AdMobHandler::GetAdRequest()
{
    AdRequest request;
    // Consent is read anew for each request, so a changed choice takes effect from the next load;
    // ads already loaded keep the value they were requested with.
    request.extras["npa"] = AdsManager::GetGDPRState() ? "1" : "0";
    return request;
}

// Maps the settings' banner type to the service's size. Banner leaves the switch and shares the
// final return, so a value without a case also gets the standard banner size.
AdSize AdMobHandler::BannerSize(AdMobData::BannerPlacementType type)
{
    switch (type) {
    case AdMobData::BannerPlacementType::MediumRectangle:
        return AdSize::MediumRectangle;
    case AdMobData::BannerPlacementType::IABBanner:
        return AdSize::IABBanner;
    case AdMobData::BannerPlacementType::Leaderboard:
        return AdSize::Leaderboard;
    case AdMobData::BannerPlacementType::Banner:
        break;
    }
    return AdSize::Banner;
}

// ---- interstitials ----

void AdMobHandler::RequestInterstitial()
{
    // The flag and the service are tested before adsSettings is read, since the settings pointer
    // is stored only by Init. The module also stays idle when the settings give interstitials to
    // another module.
    if (!isInitialized || !service || adsSettings->InterstitialType() != AdvertisingModules::AdMob) return;
    // One load at a time; the one on screen asks for the next when it closes.
    if (interstitialLoading || (interstitial && interstitialShown)) return;
    // An ad that is ready but not yet shown is dropped here, so a repeated request leaves no
    // interstitial available until the new load succeeds.
    if (interstitial) {
        interstitial->Destroy();
        interstitial.reset();
    }
    interstitialShown = false;
    interstitialLoading = true;
    service->LoadInterstitial(adsSettings->AdMobSettings().androidInterstitialID, GetAdRequest(),
                              [this](std::shared_ptr<InterstitialAd> ad, const AdError* error) {
                                  if (ad) {
                                      OnMain([this, ad] { OnInterstitialLoaded(ad); });
                                  } else {
                                      // The error is copied because the queued lambda runs later,
                                      // when the service's pointer may no longer be valid. A
                                      // missing error becomes a default AdError.
                                      AdError e = error ? *error : AdError{};
                                      OnMain([this, e] { OnInterstitialLoadFailed(e); });
                                  }
                              });
}

void AdMobHandler::OnInterstitialLoaded(std::shared_ptr<InterstitialAd> ad)
{
    interstitialLoading = false;
    // Back to 1, so the next failed load waits 2 seconds again.
    interstitialRetryAttempt = 1;
    interstitial = ad;
    interstitialShown = false;
    AdsManager::OnInterstitialLoadedEvent.Invoke();
    AdsManager::SystemLog("[AdsManager]: Interstitial ad loaded with response: " + ad->ResponseInfo());
    // The callbacks hold a raw pointer as an identity to compare, not to dereference. Capturing
    // the shared pointer would make the ad own callbacks that own the ad, and it would never be
    // freed.
    const InterstitialAd* id = ad.get();
    FullScreenContentCallbacks callbacks;
    callbacks.onOpened = [] {
        OnMain([] {
            AdsManager::SystemLog("[AdsManager]: HandleInterstitialOpened event received");
            AdsManager::OnInterstitialDisplayedEvent.Invoke();
        });
    };
    callbacks.onClosed = [this, id] { OnMain([this, id] { OnInterstitialClosed(id); }); };
    callbacks.onClicked = [] {
        OnMain([] {
            AdsManager::SystemLog("[AdsManager]: HandleInterstitialClicked event received");
            AdsManager::OnInterstitialClickedEvent.Invoke();
        });
    };
    callbacks.onFailedToShow = [this, id](const AdError& error) {
        OnMain([this, id, error] { OnInterstitialFailedToShow(id, error); });
    };
    ad->SetCallbacks(std::move(callbacks));
}

void AdMobHandler::OnInterstitialLoadFailed(const AdError& error)
{
    interstitialLoading = false;
    AdsManager::SystemLog("[AdsManager]: Interstitial ad failed to load an ad with error: " + error.message);
    AdsManager::OnInterstitialLoadFailedEvent.Invoke();
    // The counter goes up before it is used as the delay: from 1, the first failure waits 2
    // seconds, the second 3, the third 4. The retry goes through AdsManager and captures nothing
    // of this module.
    ++interstitialRetryAttempt;
    Tween::DelayedCall(
        static_cast<float>(interstitialRetryAttempt), [] { AdsManager::RequestInterstitial(); }, true);
}

// The callback parameter is unnamed because results are delivered through
// AdsManager::ExecuteInterstitialCallback: false at once if no ad is ready, otherwise when the ad
// closes or fails to show.
void AdMobHandler::ShowInterstitial(InterstitialCallback)
{
    if (!IsInterstitialLoaded()) {
        AdsManager::ExecuteInterstitialCallback(false);
        return;
    }
    // Marked before Show, so IsInterstitialLoaded turns false at once and a second call cannot
    // show the same ad again.
    interstitialShown = true;
    interstitial->Show();
}

// The event and the callback run while the ad is still held and marked as shown, so a request made
// from inside them is refused by RequestInterstitial. Only after the ad is released does the
// request at the end start a new load.
void AdMobHandler::OnInterstitialClosed(const InterstitialAd* ad)
{
    AdsManager::SystemLog("[AdsManager]: HandleInterstitialClosed event received");
    AdsManager::OnInterstitialHiddenEvent.Invoke();
    AdsManager::ExecuteInterstitialCallback(true);
    AdsManager::ResetInterstitialDelayTime();
    if (interstitial.get() == ad) {
        interstitial->Destroy();
        interstitial.reset();
    }
    AdsManager::RequestInterstitial(AdvertisingModules::AdMob);
}

void AdMobHandler::OnInterstitialFailedToShow(const InterstitialAd* ad, const AdError& error)
{
    // The caller must not wait for a close that never comes.
    AdsManager::SystemLog("[AdsManager]: Interstitial ad failed to show with error: " + error.message);
    AdsManager::ExecuteInterstitialCallback(false);
    if (interstitial.get() == ad) {
        interstitial->Destroy();
        interstitial.reset();
    }
    // The next load is requested without a delay and the retry counter is left alone; waiting
    // begins only if that load fails too.
    AdsManager::RequestInterstitial(AdvertisingModules::AdMob);
}

// ---- rewarded videos ----

void AdMobHandler::RequestRewardedVideo()
{
    if (!isInitialized || !service || adsSettings->RewardedVideoType() != AdvertisingModules::AdMob) return;
    // Unlike interstitials, a video on screen does not block a new load. OnRewardedEarned relies
    // on this to fetch the next one while the current one may still be open.
    if (rewardedLoading) return;
    rewardedLoading = true;
    service->LoadRewarded(adsSettings->AdMobSettings().androidRewardedVideoID, GetAdRequest(),
                          [this](std::shared_ptr<RewardedAd> ad, const AdError* error) {
                              if (ad) {
                                  OnMain([this, ad] { OnRewardedLoaded(ad); });
                              } else {
                                  AdError e = error ? *error : AdError{};
                                  OnMain([this, e] { OnRewardedLoadFailed(e); });
                              }
                          });
}

void AdMobHandler::OnRewardedLoaded(std::shared_ptr<RewardedAd> ad)
{
    rewardedLoading = false;
    rewardedRetryAttempt = 1;
    // Only a video that was never shown is destroyed here. One that is still on screen is merely
    // replaced, and its later close no longer matches rewardBasedVideo, so OnRewardedClosed leaves
    // the new video alone.
    if (rewardBasedVideo && !rewardedShown) rewardBasedVideo->Destroy();
    rewardBasedVideo = ad;
    rewardedShown = false;
    AdsManager::SystemLog("[AdsManager]: Rewarded ad loaded with response: " + ad->ResponseInfo());
    AdsManager::OnRewardedAdLoadedEvent.Invoke();
    const RewardedAd* id = ad.get();
    FullScreenContentCallbacks callbacks;
    callbacks.onFailedToShow = [this, id](const AdError& error) {
        OnMain([this, id, error] { OnRewardedFailedToShow(id, error); });
    };
    callbacks.onOpened = [] {
        OnMain([] {
            AdsManager::SystemLog("[AdsManager]: HandleRewardBasedVideoOpened event received");
            AdsManager::OnRewardedAdDisplayedEvent.Invoke();
        });
    };
    callbacks.onClosed = [this, id] { OnMain([this, id] { OnRewardedClosed(id); }); };
    callbacks.onClicked = [] {
        OnMain([] {
            AdsManager::SystemLog("[AdsManager]: HandleRewardBasedVideoClicked event received");
            AdsManager::OnRewardedAdClickedEvent.Invoke();
        });
    };
    ad->SetCallbacks(std::move(callbacks));
}

void AdMobHandler::OnRewardedLoadFailed(const AdError& error)
{
    rewardedLoading = false;
    AdsManager::ExecuteRewardVideoCallback(false);
    AdsManager::SystemLog("[AdsManager]: HandleRewardBasedVideoFailedToLoad event received with message: " +
                          error.message);
    // Same growing delay as for interstitials, with its own counter: 2 seconds after the first
    // failure, then 3, then 4.
    ++rewardedRetryAttempt;
    Tween::DelayedCall(
        static_cast<float>(rewardedRetryAttempt), [] { AdsManager::RequestRewardBasedVideo(); }, true);
}

void AdMobHandler::ShowRewardedVideo(RewardedVideoCallback)
{
    if (!isInitialized) return;
    if (!IsRewardedVideoLoaded()) {
        AdsManager::ExecuteRewardVideoCallback(false);
        return;
    }
    rewardedShown = true;
    // The reward's content is ignored; only the fact that it was earned is passed on, and on the
    // main thread.
    rewardBasedVideo->Show([this](const Reward&) { OnMain([this] { OnRewardedEarned(); }); });
}

// Delivers success before the close handler can report false, then requests the next video. If
// that load finishes before the close, it has already replaced the shown video; if the close comes
// first, its own request is dropped because rewardedLoading is still set.
void AdMobHandler::OnRewardedEarned()
{
    AdsManager::ExecuteRewardVideoCallback(true);
    AdsManager::SystemLog("[AdsManager]: HandleRewardBasedVideoRewarded event received");
    AdsManager::OnRewardedAdReceivedRewardEvent.Invoke();
    AdsManager::ResetInterstitialDelayTime();
    AdsManager::RequestRewardBasedVideo(AdvertisingModules::AdMob);
}

void AdMobHandler::OnRewardedFailedToShow(const RewardedAd* ad, const AdError& error)
{
    AdsManager::ExecuteRewardVideoCallback(false);
    AdsManager::SystemLog("[AdsManager]: HandleRewardBasedVideoFailedToShow event received with message: " +
                          error.message);
    // rewardedShown may stay true here: with no video held, IsRewardedVideoLoaded is false anyway,
    // and the next successful load clears the flag.
    if (rewardBasedVideo.get() == ad) {
        rewardBasedVideo->Destroy();
        rewardBasedVideo.reset();
    }
    ++rewardedRetryAttempt;
    Tween::DelayedCall(
        static_cast<float>(rewardedRetryAttempt), [] { AdsManager::RequestRewardBasedVideo(); }, true);
    AdsManager::OnRewardedAdLoadFailedEvent.Invoke();
}

void AdMobHandler::OnRewardedClosed(const RewardedAd* ad)
{
    AdsManager::SystemLog("[AdsManager]: HandleRewardBasedVideoClosed event received");
    AdsManager::OnRewardedAdHiddenEvent.Invoke();
    // After the reward this changes nothing: the pending callback is delivered once.
    AdsManager::ExecuteRewardVideoCallback(false);
    // The comparison fails when the next video loaded while this one was open. The new video must
    // then survive, and no further request is needed.
    if (rewardBasedVideo.get() == ad) {
        rewardBasedVideo->Destroy();
        rewardBasedVideo.reset();
        rewardedShown = false;
        AdsManager::RequestRewardBasedVideo(AdvertisingModules::AdMob);
    }
}

// ---- banner ----

void AdMobHandler::ShowBanner()
{
    if (!isInitialized || !service) return;
    if (!bannerView) RequestBanner();
    // Tested again because RequestBanner creates nothing when another module owns banners or the
    // service returns no view. An existing view is simply shown again without a new load.
    if (bannerView) bannerView->Show();
}

void AdMobHandler::RequestBanner()
{
    if (adsSettings->BannerType() != AdvertisingModules::AdMob) return;
    if (bannerView) {
        bannerView->Destroy();
        bannerView.reset();
    }
    const AdMobData& data = adsSettings->AdMobSettings();
    AdPosition position = data.bannerPosition == BannerPosition::Top ? AdPosition::Top : AdPosition::Bottom;
    bannerView = service->CreateBanner(data.androidBannerID, BannerSize(data.bannerType), position);
    if (!bannerView) return;
    BannerCallbacks callbacks;
    callbacks.onLoaded = [] {
        OnMain([] {
            AdsManager::SystemLog("[AdsManager]: HandleAdLoaded event received");
            AdsManager::OnBannerAdLoadedEvent.Invoke();
        });
    };
    callbacks.onLoadFailed = [](const AdError& error) {
        OnMain([error] {
            AdsManager::SystemLog("[AdsManager]: HandleFailedToReceiveAd event received with message: " +
                                  error.message);
            AdsManager::OnBannerAdLoadFailedEvent.Invoke();
        });
    };
    callbacks.onPaid = [] {
        OnMain([] { AdsManager::SystemLog("[AdsManager]: HandleAdPaid event received"); });
    };
    callbacks.onClicked = [] {
        OnMain([] {
            AdsManager::SystemLog("[AdsManager]: HandleAdClicked event received");
            AdsManager::OnBannerAdClickedEvent.Invoke();
        });
    };
    callbacks.onFullScreenContentClosed = [] {
        OnMain([] { AdsManager::SystemLog("[AdsManager]: HandleAdClosed event received"); });
    };
    // Callbacks are attached before LoadAd so that even an immediate result is reported.
    bannerView->SetCallbacks(std::move(callbacks));
    bannerView->LoadAd(GetAdRequest());
}

void AdMobHandler::HideBanner()
{
    // Hiding keeps the view, so the next ShowBanner reuses it.
    if (bannerView) bannerView->Hide();
}

// Drops the view, so the next ShowBanner has to create a new one and load an ad for it. Calling it
// without a banner does nothing.
void AdMobHandler::DestroyBanner()
{
    if (!bannerView) return;
    bannerView->Destroy();
    bannerView.reset();
}

} // namespace Lumora
