/*
 * Ties the ad settings to the data asset system: the Fields methods pair each stored key with its
 * member, and Validate checks the values against each other and against their limits. AdsData
 * contains the AdMob settings, which in turn contain the simulated service's settings, and error
 * paths follow that nesting. ToConfig turns the innermost settings into the configuration that the
 * simulated service is built from.
 */
#include "core/ads/AdsData.h"

#include "engine/content/Registry.h"

namespace Lumora {

REGISTER_DATA_ASSET(AdsData);

// EnumName gives null for a value it has no name for; the fallback keeps the result usable in
// string building.
const char* ToString(AdvertisingModules module)
{
    const char* name = Engine::EnumName(module);
    return name ? name : "Unknown";
}

// Copies the settings field by field, so a new setting has no effect on the service until it is
// added here as well as in Fields. The mainThread choice is not set here, because it depends on
// the platform and MakeService fills it in.
SimulatedAdsConfig SimulatedAdsSettings::ToConfig() const
{
    SimulatedAdsConfig c;
    c.interstitialFillRate = interstitialFillRate;
    c.rewardedFillRate = rewardedFillRate;
    c.bannerFillRate = bannerFillRate;
    c.showFailureRate = showFailureRate;
    c.watchToEndRate = watchToEndRate;
    c.minLatency = minLatency;
    c.maxLatency = maxLatency;
    c.initializeLatency = initializeLatency;
    c.showSeconds = showSeconds;
    c.serviceThreads = serviceThreads;
    // The conversion is modulo 2^32, so a seed of -1 becomes 4294967295 and still gives a definite
    // value.
    c.seed = static_cast<uint32_t>(seed);
    return c;
}

void SimulatedAdsSettings::Fields(Engine::FieldVisitor& v)
{
    v("interstitialFillRate", interstitialFillRate);
    v("rewardedFillRate", rewardedFillRate);
    v("bannerFillRate", bannerFillRate);
    v("showFailureRate", showFailureRate);
    v("watchToEndRate", watchToEndRate);
    v("minLatency", minLatency);
    v("maxLatency", maxLatency);
    v("initializeLatency", initializeLatency);
    v("showSeconds", showSeconds);
    v("serviceThreads", serviceThreads);
    v("seed", seed);
}

// The strings are the keys under which values are stored, so renaming one cuts it off from data
// saved under the old key.
void AdMobData::Fields(Engine::FieldVisitor& v)
{
    v("androidBannerID", androidBannerID);
    v("iOSBannerID", iOSBannerID);
    v("androidInterstitialID", androidInterstitialID);
    v("iOSInterstitialID", iOSInterstitialID);
    v("androidRewardedVideoID", androidRewardedVideoID);
    v("iOSRewardedVideoID", iOSRewardedVideoID);
    v("bannerType", bannerType);
    v("bannerPosition", bannerPosition);
    v("androidAppId", androidAppId);
    v("iosAppId", iosAppId);
    v("service", service);
    v("simulatedService", simulatedService);
}

// One slot set to Dummy is enough, whatever the other two use.
bool AdsData::IsDummyEnabled() const
{
    return bannerType == AdvertisingModules::Dummy || interstitialType == AdvertisingModules::Dummy ||
           rewardedVideoType == AdvertisingModules::Dummy;
}

void AdsData::Fields(Engine::FieldVisitor& v)
{
    v("bannerType", bannerType);
    v("interstitialType", interstitialType);
    v("rewardedVideoType", rewardedVideoType);
    v("adMobContainer", adMobContainer);
    v("dummyContainer", dummyContainer);
    v("testMode", testMode);
    v("systemLogs", systemLogs);
    // The key repeats the member's spelling, and Validate reports errors under the same one; all
    // three must change together, along with stored data.
    v("insterstitialFirstDelay", insterstitialFirstDelay);
    v("interstitialShowingDelay", interstitialShowingDelay);
    // The ranges given here match the lower limits in Validate; change both together.
    v("interstitialFirstLevel", interstitialFirstLevel, Engine::FieldMeta::Range(0));
    v("interstitialLevelsInterval", interstitialLevelsInterval, Engine::FieldMeta::Range(1));
    v("isGDPREnabled", isGDPREnabled);
    v("isIDFAEnabled", isIDFAEnabled);
    v("trackingDescription", trackingDescription);
    v("privacyLink", privacyLink);
    v("termsOfUseLink", termsOfUseLink);
}

void AdsData::Validate(Engine::ReadContext& ctx) const
{
    // Adds the field name to the path before reporting, so the message points at the exact value.
    // For nested settings the container names must be pushed first, giving adMobContainer,
    // simulatedService, then the field.
    auto fail = [&](const char* field, const std::string& what) {
        ctx.path.push_back(field);
        ctx.Fail(what);
    };
    if (insterstitialFirstDelay < 0) fail("insterstitialFirstDelay", "must not be negative");
    if (interstitialShowingDelay < 0) fail("interstitialShowingDelay", "must not be negative");
    if (interstitialFirstLevel < 0) fail("interstitialFirstLevel", "must not be negative");
    if (interstitialLevelsInterval < 1)
        fail("interstitialLevelsInterval",
             "at least 1 was expected (1: an interstitial may follow any level)");
    const SimulatedAdsSettings& s = adMobContainer.simulatedService;
    const std::pair<const char*, float> rates[] = {{"interstitialFillRate", s.interstitialFillRate},
                                                   {"rewardedFillRate", s.rewardedFillRate},
                                                   {"bannerFillRate", s.bannerFillRate},
                                                   {"showFailureRate", s.showFailureRate},
                                                   {"watchToEndRate", s.watchToEndRate}};
    for (const auto& [name, rate] : rates) {
        // Both ends are allowed: 0 and 1 pass, while 1.5 is reported as 1.500000.
        if (rate < 0 || rate > 1) {
            ctx.path.push_back("adMobContainer");
            ctx.path.push_back("simulatedService");
            fail(name, "a rate from 0 to 1 was expected, got " + std::to_string(rate));
        }
    }
    // A negative maximum needs no test of its own: with a minimum of 0, a maximum of -1 already
    // fails the second comparison. Equal values pass and give a fixed latency.
    if (s.minLatency < 0 || s.maxLatency < s.minLatency) {
        ctx.path.push_back("adMobContainer");
        ctx.path.push_back("simulatedService");
        fail("maxLatency", "latencies must satisfy 0 <= minLatency <= maxLatency");
    }
    if (s.serviceThreads < 1) {
        ctx.path.push_back("adMobContainer");
        ctx.path.push_back("simulatedService");
        fail("serviceThreads", "at least one service thread is needed");
    }
}

} // namespace Lumora
