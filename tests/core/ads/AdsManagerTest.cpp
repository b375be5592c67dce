#include "tests/core/ads/AdsTestFixture.h"

#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace Lumora::Testing {
namespace {

using Engine::LogLevel;

class AdsManagerTest : public AdsFixture
{
protected:
    /// Starts with the placeholder module and waits for the first ads (the routine waits 1 s first).
    void StartDummy()
    {
        UseModule(AdvertisingModules::Dummy);
        Start();
        Seconds(1.1f);
        // These stop the helper, not the test that called it; a test that goes on after a failure
        // here will meet missing ads or screens.
        ASSERT_TRUE(AdsManager::IsFirstAdLoaded());
        ASSERT_NE(Screens(), nullptr);
    }
};

TEST_F(AdsManagerTest, InterstitialsWaitForTheFirstDelayAndThenBetweenAds)
{
    // The time gate alone: settings written before the level gate existed read its defaults.
    settings.insterstitialFirstDelay = 40;
    settings.interstitialShowingDelay = 30;
    const AdsData older;
    settings.interstitialFirstLevel = older.interstitialFirstLevel;
    settings.interstitialLevelsInterval = older.interstitialLevelsInterval;
    StartDummy();

    enum class Action
    {
        ShowInterstitial,
        CloseInterstitial,
        WatchVideo
    };
    struct Case
    {
        double at; // seconds after start-up
        Action action;
        bool displayed; // for ShowInterstitial: the screen opened
    };
    const Case CASES[] = {
        {0.0, Action::ShowInterstitial, false},   // right after start-up
        {39.9, Action::ShowInterstitial, false},  // still in the first delay
        {40.0, Action::ShowInterstitial, false},  // the gate opens only after its moment
        {40.1, Action::ShowInterstitial, true},   // shown; the display resets the gate to 70.1
        {45.0, Action::CloseInterstitial, true},  // closing reports true and resets the gate to 75.0
        {74.9, Action::ShowInterstitial, false},  // 30 s after the close have not passed
        {75.1, Action::ShowInterstitial, true},   // they have
        {76.0, Action::CloseInterstitial, true},  // gate at 106.0
        {100.0, Action::WatchVideo, true},        // a rewarded video moves the gate to 130.0
        {110.0, Action::ShowInterstitial, false}, // would have opened without the video
        {130.5, Action::ShowInterstitial, true},
    };
    for (const Case& c : CASES) {
        now = START_TIME + c.at;
        interstitialResults.clear();
        rewardResults.clear();
        switch (c.action) {
        case Action::ShowInterstitial:
            AdsManager::ShowInterstitial(RecordInterstitial());
            break;
        case Action::CloseInterstitial:
            Screens()->CloseInterstitialButton();
            break;
        case Action::WatchVideo:
            AdsManager::ShowRewardBasedVideo(RecordReward(), true);
            Seconds(Screens()->rewardCountdown + 0.1f);
            Screens()->GetRewardButton();
            break;
        }
        EXPECT_TRUE(interstitialResults.empty()) << "a result arrived inside the call at " << c.at;
        Frame();
        bool open = Screens()->interstitialObject->activeSelf();
        if (c.action == Action::ShowInterstitial) {
            EXPECT_EQ(open, c.displayed) << "at " << c.at;
            // A refused show answers false at once; a shown one answers when it closes.
            if (c.displayed)
                EXPECT_TRUE(interstitialResults.empty()) << "at " << c.at;
            else
                EXPECT_EQ(interstitialResults, std::vector<bool>{false}) << "at " << c.at;
        } else if (c.action == Action::CloseInterstitial) {
            EXPECT_FALSE(open);
            EXPECT_EQ(interstitialResults, std::vector<bool>{true}) << "at " << c.at;
        } else {
            EXPECT_EQ(rewardResults, std::vector<bool>{true}) << "at " << c.at;
        }
    }
}

// The shipped policy, level break by level break: no interstitial over the first levels, then at most one
// every few levels and never two close together, however fast the player clears levels.
TEST_F(AdsManagerTest, TheShippedInterstitialPolicySparesTheFirstLevelsAndSpacesTheRest)
{
    const AdsData* shipped = Engine::Assets::Get<AdsData>("databases/ads_settings");
    settings.interstitialFirstLevel = shipped->interstitialFirstLevel;
    settings.interstitialLevelsInterval = shipped->interstitialLevelsInterval;
    StartDummy();
    struct Case
    {
        int completed; // levels completed when the level-complete page is left
        double at;     // seconds after start-up
        bool shown;
    };
    const Case CASES[] = {
        {1, 15, false},   // the first levels are free of interstitials
        {2, 30, false},   //
        {3, 45, false},   //
        {4, 60, false},   // level 4 done, but only a minute into the game
        {5, 80, false},   //
        {6, 95, true},    // both gates open: the first one
        {7, 120, false},  // one level later
        {8, 150, false},  // two levels later
        {9, 165, false},  // three levels later, but 70 s since the last one
        {10, 185, true},  // 90 s
        {11, 200, false}, //
        {12, 215, false}, //
        {13, 290, true},  // a slow stretch: three levels and 105 s
        {14, 400, false}, // a long level: time alone does not open the gate
        {15, 420, false}, //
        {16, 440, true},  //
    };
    for (const Case& c : CASES) {
        now = START_TIME + c.at;
        interstitialResults.clear();
        AdsManager::SetCompletedLevels(c.completed);
        AdsManager::ShowInterstitial(RecordInterstitial());
        Frame();
        bool open = Screens()->interstitialObject->activeSelf();
        EXPECT_EQ(open, c.shown) << "after level " << c.completed << " at " << c.at << " s";
        if (open) Screens()->CloseInterstitialButton();
        Frame();
        EXPECT_EQ(interstitialResults, std::vector<bool>{open}) << "after level " << c.completed;
    }
}

TEST_F(AdsManagerTest, TheLevelGateCountsFromTheLevelOfTheLastInterstitial)
{
    settings.insterstitialFirstDelay = 0;
    settings.interstitialShowingDelay = 0;
    settings.interstitialFirstLevel = 2;
    settings.interstitialLevelsInterval = 2;
    StartDummy();
    struct Case
    {
        int completed;
        bool shown;
    };
    // A replayed level leaves the count where it is, so a level break may repeat a count; a count below the
    // last one (progress reset) is judged afresh.
    const Case CASES[] = {{0, false}, {1, false}, {2, true},  {2, false}, {3, false}, {4, true},
                          {5, false}, {7, true},  {1, false}, {2, true},  {3, false}};
    double at = 1;
    for (const Case& c : CASES) {
        now = START_TIME + (at += 1);
        AdsManager::SetCompletedLevels(c.completed);
        AdsManager::ShowInterstitial(RecordInterstitial());
        Frame();
        bool open = Screens()->interstitialObject->activeSelf();
        EXPECT_EQ(open, c.shown) << "at " << c.completed << " completed levels";
        if (open) Screens()->CloseInterstitialButton();
        Frame();
    }
}

TEST_F(AdsManagerTest, ExtraConditionsAreAskedInOrderAndTheFirstFalseStops)
{
    StartDummy();
    now = START_TIME + 1000;
    AdsManager::SetCompletedLevels(100); // past the time and level gates
    std::vector<int> asked;
    AdsManager::ExtraInterstitialReadyConditions.push_back([&] {
        asked.push_back(1);
        return false;
    });
    AdsManager::ExtraInterstitialReadyConditions.push_back([&] {
        asked.push_back(2);
        return true;
    });
    AdsManager::ShowInterstitial(RecordInterstitial());
    Frame();
    EXPECT_EQ(asked, std::vector<int>{1});
    EXPECT_EQ(interstitialResults, std::vector<bool>{false});
    EXPECT_FALSE(Screens()->interstitialObject->activeSelf());
    EXPECT_TRUE(log->Contains("[AdsManager]: Extra condition interstitial state: False"));
}

TEST_F(AdsManagerTest, AnUnavailableVideoShowsTheNetworkMessageAndAnswersFalseAtTheNextDrain)
{
    UseModule(AdvertisingModules::Dummy);
    Start(false); // nothing requested: no video loaded
    ASSERT_FALSE(AdsManager::IsRewardBasedVideoLoaded());

    AdsManager::ShowRewardBasedVideo(RecordReward(), true);
    EXPECT_TRUE(log->Contains(AdsManager::NETWORK_ERROR_MESSAGE));
    EXPECT_TRUE(rewardResults.empty()) << "delivered inside the call";
    // The single entry is the false answer; the message has already gone out during the call and
    // does not use the queue.
    EXPECT_EQ(AdsManager::MainThreadEventsCount(), 1);
    Frame();
    EXPECT_EQ(rewardResults, std::vector<bool>{false});

    // Without showErrorMessage the player sees nothing; an installed message panel gets the text.
    std::vector<std::pair<std::string, float>> shown;
    AdsManager::SetMessageHandler([&](const std::string& text, float factor) {
        shown.push_back({text, factor});
    });
    AdsManager::ShowRewardBasedVideo(RecordReward(), false);
    EXPECT_TRUE(shown.empty());
    AdsManager::ShowRewardBasedVideo(RecordReward(), true);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Network error. Please try again later");
    EXPECT_FLOAT_EQ(shown[0].second, 1.0f);
    Frame();
    // One answer from before the message handler was installed and two from after. The flag
    // decides only whether the player is told, and the caller gets its false either way.
    EXPECT_EQ(rewardResults, (std::vector<bool>{false, false, false}));
}

TEST_F(AdsManagerTest, TwoResultsForOneVideoDeliverOnlyTheFirst)
{
    StartDummy();
    AdsManager::ShowRewardBasedVideo(RecordReward(), true);
    // Both results arrive before a frame has run, so the rule that the first one wins cannot
    // depend on the callback having been delivered in between.
    AdsManager::ExecuteRewardVideoCallback(true);
    AdsManager::ExecuteRewardVideoCallback(false);
    Frame();
    EXPECT_EQ(rewardResults, std::vector<bool>{true});

    // The placeholder screen: reward, then the close button of the same show.
    rewardResults.clear();
    AdsManager::ShowRewardBasedVideo(RecordReward(), true);
    Seconds(Screens()->rewardCountdown + 0.1f);
    Screens()->GetRewardButton();
    Screens()->CloseRewardedVideoButton();
    // Two frames give a late false from the close button time to arrive, which would make the list
    // true, false.
    Frames(2);
    EXPECT_EQ(rewardResults, std::vector<bool>{true});
}

TEST_F(AdsManagerTest, ASecondVideoWhileOneIsPendingAnswersTheFirstCallerWithFalse)
{
    StartDummy();
    std::vector<bool> first, second;
    // The pointer sends this caller's answers to a list of its own, so the two callers can be told
    // apart.
    AdsManager::ShowRewardBasedVideo(RecordReward(&first), true);
    AdsManager::ShowRewardBasedVideo(RecordReward(&second), true);
    Frame();
    // The second show takes over the waiting place, and the displaced caller is answered at once
    // so that it does not wait for ever.
    EXPECT_EQ(first, std::vector<bool>{false});
    EXPECT_TRUE(second.empty());
    Seconds(Screens()->rewardCountdown + 0.1f);
    Screens()->GetRewardButton();
    Frame();
    // Checked again after the reward, because the true belongs to the second caller and must not
    // reach the first one as well.
    EXPECT_EQ(first, std::vector<bool>{false});
    EXPECT_EQ(second, std::vector<bool>{true});
}

TEST_F(AdsManagerTest, WithEveryKindDisabledNothingShowsAndEveryCallbackAnswersFalse)
{
    UseModule(AdvertisingModules::Disable);
    Start();
    for (AdvertisingModules type : {AdvertisingModules::Dummy, AdvertisingModules::AdMob}) {
        EXPECT_FALSE(AdsManager::IsModuleActive(type));
        EXPECT_FALSE(AdsManager::IsModuleEnabled(type));
    }
    // Having nothing to load counts as success, so the first ads are not reported as outstanding
    // when the game runs without ads.
    EXPECT_TRUE(AdsManager::LoadFirstAds());
    now = START_TIME + 1000; // far past every gate
    // The requests and the banner call must be harmless with no module behind them; only the two
    // show calls below owe anyone an answer.
    AdsManager::RequestInterstitial();
    AdsManager::RequestRewardBasedVideo();
    AdsManager::ShowBanner();
    EXPECT_FALSE(AdsManager::IsInterstitialLoaded());
    EXPECT_FALSE(AdsManager::IsRewardBasedVideoLoaded());
    AdsManager::ShowInterstitial(RecordInterstitial());
    AdsManager::ShowRewardBasedVideo(RecordReward(), true);
    Frame();
    EXPECT_EQ(interstitialResults, std::vector<bool>{false});
    EXPECT_EQ(rewardResults, std::vector<bool>{false});
    EXPECT_EQ(Screens(), nullptr) << "no placeholder screens without the Dummy module";
    EXPECT_EQ(Service(), nullptr) << "no ads service without the AdMob module";
}

TEST_F(AdsManagerTest, TheDummyKeepsItsAdsLoadedAndItsButtonsReportTheirResults)
{
    StartDummy();
    now = START_TIME + 100;
    EXPECT_TRUE(Screens()->bannerObject->activeSelf()) << "the first ads show the banner";
    // The first round takes the reward and the second closes the video without it, which gives the
    // results true and then false.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(AdsManager::IsInterstitialLoaded());
        ASSERT_TRUE(AdsManager::IsRewardBasedVideoLoaded());
        // Each round starts 100 seconds later, so the 30 seconds that follow the previous
        // interstitial or video are over.
        now += 100;
        AdsManager::ShowInterstitial(RecordInterstitial());
        // No frame runs between showing and closing; the result waits in the queue and comes out
        // with the first frame further down.
        Screens()->CloseInterstitialButton();
        AdsManager::ShowRewardBasedVideo(RecordReward(), true);
        // The reward is locked during the countdown.
        auto* reward = Screens()->rewardButton.Get();
        ASSERT_NE(reward, nullptr);
        EXPECT_FALSE(reward->interactable);
        EXPECT_EQ(Screens()->countdownText->text, "Reward in 3");
        // Results pile up over both rounds, so the size is compared with its earlier value: 0 in
        // the first round and 1 in the second.
        size_t before = rewardResults.size();
        // The method is called directly and not through a click, so the `interactable` flag cannot
        // stop it. The screen itself has to refuse while the countdown runs.
        Screens()->GetRewardButton();
        Frame();
        EXPECT_EQ(rewardResults.size(), before) << "the locked reward button answered";
        // The frame above has already used up a little of the countdown, so waiting its full
        // length ends just past it.
        Seconds(Screens()->rewardCountdown);
        EXPECT_TRUE(reward->interactable);
        EXPECT_EQ(Screens()->countdownText->text, "Reward ready!");
        if (round == 0)
            Screens()->GetRewardButton();
        else
            Screens()->CloseRewardedVideoButton();
        Frame();
        EXPECT_FALSE(Screens()->rewardedVideoObject->activeSelf());
    }
    EXPECT_EQ(interstitialResults, (std::vector<bool>{true, true}));
    EXPECT_EQ(rewardResults, (std::vector<bool>{true, false}));
    // Both ads have been used twice by now, and the placeholder must still have new ones ready
    // without any request from the test.
    EXPECT_TRUE(AdsManager::IsInterstitialLoaded());
    EXPECT_TRUE(AdsManager::IsRewardBasedVideoLoaded());
}

