#pragma once

#include "core/ads/AdsService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Lumora {

/// How the simulated ad network behaves. Rates are chances from 0 to 1; times are seconds of real time.
struct SimulatedAdsConfig
{
    float interstitialFillRate = 0.9f; // a load is filled
    float rewardedFillRate = 0.9f;
    float bannerFillRate = 0.95f;
    float showFailureRate = 0.0f; // a loaded full-screen ad fails to show
    float watchToEndRate = 1.0f;  // a rewarded video is watched to the end (reward) rather than closed early
    float minLatency = 0.05f;     // answer time of a load
    float maxLatency = 0.4f;
    float initializeLatency = 0.1f; // time the service needs to start
    float showSeconds = 2.0f;       // a shown ad stays this long before it closes
    int serviceThreads = 2;         // threads the service calls back on (at least 1)
    uint32_t seed = 1;              // random source of the fill and watch decisions
    // No threads (a platform without them): the answers come from the main thread instead, at the end of
    // the first frame after they are due (Engine::MainThreadTasks); serviceThreads is not read.
    bool mainThread = false;
};

/// What the simulated network was asked to do (tests and the bot read it).
struct SimulatedAdRequest
{
    enum class Kind
    {
        Interstitial,
        Rewarded,
        Banner
    };
    Kind kind = Kind::Interstitial;
    std::string adUnitId;
    AdRequest request;
};

/// An ads service without a network: it fills or fails requests by the configured rates, answers after a
/// latency and calls back on its own threads, as a vendor service does. Shown ads open at once and close
/// after `showSeconds`. The executor that moves results to the main thread is handed in, since the game
/// owns the main thread's queue.
class SimulatedAdsService final : public AdsService
{
public:
    using MainThreadPoster = std::function<void(std::function<void()>)>;

    SimulatedAdsService(SimulatedAdsConfig config, MainThreadPoster mainThreadPoster);
    /// Stops the service threads; callbacks not yet delivered are dropped.
    ~SimulatedAdsService() override;
    SimulatedAdsService(const SimulatedAdsService&) = delete;
    SimulatedAdsService& operator=(const SimulatedAdsService&) = delete;

    void SetiOSAppPauseOnBackground(bool pause) override;
    void SetRequestConfiguration(const RequestConfiguration& configuration) override;
    void Initialize(std::function<void()> onComplete) override;
    void RaiseOnMainThread(std::function<void()> callback) override;
    void LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                          AdLoadCallback<InterstitialAd> callback) override;
    void LoadRewarded(const std::string& adUnitId, const AdRequest& request,
                      AdLoadCallback<RewardedAd> callback) override;
    std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                             AdPosition position) override;

    /// Changes the behaviour for what is asked from now on.
    void SetConfig(const SimulatedAdsConfig& config);
    SimulatedAdsConfig Config() const;
    /// Blocks until no callback is waiting or running (scheduled ones included). On the main thread
    /// (`mainThread`) it runs every scheduled callback now, in the order they fall due, without waiting for
    /// their time.
    void WaitIdle();

    int InitializeCalls() const;
    /// Every load request, in the order they came.
    std::vector<SimulatedAdRequest> Requests() const;
    RequestConfiguration LastRequestConfiguration() const;

    struct Core; // shared with the ads it creates

private:
    std::shared_ptr<Core> core_;
    MainThreadPoster mainThreadPoster_;
};

} // namespace Lumora
