/*
 * Checks how the queue drains: in push order, in rounds that also take callbacks queued meanwhile,
 * and with a cap on those rounds.
 */
#include "core/ads/MainThreadQueue.h"
#include "tests/support/BrowserBuild.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Lumora {
namespace {

TEST(MainThreadQueue, RunsInOrderAndCallbacksQueuedByCallbacksRunInTheSameDrain)
{
    MainThreadQueue queue;
    std::vector<int> ran;
    queue.Push([&] {
        ran.push_back(1);
        queue.Push([&] { ran.push_back(3); });
    });
    queue.Push([&] { ran.push_back(2); });
    queue.Push(nullptr);
    // Push drops the null callback, so two entries count. The drain still returns 3, because the
    // first callback adds one while it runs.
    EXPECT_EQ(queue.Count(), 2);
    EXPECT_EQ(queue.Drain(), 3);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue.Count(), 0);
}

TEST(MainThreadQueue, AnEntryPushedByAnotherThreadDuringADrainIsKept)
{
    SKIP_IN_BROWSER_BUILD("a second thread pushes");
    MainThreadQueue queue;
    int late = 0;
    // The service answers while game code runs inside the drain.
    queue.Push([&] {
        std::thread service([&] { queue.Push([&] { ++late; }); });
        // Joining here makes the push happen while the drain is running. It would hang if Drain
        // kept Push locked out during a callback.
        service.join();
    });
    queue.Drain();
    queue.Drain();
    EXPECT_EQ(late, 1);
}

TEST(MainThreadQueue, ACallbackThatKeepsQueueingItselfCannotHoldTheFrame)
{
    MainThreadQueue queue;
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        queue.Push(again);
    };
    queue.Push(again);
    EXPECT_EQ(queue.Drain(), MainThreadQueue::MAX_DRAIN_ROUNDS);
    EXPECT_EQ(queue.Count(), 1) << "the rest waits for the next frame";
    queue.Clear();
    EXPECT_EQ(queue.Drain(), 0);
}

} // namespace
} // namespace Lumora