TEST_F(AdsManagerTest, TheBannerGoesToTheConfiguredEdge)
{
    struct Case
    {
        BannerPosition position;
        Engine::Vector2 pivot, anchorMin, anchorMax;
    };
    // The anchors run from 0 to 1 in x, so the strip spans the full width. In y, the pivot and
    // both anchors share the same edge, 1 for the top and 0 for the bottom, so an anchored
    // position of zero puts the strip flush against it.
    const Case CASES[] = {{BannerPosition::Top, {0.5f, 1}, {0, 1}, {1, 1}},
                          {BannerPosition::Bottom, {0.5f, 0}, {0, 0}, {1, 0}}};
    for (const Case& c : CASES) {
        UseModule(AdvertisingModules::Dummy);
        settings.dummyContainer.bannerPosition = c.position;
        Start();
        Engine::RectTransform* banner = Screens()->bannerRectTransform.Get();
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->pivot(), c.pivot);
        EXPECT_EQ(banner->anchorMin(), c.anchorMin);
        EXPECT_EQ(banner->anchorMax(), c.anchorMax);
        EXPECT_EQ(banner->anchoredPosition(), Engine::Vector2(0, 0));
        // The next case starts the manager again with another position; with the old one still in
        // place, `Start` would only meet an existing module.
        AdsManager::Shutdown();
    }
}

