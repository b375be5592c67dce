#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace Lumora {

/// One queued callback.
struct MainThreadEvent
{
    std::function<void()> callback;

    const std::function<void()>& Callback() const { return callback; }
};

/// Callbacks handed over from any thread to the main thread.
///
/// `Push` may be called from any thread. `Drain` runs on the main thread: it takes the whole list out under
/// the lock and calls the callbacks outside it, in the order they were pushed, so a callback may push again
/// (its callback runs in the same drain) and a service thread that pushes meanwhile never waits for game
/// code and never loses its entry.
class MainThreadQueue
{
public:
    using Callback = std::function<void()>;

    /// Rounds of one drain after which callbacks still being pushed wait for the next drain, so that a
    /// callback that keeps pushing itself cannot hold the frame forever.
    static constexpr int MAX_DRAIN_ROUNDS = 64;

    /// Appends a callback; an empty one is ignored.
    void Push(Callback callback);
    /// Calls every queued callback on the calling thread; returns how many ran.
    int Drain();
    /// Entries waiting for the next drain.
    int Count() const;
    /// Drops every waiting entry without calling it.
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<MainThreadEvent> pending_;
};

} // namespace Lumora
