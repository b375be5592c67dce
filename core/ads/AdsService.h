#pragma once

// The mobile ads service as the AdMob module drives it: initialisation with a request configuration, full
// screen interstitial and rewarded ads, banner views, requests with extras, and the service's own executor
// for results that must reach the main thread. Callbacks of loads and of shown ads may arrive on any
// thread, as a real vendor service delivers them.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Lumora {

/// Child-directed treatment of the request configuration.
enum class TagForChildDirectedTreatment
{
    Unspecified = -1,
    False = 0,
    True = 1
};

/// Settings that apply to every request.
struct RequestConfiguration
{
    TagForChildDirectedTreatment tagForChildDirectedTreatment = TagForChildDirectedTreatment::Unspecified;
    std::vector<std::string> testDeviceIds;
};

/// One ad request. Extras travel with it to the ad network ("npa" = "1" asks for non-personalised ads).
struct AdRequest
{
    std::map<std::string, std::string> extras;
};

struct AdError
{
    int code = 0;
    std::string message;
};

/// The banner sizes the service offers.
enum class AdSize
{
    Banner,          // 320 x 50
    MediumRectangle, // 300 x 250
    IABBanner,       // 468 x 60
    Leaderboard      // 728 x 90
};

enum class AdPosition
{
    Top,
    Bottom
};

/// What a rewarded ad grants.
struct Reward
{
    std::string type;
    double amount = 0;
};

/// Events of an ad that is shown full screen.
struct FullScreenContentCallbacks
{
    std::function<void()> onOpened;
    std::function<void()> onClosed;
    std::function<void()> onClicked;
    std::function<void(const AdError&)> onFailedToShow;
};

class InterstitialAd
{
public:
    virtual ~InterstitialAd() = default;
    /// Replaces the event handlers (set them before Show).
    virtual void SetCallbacks(FullScreenContentCallbacks callbacks) = 0;
    virtual void Show() = 0;
    /// Releases the ad; no events follow.
    virtual void Destroy() = 0;
    /// The network's description of the response that filled the ad.
    virtual std::string ResponseInfo() const = 0;
};

class RewardedAd
{
public:
    virtual ~RewardedAd() = default;
    virtual void SetCallbacks(FullScreenContentCallbacks callbacks) = 0;
    /// Shows the ad; onReward runs when the user has earned the reward.
    virtual void Show(std::function<void(const Reward&)> onReward) = 0;
    virtual void Destroy() = 0;
    virtual std::string ResponseInfo() const = 0;
};

/// Events of a banner view.
struct BannerCallbacks
{
    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onLoadFailed;
    std::function<void()> onPaid;
    std::function<void()> onClicked;
    std::function<void()> onFullScreenContentClosed;
};

class BannerView
{
public:
    virtual ~BannerView() = default;
    virtual void SetCallbacks(BannerCallbacks callbacks) = 0;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    /// Shown and not destroyed.
    virtual bool IsVisible() const = 0;
};

template <class Ad> using AdLoadCallback = std::function<void(std::shared_ptr<Ad> ad, const AdError* error)>;

/// The ads service.
class AdsService
{
public:
    virtual ~AdsService() = default;

    /// iOS only: pause the app while a full-screen ad is shown.
    virtual void SetiOSAppPauseOnBackground(bool pause) = 0;
    virtual void SetRequestConfiguration(const RequestConfiguration& configuration) = 0;
    /// Starts the service; onComplete runs on a service thread once it is ready.
    virtual void Initialize(std::function<void()> onComplete) = 0;
    /// Runs callback on the main thread (the service's own executor).
    virtual void RaiseOnMainThread(std::function<void()> callback) = 0;

    /// Loads an ad; the callback gets the ad, or null and the error.
    virtual void LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                  AdLoadCallback<InterstitialAd> callback) = 0;
    virtual void LoadRewarded(const std::string& adUnitId, const AdRequest& request,
                              AdLoadCallback<RewardedAd> callback) = 0;
    /// A banner view, hidden until it has loaded.
    virtual std::shared_ptr<BannerView> CreateBanner(const std::string& adUnitId, AdSize size,
                                                     AdPosition position) = 0;
};

} // namespace Lumora