TEST_F(AdsManagerTest, TheFirstAdsRoutineRetriesWithGrowingWaits)
{
    UseModule(AdvertisingModules::Dummy);
    settings.isGDPREnabled = true; // and no stored choice: the first ads must wait
    Start();
    AdsManager::TryToLoadFirstAds();
    // Attempts at 1 s, then after waits of 1, 2, 3 s: 2, 4, 7 s.
    struct Case
    {
        float at;
        int attempts;
    };
    // The counter trails the attempts by one: at 1.1 s the first has been made but the count is
    // still 0, and it becomes 1 at 2 s, when the first retry is due. The times lie 0.1 s on either
    // side of each step to leave room for frame length.
    const Case CASES[] = {{0.9f, 0}, {1.1f, 0}, {2.1f, 1}, {3.9f, 1}, {4.1f, 2}, {6.9f, 2}, {7.1f, 3}};
    double start = Engine::Time::realtimeSinceStartup;
    for (const Case& c : CASES) {
        // The wait is measured from the common start, so the overshoot of one row's last frame is
        // taken off the next row's wait and does not add up.
        Seconds(static_cast<float>(start + c.at - Engine::Time::realtimeSinceStartup));
        EXPECT_EQ(AdsManager::InitAttempts(), c.attempts) << "at " << c.at;
        EXPECT_FALSE(AdsManager::IsFirstAdLoaded());
    }
    // A choice of false is a stored choice too, and having one is what the first ads were waiting
    // for.
    AdsManager::SetGDPR(false);
    // The last retry was due at 7 s and the next at 11 s; the clock stands at about 7.1, so 4.1
    // seconds reach 11.2.
    Seconds(4.1f); // the next attempt, 4 s after the last
    EXPECT_TRUE(AdsManager::IsFirstAdLoaded());
    EXPECT_TRUE(log->Contains("[AdsManager]: First ads have loaded!"));
}

