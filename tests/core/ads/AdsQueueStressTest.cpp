// Service threads and the main thread meet only in the ads manager's queue. Built on its own (with
// ThreadSanitizer in the tsan preset) from the queue and the simulated service alone.
#include "core/ads/MainThreadQueue.h"
#include "core/ads/SimulatedAdsService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace Lumora {
namespace {

// The service threads only push; the callbacks run inside `Drain` on the test's thread, so the
// plain vectors and counters need no lock. Each callback marks its own thread and number, which
// shows losses, repeats and order separately.
TEST(AdsQueueStress, EightServiceThreadsLoseAndRepeatNothingWhileTheMainThreadDrains)
{
    constexpr int THREADS = 8;
    constexpr int PER_THREAD = 100000;
    MainThreadQueue queue;
    // Touched only by callbacks, that is on the main thread.
    std::vector<std::vector<uint8_t>> seen(THREADS, std::vector<uint8_t>(PER_THREAD, 0));
    // -1 lets number 0 count as in order.
    std::vector<int> lastSeq(THREADS, -1);
    int outOfOrder = 0;
    std::atomic<int> finished{0};

    std::vector<std::thread> services;
    for (int t = 0; t < THREADS; ++t) {
        services.emplace_back([&, t] {
            for (int i = 0; i < PER_THREAD; ++i) {
                queue.Push([&, t, i] {
                    // Stopping at 255 keeps the byte from wrapping to 0, which would turn many
                    // repeats into a loss.
                    if (seen[t][i] < 255) ++seen[t][i];
                    if (i <= lastSeq[t]) ++outOfOrder;
                    lastSeq[t] = i;
                });
            }
            // Raised after the thread's last push, so once the count is full nothing more can be
            // added.
            finished.fetch_add(1);
        });
    }
    long drains = 0;
    long delivered = 0;
    // `finished` must be read before `Count`. The other way round, the queue could look empty, a
    // last push could slip in, and the loop would end with work left.
    while (finished.load() < THREADS || queue.Count() > 0) {
        delivered += queue.Drain();
        ++drains;
    }
    for (std::thread& s : services)
        s.join();
    delivered += queue.Drain();

    long lost = 0, duplicated = 0;
    for (const auto& perThread : seen) {
        for (uint8_t n : perThread) {
            lost += n == 0;
            // Counts the extra runs only: a callback that ran 3 times adds 2.
            duplicated += n > 1 ? n - 1 : 0;
        }
    }
    std::printf(
        "ads queue stress: %d threads x %d posted, %ld delivered, %ld lost, %ld duplicated, %d out of "
        "order, %ld drains\n",
        THREADS, PER_THREAD, delivered, lost, duplicated, outOfOrder, drains);
    EXPECT_EQ(delivered, static_cast<long>(THREADS) * PER_THREAD);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(duplicated, 0);
    EXPECT_EQ(outOfOrder, 0) << "one thread's results keep their order";
}

TEST(AdsQueueStress, TheSimulatedServiceAnswersEveryLoadAndShowOnceThroughTheQueue)
{
    constexpr int LOADS = 2000;
    MainThreadQueue queue;
    SimulatedAdsConfig config;
    config.minLatency = 0;
    config.maxLatency = 0.002f;
    config.showSeconds = 0;
    config.interstitialFillRate = 0.5f;
    config.rewardedFillRate = 0.5f;
    config.serviceThreads = 4;
    // Declared after the queue, so the service is destroyed first and its threads cannot push into
    // a dead queue.
    auto service = std::make_unique<SimulatedAdsService>(
        config, [&](std::function<void()> callback) { queue.Push(std::move(callback)); });

    int answered = 0, filled = 0, closed = 0, rewarded = 0;
    std::vector<std::shared_ptr<RewardedAd>> shown;
    for (int i = 0; i < LOADS; ++i) {
        service->LoadRewarded("unit", AdRequest{}, [&](std::shared_ptr<RewardedAd> ad, const AdError*) {
            // The outer callback only passes the ad on; counting and showing happen in the drain,
            // so the counters can be plain integers. The copied pointer keeps the ad alive until
            // then.
            service->RaiseOnMainThread([&, ad] {
                ++answered;
                if (!ad) return;
                ++filled;
                FullScreenContentCallbacks callbacks;
                callbacks.onClosed = [&] { service->RaiseOnMainThread([&] { ++closed; }); };
                ad->SetCallbacks(callbacks);
                ad->Show([&](const Reward&) { service->RaiseOnMainThread([&] { ++rewarded; }); });
                shown.push_back(ad);
            });
        });
        // Draining between loads lets shows and new loads overlap on the service threads.
        queue.Drain();
    }
    // A drain can start new shows and raise `filled`, so both conditions are tested again after
    // each round.
    while (answered < LOADS || closed < filled) {
        service->WaitIdle();
        queue.Drain();
    }
    service.reset();
    // All loads are answered and all shows closed by now, so this drain could bring only surplus
    // answers, which the exact counts below would reveal.
    queue.Drain();
    std::printf("simulated service stress: %d loads, %d filled, %d rewarded, %d closed\n", answered, filled,
                rewarded, closed);
    EXPECT_EQ(answered, LOADS);
    EXPECT_EQ(rewarded, filled);
    EXPECT_EQ(closed, filled);
    // Half of 2000 loads should fill, about 1000; the limits of 500 and 1500 are far enough away
    // that chance does not fail the test.
    EXPECT_GT(filled, LOADS / 4);
    EXPECT_LT(filled, LOADS * 3 / 4);
}

} // namespace
} // namespace Lumora
