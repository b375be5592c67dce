/*
 * Moves callbacks to the main thread by swapping the pending list out under the lock and running
 * it unlocked, one batch per round.
 */
#include "core/ads/MainThreadQueue.h"

#include <utility>

namespace Lumora {

void MainThreadQueue::Push(Callback callback)
{
    if (!callback) return;
    std::lock_guard lock(mutex_);
    pending_.push_back({std::move(callback)});
}

int MainThreadQueue::Drain()
{
    int ran = 0;
    std::vector<MainThreadEvent> batch;
    for (int round = 0; round < MAX_DRAIN_ROUNDS; ++round) {
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) break;
            batch.swap(pending_);
        }
        for (MainThreadEvent& event : batch) {
            event.Callback()();
            ++ran;
        }
        batch.clear();
    }
    return ran;
}

int MainThreadQueue::Count() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(pending_.size());
}

void MainThreadQueue::Clear()
{
    // Declared outside the locked scope, so captured objects are destroyed after the unlock and a
    // destructor that calls Push cannot deadlock.
    std::vector<MainThreadEvent> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(pending_);
    }
}

} // namespace Lumora