TEST_F(AdsManagerTest, BadSetUpIsLoggedAndNeverCrashes)
{
    // Without settings the manager still exists and must answer its callers, since game code may
    // be waiting for a callback before it goes on.
    module.settings = nullptr;
    Start();
    EXPECT_TRUE(log->Contains(LogLevel::Error, "[AdsManager]: Settings don't exist!"));
    AdsManager::ShowRewardBasedVideo(RecordReward(), true);
    AdsManager::ShowInterstitial(RecordInterstitial());
    Frame();
    EXPECT_EQ(rewardResults, std::vector<bool>{false});
    EXPECT_EQ(interstitialResults, std::vector<bool>{false});
    // The failed start still left a manager behind, so this one is turned away with a warning, and
    // `Shutdown` is needed before the next part.
    Start();
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "[AdsManager]: Module already exists!"));
    AdsManager::Shutdown();

    // The placeholder module without its screens still answers.
    module.settings = &settings;
    module.dummyCanvas = nullptr;
    UseModule(AdvertisingModules::Dummy);
    // Set after `UseModule`, so the interstitial alone points to a module that is not active while
    // the other kinds stay on the placeholder.
    settings.interstitialType = AdvertisingModules::LegacyNetwork;
    Start();
    EXPECT_TRUE(log->Contains(LogLevel::Error, "[AdsManager]: Dummy controller can't be null!"));
    EXPECT_TRUE(log->Contains(
        LogLevel::Warning, "[AdsManager]: Interstitial type (LegacyNetwork) is selected, but isn't active!"));
    AdsManager::RequestRewardBasedVideo();
    // The first part left one false in each list; without clearing, the single-answer checks below
    // would see two.
    interstitialResults.clear();
    rewardResults.clear();
    AdsManager::ShowRewardBasedVideo(RecordReward(), false);
    AdsManager::ShowInterstitial(RecordInterstitial());
    Frame();
    EXPECT_EQ(rewardResults, std::vector<bool>{false});
    EXPECT_EQ(interstitialResults, std::vector<bool>{false});
}

} // namespace
} // namespace Lumora::Testing

