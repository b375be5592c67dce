/*
 * Drives the AdMob module through AdsManager against a simulated ad service and checks
 * initialisation, load retries, results and banner reuse. A test picks the ad kinds and fill rates
 * in the settings, calls Start, then steps frames so that the service's answers reach the main
 * thread. Two clocks are involved: retries follow the engine's real time, which frames advance,
 * while the interstitial gate reads the fixture's now, which a test sets by hand.
 */
#include "tests/core/ads/AdsTestFixture.h"

#include <gtest/gtest.h>

namespace Lumora::Testing {
namespace {

using Kind = SimulatedAdRequest::Kind;

// Helpers that count requests by kind and change the service's behaviour while it runs.
class AdMobHandlerTest : public AdsFixture
{
protected:
    /// Only the interstitial on AdMob, with the given fill rate.
    void StartInterstitialOnly(float fillRate)
    {
        // Everything is switched off first and one kind switched back on, so no other kind adds
        // requests. The rate is set before Start so that it already applies to the first load;
        // later changes go through SetFill.
        UseModule(AdvertisingModules::Disable);
        settings.interstitialType = AdvertisingModules::AdMob;
        settings.adMobContainer.simulatedService.interstitialFillRate = fillRate;
        Start();
        ASSERT_NE(Service(), nullptr);
    }
    // Counts since the service started, whether or not a request was filled, so callers pass
    // running totals: 2 means the second request ever, not two more.
    int CountRequests(Kind kind) const
    {
        int n = 0;
        for (const SimulatedAdRequest& r : Service()->Requests())
            n += r.kind == kind;
        return n;
    }
    /// Steps frames until the service has seen `count` interstitial requests; returns the real time of the
    /// frame that made the last one.
    double WaitForInterstitialRequest(int count, float limitSeconds = 10)
    {
        // The deadline keeps a missing request from hanging the test; it then fails the
        // expectation below. If the count is already reached, no frame is stepped and the current
        // time is returned, so call this before the awaited request can have been made.
        double end = Engine::Time::realtimeSinceStartup + limitSeconds;
        while (CountRequests(Kind::Interstitial) < count && Engine::Time::realtimeSinceStartup < end)
            Frame();
        EXPECT_GE(CountRequests(Kind::Interstitial), count);
        return Engine::Time::realtimeSinceStartup;
    }
    AdMobHandler* AdMob() const
    {
        return static_cast<AdMobHandler*>(AdsManager::GetModule(AdvertisingModules::AdMob));
    }
    void SetFill(float interstitialRate, float rewardedRate = 1)
    {
        // Works on a copy of the running configuration, so the other rates keep their values. The
        // rewarded rate is written too and goes back to 1 unless it is passed.
        SimulatedAdsConfig c = Service()->Config();
        c.interstitialFillRate = interstitialRate;
        c.rewardedFillRate = rewardedRate;
        Service()->SetConfig(c);
    }
};

TEST_F(AdMobHandlerTest, InitialisesTheServiceOnceWithTheTestDevicesAndReportsOnTheMainThread)
{
    UseModule(AdvertisingModules::AdMob);
    std::vector<AdvertisingModules> initialised;
    // Added before Start, so that a report arriving too early would be caught.
    AdsManager::OnAdsModuleInitializedEvent.Add([&](AdvertisingModules m) { initialised.push_back(m); });
    Start();
    ASSERT_NE(Service(), nullptr);
    EXPECT_EQ(Service()->InitializeCalls(), 1);
    RequestConfiguration configuration = Service()->LastRequestConfiguration();
    EXPECT_EQ(configuration.tagForChildDirectedTreatment, TagForChildDirectedTreatment::Unspecified);
    EXPECT_EQ(configuration.testDeviceIds, AdMobHandler::TEST_DEVICES);
    // The service has finished its work here, so an empty list shows that the report is waiting
    // for a frame and is not merely late.
    Service()->WaitIdle();
    EXPECT_TRUE(initialised.empty()) << "the completion must wait for the main thread";
    EXPECT_FALSE(AdsManager::IsModuleInititalized(AdvertisingModules::AdMob));
    Frame();
    EXPECT_EQ(initialised, std::vector<AdvertisingModules>{AdvertisingModules::AdMob});
    EXPECT_TRUE(AdsManager::IsModuleInititalized(AdvertisingModules::AdMob));
    EXPECT_TRUE(log->Contains("[AdsManager]: AdMob is initialized!"));
}

TEST_F(AdMobHandlerTest, FailedInterstitialLoadsRetryAfterTwoThreeFourSecondsAndASuccessResetsTheDelay)
{
    StartInterstitialOnly(0);
    int failures = 0;
    AdsManager::OnInterstitialLoadFailedEvent.Add([&] { ++failures; });
    double last = WaitForInterstitialRequest(1);
    // A retry comes one frame after its delay at most; the delay is counted in the drain's frame.
    constexpr double SLACK = 3.0 / 60.0;
    std::vector<double> times = {last};
    for (int n = 2; n <= 4; ++n)
        times.push_back(WaitForInterstitialRequest(n));
    for (int i = 0; i < 3; ++i) {
        double gap = times[i + 1] - times[i];
        EXPECT_NEAR(gap, 2.0 + i, SLACK) << "retry " << i + 1;
    }
    // The fourth request fails too (its answer may come in the frame of the request or the next).
    Frame();
    EXPECT_EQ(failures, 4);
    // The counter starts at 1 and each failure raises it before it is used as the delay in
    // seconds: 1 + 4 failures = 5, hence the 5 s wait checked below.
    EXPECT_EQ(AdMob()->InterstitialRetryAttempt(), 5);

    // Let the fifth one be filled.
    SetFill(1);
    double fifth = WaitForInterstitialRequest(5);
    EXPECT_NEAR(fifth - times[3], 5.0, SLACK);
    Frames(2);
    EXPECT_TRUE(AdsManager::IsInterstitialLoaded());
    EXPECT_EQ(AdMob()->InterstitialRetryAttempt(), 1);

    // After a success the next failure waits 2 s again: show it, it closes, the next load fails.
    SetFill(0);
    now = START_TIME + 100;
    AdsManager::ShowInterstitial(RecordInterstitial());
    double sixth = WaitForInterstitialRequest(6);
    Frames(2);
    EXPECT_EQ(interstitialResults, std::vector<bool>{true});
    double seventh = WaitForInterstitialRequest(7);
    EXPECT_NEAR(seventh - sixth, 2.0, SLACK);
}

TEST_F(AdMobHandlerTest, ALoadRetryOutlivesTheTweensDroppedByASceneReload)
{
    for (const Kind kind : {Kind::Interstitial, Kind::Rewarded}) {
        // The test framework has already called SetUp once, so each round closes that set-up and
        // opens a new one. The last round is closed by the framework.
        TearDown();
        SetUp();
        UseModule(AdvertisingModules::Disable);
        if (kind == Kind::Interstitial)
            settings.interstitialType = AdvertisingModules::AdMob;
        else
            settings.rewardedVideoType = AdvertisingModules::AdMob;
        settings.adMobContainer.simulatedService.interstitialFillRate = 0;
        settings.adMobContainer.simulatedService.rewardedFillRate = 0;
        Start();
        ASSERT_NE(Service(), nullptr);
        double end = Engine::Time::realtimeSinceStartup + 10;
        while (CountRequests(kind) < 1 && Engine::Time::realtimeSinceStartup < end)
            Frame();
        ASSERT_EQ(CountRequests(kind), 1);
        Frames(2);          // the failure arrives and the retry is scheduled
        Tween::RemoveAll(); // what every reload of the game scene does
        // Long enough for the first retry after 2 s, too short for the second, due 3 s after that
        // at about 5 s. The count must therefore be exactly 2.
        Seconds(3.0f);
        EXPECT_EQ(CountRequests(kind), 2) << (kind == Kind::Interstitial ? "interstitial" : "rewarded");
    }
}

TEST_F(AdMobHandlerTest, AClosedInterstitialReportsTrueAndResetsTheGate)
{
    StartInterstitialOnly(1);
    WaitForInterstitialRequest(1);
    Frames(2);
    ASSERT_TRUE(AdsManager::IsInterstitialLoaded());
    std::vector<std::string> events;
    AdsManager::OnInterstitialDisplayedEvent.Add([&] { events.push_back("displayed"); });
    AdsManager::OnInterstitialHiddenEvent.Add([&] { events.push_back("hidden"); });
    now = START_TIME + settings.insterstitialFirstDelay + 10;
    AdsManager::ShowInterstitial(RecordInterstitial());
    Frames(3);
    EXPECT_EQ(events, (std::vector<std::string>{"displayed", "hidden"}));
    EXPECT_EQ(interstitialResults, std::vector<bool>{true});
    // Despite its name, the value is the moment the gate opens again, not the time of the last
    // show. Frames do not move now, so the sum can be compared exactly.
    EXPECT_DOUBLE_EQ(AdsManager::LastInterstitialTime(), now + settings.interstitialShowingDelay);
    EXPECT_TRUE(log->Contains("[AdsManager]: HandleInterstitialClosed event received"));
}

TEST_F(AdMobHandlerTest, ARewardedVideoDeliversItsRewardOnceAndAFailedLoadAnswersAWaitingCaller)
{
    UseModule(AdvertisingModules::Disable);
    settings.rewardedVideoType = AdvertisingModules::AdMob;
    Start();
    // The first ads are requested after a wait of 1 s; the rest leaves room for the answer.
    Seconds(1.2f);
    Frames(2);
    ASSERT_TRUE(AdsManager::IsRewardBasedVideoLoaded());
    std::vector<std::string> events;
    AdsManager::OnRewardedAdReceivedRewardEvent.Add([&] { events.push_back("reward"); });
    AdsManager::OnRewardedAdHiddenEvent.Add([&] { events.push_back("hidden"); });
    AdsManager::ShowRewardBasedVideo(RecordReward(), true);
    Frames(3);
    // The service sends the reward and then the close: the caller hears only the reward.
    EXPECT_EQ(rewardResults, std::vector<bool>{true});
    EXPECT_EQ(events, (std::vector<std::string>{"reward", "hidden"}));
    Frames(2);
    EXPECT_TRUE(AdsManager::IsRewardBasedVideoLoaded()) << "the next video is requested";

    // Closed early: false.
    SimulatedAdsConfig c = Service()->Config();
    c.watchToEndRate = 0;
    Service()->SetConfig(c);
    rewardResults.clear();
    AdsManager::ShowRewardBasedVideo(RecordReward(), true);
    Frames(3);
    EXPECT_EQ(rewardResults, std::vector<bool>{false});
    // Lets the next video load while the fill rate is still good. The show failure below needs a
    // loaded video, so the rate may drop to 0 only after this.
    Frames(2);

    // Failure to show: false and a retry of the load.
    c.showFailureRate = 1;
    c.rewardedFillRate = 0;
    // c still carries the watchToEndRate of 0 from above; only the two rates just set are new.
    Service()->SetConfig(c);
    rewardResults.clear();
    ASSERT_TRUE(AdsManager::IsRewardBasedVideoLoaded());
    AdsManager::ShowRewardBasedVideo(RecordReward(), true);
    Frames(3);
    EXPECT_EQ(rewardResults, std::vector<bool>{false});
    // 2 is the starting value 1 plus one failure, the same counting as for interstitials.
    EXPECT_EQ(
        static_cast<AdMobHandler*>(AdsManager::GetModule(AdvertisingModules::AdMob))->RewardedRetryAttempt(),
        2);
}

TEST_F(AdMobHandlerTest, TheBannerIsCreatedOnceAtTheConfiguredPlace)
{
    UseModule(AdvertisingModules::Disable);
    settings.bannerType = AdvertisingModules::AdMob;
    int loaded = 0;
    AdsManager::OnBannerAdLoadedEvent.Add([&] { ++loaded; });
    Start();
    Seconds(1.2f);
    Frames(2);
    // The banner appears without a ShowBanner call from the test: loading the first ads brings it
    // up.
    EXPECT_EQ(CountRequests(Kind::Banner), 1);
    EXPECT_EQ(loaded, 1);
    AdsManager::HideBanner();
    AdsManager::ShowBanner();
    Frames(2);
    EXPECT_EQ(CountRequests(Kind::Banner), 1) << "showing again reuses the banner";
    AdsManager::DestroyBanner();
    AdsManager::ShowBanner();
    Frames(2);
    EXPECT_EQ(CountRequests(Kind::Banner), 2) << "a destroyed banner is created anew";
    EXPECT_EQ(AdMobHandler::BannerSize(AdMobData::BannerPlacementType::Leaderboard), AdSize::Leaderboard);
    // The number 9 is cast to the placement type to check that BannerSize answers it with the
    // plain Banner size.
    EXPECT_EQ(AdMobHandler::BannerSize(static_cast<AdMobData::BannerPlacementType>(9)), AdSize::Banner);
}

} // namespace
} // namespace Lumora::Testing
