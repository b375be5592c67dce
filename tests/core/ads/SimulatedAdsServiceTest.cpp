// The simulated ads service on a platform without threads: it answers from the main thread's frame end, once
// an answer is due, never inside the call that asked.
#include "core/ads/SimulatedAdsService.h"

#include "tests/support/BrowserBuild.h"
#include "tests/support/HeadlessFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Lumora {
namespace {

using namespace std::chrono_literals;

// Note fills `events` and `threads` side by side, so a test can compare what was answered, in
// which frame and on which thread. An entry such as "filled 1" means the callback ran while
// frameCount was 1.
class SimulatedAdsServiceTest : public Engine::Testing::HeadlessFixture
{
protected:
    /// Every answer filled, after `latency` seconds; a shown ad closes at once; callbacks stay on the main
    /// thread.
    std::unique_ptr<SimulatedAdsService> MakeService(float latency, bool mainThread)
    {
        SimulatedAdsConfig config;
        // Equal bounds leave no room for a random delay, so a test knows when an answer falls due.
        config.minLatency = config.maxLatency = config.initializeLatency = latency;
        config.showSeconds = 0;
        config.interstitialFillRate = config.rewardedFillRate = config.bannerFillRate = 1;
        config.mainThread = mainThread;
        return std::make_unique<SimulatedAdsService>(
            config, [this](std::function<void()> c) { posted.push_back(c); });
    }
    /// Notes an answer with the thread and the frame it came on.
    std::function<void()> Note(const std::string& what)
    {
        // `what` is captured by value, because the callback runs after the caller's string is
        // gone. The frame number is read when the answer arrives, not when Note is called.
        return [this, what] {
            events.push_back(what + " " + std::to_string(Engine::Time::frameCount));
            threads.push_back(std::this_thread::get_id());
        };
    }
    std::vector<std::function<void()>> posted;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
};

TEST_F(SimulatedAdsServiceTest, WithoutThreadsAnswersComeFromTheFrameEndOnTheMainThread)
{
    auto service = MakeService(0, true);
    service->Initialize(Note("initialised"));
    service->LoadInterstitial(
        "unit", AdRequest{},
        [this](std::shared_ptr<InterstitialAd> ad, const AdError*) { Note(ad ? "filled" : "empty")(); });
    // Gives a service thread, if there were one, time to answer, so that the empty list below
    // proves something.
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(events.empty()) << "no thread answers, and the call itself does not";
    StepFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"initialised 1", "filled 1"}));
    for (std::thread::id id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(SimulatedAdsServiceTest, WithoutThreadsAnAnswerWaitsForItsLatencyAndForAFrameEnd)
{
    auto service = MakeService(0.05f, true);
    service->Initialize(Note("initialised"));
    StepFrames(1);
    EXPECT_TRUE(events.empty()) << "not due yet";
    // Latency runs on real time, not on stepped frames: 80 ms of sleep outlasts the 50 ms latency,
    // while the frame stepped before came too early. The answer therefore carries frame 2.
    std::this_thread::sleep_for(80ms);
    EXPECT_TRUE(events.empty()) << "due, but only a frame end answers";
    StepFrames(1);
    EXPECT_EQ(events, std::vector<std::string>{"initialised 2"});
}

TEST_F(SimulatedAdsServiceTest, WithoutThreadsAShowOpensRewardsAndClosesInOrderAndWaitIdleRunsItAll)
{
    auto service = MakeService(10.0f, true);
    std::shared_ptr<RewardedAd> loaded;
    service->LoadRewarded("unit", AdRequest{},
                          [&](std::shared_ptr<RewardedAd> ad, const AdError*) { loaded = ad; });
    // Ten seconds of latency: WaitIdle answers without waiting for them.
    service->WaitIdle();
    ASSERT_NE(loaded, nullptr);
    FullScreenContentCallbacks callbacks;
    callbacks.onOpened = Note("opened");
    callbacks.onClosed = Note("closed");
    loaded->SetCallbacks(callbacks);
    // The callbacks are set before Show, so the open is already noted. The ten seconds of latency
    // delay loads only: the ad still opens at the next frame end.
    loaded->Show([this](const Reward&) { Note("rewarded")(); });
    EXPECT_TRUE(events.empty());
    StepFrames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"opened 1", "rewarded 2", "closed 2"}))
        << "the close is scheduled by the open, so it falls due in the next frame";
}

TEST_F(SimulatedAdsServiceTest, WithoutThreadsNothingAnswersAfterTheServiceIsGone)
{
    auto service = MakeService(0, true);
    service->Initialize(Note("initialised"));
    // The request is still pending here. The frame ends that follow must neither deliver it nor
    // reach into the destroyed service.
    service.reset();
    StepFrames(2);
    EXPECT_TRUE(events.empty());
}

TEST_F(SimulatedAdsServiceTest, WithThreadsAnswersComeFromTheServiceThreads)
{
    SKIP_IN_BROWSER_BUILD("the service's own threads");
    auto service = MakeService(0, false);
    service->Initialize(Note("initialised"));
    service->WaitIdle();
    // WaitIdle returns once the callback has run, so the vectors can be read here. The size check
    // also keeps front() off an empty vector.
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(threads.front(), std::this_thread::get_id());
}

} // namespace
} // namespace Lumora