namespace Lumora::Testing {
namespace {

TEST(AdsManagerClock, TheTimeGateRunsOnTheMonotonicClockNotTheWallClock)
{
    // An empty function puts the manager back on its own clock, in place of the hand-set one that
    // the fixture's tests use.
    AdsManager::SetClock({});
    using namespace std::chrono;
    double steady = duration<double>(steady_clock::now().time_since_epoch()).count();
    double wall = duration<double>(system_clock::now().time_since_epoch()).count();
    double gate = AdsManager::Now();
    // A wall clock set back or forward by the player must not open or close the gate.
    EXPECT_NEAR(gate, steady, 1.0);
    // The clocks can be told apart only when they differ clearly, so the check is skipped when
    // they are close. With more than 10 seconds between them and the gate within 1 of the steady
    // clock, the gate is at least 9 from the wall clock, well over the 5 asked for.
    if (std::abs(wall - steady) > 10) {
        EXPECT_GT(std::abs(gate - wall), 5.0);
    }
}

} // namespace
} // namespace Lumora::Testing

namespace Lumora::Testing {
namespace {

TEST_F(AdsFixture, TheManagerItsScreensAndItsQueueOutliveASceneReload)
{
    UseModule(AdvertisingModules::Dummy);
    AddScene("Game");
    AdsManager::Init(module, true); // its own host object, as before the runner publishes one
    Seconds(1.1f);
    ASSERT_TRUE(AdsManager::IsFirstAdLoaded());
    // Taken before the load and kept across it, so the checks afterwards concern these same
    // screens and not a set created later.
    Engine::Ref<AdsDummyController> screens(Screens());
    Engine::SceneManager::LoadScene("Game");
    Frames(2);
    ASSERT_TRUE(screens);
    EXPECT_TRUE(screens->bannerObject->activeInHierarchy());
    // A full video goes through after the load: the show call, the countdown on the kept screens,
    // the button and the drain that delivers the answer.
    AdsManager::ShowRewardBasedVideo(RecordReward(), true);
    Seconds(screens->rewardCountdown + 0.1f);
    screens->GetRewardButton();
    Frame();
    EXPECT_EQ(rewardResults, std::vector<bool>{true}) << "the executor still drains after the reload";
}

} // namespace
} // namespace Lumora::Testing

