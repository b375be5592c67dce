#pragma once

#include "core/ads/SimulatedAdsService.h"
#include "engine/content/FieldVisitor.h"

#include <string>

namespace Lumora {

/// The ad providers a settings asset can choose per ad kind.
enum class AdvertisingModules
{
    Disable = 0,
    Dummy = 1,
    AdMob = 2,
    LegacyNetwork = 3 // another network's module, not built here: choosing it only yields a warning
};

enum class BannerPosition
{
    Bottom = 0,
    Top = 1
};

/// The name of a module as logs print it ("Dummy").
const char* ToString(AdvertisingModules module);

/// Which ads service the AdMob module talks to. Desktop builds have only the simulated network; a phone
/// build adds the vendor binding here.
enum class AdsServiceType
{
    Simulated = 0
};

/// Behaviour of the simulated ad network (see SimulatedAdsConfig).
struct SimulatedAdsSettings
{
    float interstitialFillRate = 0.9f; // 0..1
    float rewardedFillRate = 0.9f;     // 0..1
    float bannerFillRate = 0.95f;      // 0..1
    float showFailureRate = 0.0f;      // 0..1
    float watchToEndRate = 1.0f;       // 0..1
    float minLatency = 0.05f;          // seconds
    float maxLatency = 0.4f;           // seconds
    float initializeLatency = 0.1f;    // seconds
    float showSeconds = 2.0f;          // seconds a shown ad stays open
    int serviceThreads = 2;
    int seed = 1;

    SimulatedAdsConfig ToConfig() const;
    void Fields(Engine::FieldVisitor& v);
};

/// Settings of the AdMob module.
struct AdMobData
{
    enum class BannerPlacementType
    {
        Banner = 0,
        MediumRectangle = 1,
        IABBanner = 2,
        Leaderboard = 3
    };

    // Ad unit ids; the defaults are the service's published test units. The handler uses the Android ids.
    std::string androidBannerID = "ca-app-pub-3940256099942544/6300978111";
    std::string iOSBannerID = "ca-app-pub-3940256099942544/2934735716";
    std::string androidInterstitialID = "ca-app-pub-3940256099942544/1033173712";
    std::string iOSInterstitialID = "ca-app-pub-3940256099942544/4411468910";
    std::string androidRewardedVideoID = "ca-app-pub-3940256099942544/5224354917";
    std::string iOSRewardedVideoID = "ca-app-pub-3940256099942544/1712485313";
    BannerPlacementType bannerType = BannerPlacementType::Banner;
    BannerPosition bannerPosition = BannerPosition::Bottom;
    std::string androidAppId = "ca-app-pub-3940256099942544~3347511713";
    std::string iosAppId = "ca-app-pub-3940256099942544~1458002511";
    /// The service behind the module, and how the simulated one behaves.
    AdsServiceType service = AdsServiceType::Simulated;
    SimulatedAdsSettings simulatedService;

    void Fields(Engine::FieldVisitor& v);
};

/// Settings of the placeholder module.
struct DummyContainer
{
    BannerPosition bannerPosition = BannerPosition::Bottom;

    void Fields(Engine::FieldVisitor& v) { v("bannerPosition", bannerPosition); }
};

/// The ads settings asset, "databases/ads_settings": which module serves each ad kind, when interstitials
/// may show (seconds and completed levels), consent and the module settings.
struct AdsData
{
    AdvertisingModules bannerType = AdvertisingModules::Dummy;
    AdvertisingModules interstitialType = AdvertisingModules::Dummy;
    AdvertisingModules rewardedVideoType = AdvertisingModules::Dummy;
    AdMobData adMobContainer;
    DummyContainer dummyContainer;
    bool testMode = false;               // not read at run time
    bool systemLogs = false;             // information logs of the manager and the modules
    float insterstitialFirstDelay = 40;  // seconds after start-up without interstitials
    float interstitialShowingDelay = 30; // seconds after an interstitial or a rewarded video without one
    /// No interstitial until the player has completed this many levels (0: from the first level on).
    int interstitialFirstLevel = 0;
    /// Completed levels from one interstitial to the next (1: at any level break).
    int interstitialLevelsInterval = 1;
    bool isGDPREnabled = false; // ask for consent before the modules start, when no choice is stored
    bool isIDFAEnabled = false; // not read at run time
    std::string trackingDescription = "Your data will be used to deliver personalized ads to you.";
    std::string privacyLink = "https://example.com/privacy";
    std::string termsOfUseLink = "https://example.com/terms";

    AdvertisingModules BannerType() const { return bannerType; }
    AdvertisingModules InterstitialType() const { return interstitialType; }
    AdvertisingModules RewardedVideoType() const { return rewardedVideoType; }
    const AdMobData& AdMobSettings() const { return adMobContainer; }
    const DummyContainer& DummySettings() const { return dummyContainer; }
    bool TestMode() const { return testMode; }
    bool SystemLogs() const { return systemLogs; }
    float InsterstitialFirstDelay() const { return insterstitialFirstDelay; }
    float InterstitialShowingDelay() const { return interstitialShowingDelay; }
    int InterstitialFirstLevel() const { return interstitialFirstLevel; }
    int InterstitialLevelsInterval() const { return interstitialLevelsInterval; }
    bool IsGDPREnabled() const { return isGDPREnabled; }
    bool IsIDFAEnabled() const { return isIDFAEnabled; }
    const std::string& TrackingDescription() const { return trackingDescription; }
    const std::string& PrivacyLink() const { return privacyLink; }
    const std::string& TermsOfUseLink() const { return termsOfUseLink; }
    /// One of the three kinds is served by the placeholder module.
    bool IsDummyEnabled() const;

    void Fields(Engine::FieldVisitor& v);
    /// Delays and the first level must not be negative, the level interval is at least 1; rates lie in 0..1.
    void Validate(Engine::ReadContext& ctx) const;
};

} // namespace Lumora

REGISTER_ENUM_NAMES(Lumora::AdvertisingModules, "Disable", "Dummy", "AdMob", "LegacyNetwork")
REGISTER_ENUM_NAMES(Lumora::BannerPosition, "Bottom", "Top")
REGISTER_ENUM_NAMES(Lumora::AdsServiceType, "Simulated")
REGISTER_ENUM_NAMES(Lumora::AdMobData::BannerPlacementType, "Banner", "MediumRectangle", "IABBanner",
                    "Leaderboard")