namespace Lumora::Testing {
namespace {

TEST_F(AdsFixture, TheStartUpModuleReadsItsSettingsAndTemplatesFromContent)
{
    // The code's own default is to load ads on start; the JSON below says false, so the later
    // check proves that the value was read.
    EXPECT_EQ(AdsManagerInitModule().moduleName, "Ads Manager");
    EXPECT_TRUE(AdsManagerInitModule().loadAdOnStart);
    auto json = nlohmann::json::parse(R"({"$type": "AdsManagerInitModule", "moduleName": "Ads Manager",
        "settings": "databases/ads_settings", "dummyCanvas": "prefabs/ads/dummy_canvas",
        "gdprPanel": "prefabs/ads/gdpr_panel", "loadAdOnStart": false})");
    auto read = Engine::ReadDataAsset<AdsManagerInitModule>(json, "init_settings.json");
    ASSERT_TRUE(read) << read.error().ToString();
    AdsManagerInitModule& loaded = *read.value();
    ASSERT_NE(loaded.settings, nullptr);
    EXPECT_TRUE(loaded.settings->IsGDPREnabled()) << "the game asks for consent";
    EXPECT_TRUE(loaded.settings->IsDummyEnabled());
    EXPECT_EQ(loaded.dummyCanvas, module.dummyCanvas);
    EXPECT_EQ(loaded.gdprPanel, module.gdprPanel);
    EXPECT_FALSE(loaded.loadAdOnStart);

    // A template that cannot be found fails the whole read instead of leaving a null panel, and
    // the error has to name the field.
    json["gdprPanel"] = "prefabs/ads/nope";
    auto bad = Engine::ReadDataAsset<AdsManagerInitModule>(json, "init_settings.json");
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().ToString().find("gdprPanel"), std::string::npos) << bad.error().ToString();

    // Bad settings are named with their path.
    auto settingsJson = Engine::Assets::ReadJson("databases/ads_settings.json").value();
    settingsJson["adMobContainer"]["simulatedService"]["bannerFillRate"] = 1.5;
    auto badSettings = Engine::ReadDataAsset<AdsData>(settingsJson, "ads_settings.json");
    ASSERT_FALSE(badSettings);
    EXPECT_NE(badSettings.error().ToString().find("simulatedService.bannerFillRate"), std::string::npos)
        << badSettings.error().ToString();
}

} // namespace
} // namespace Lumora::Testing
