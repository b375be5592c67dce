/*
 * Imitates an ads service with a time-ordered task queue: each load draws its outcome and delay
 * from the configuration when it is asked for, and a scheduled task delivers the result later. The
 * tasks run on worker threads or, in main-thread mode, at the end of frames, and both modes share
 * one Core holding queue, random generator, configuration and request log under a single mutex.
 * Ads and banners refer to the Core weakly, so they may outlive the service, after which showing
 * or loading does nothing. Callbacks run with no lock held, so they may call back into the service
 * or the ad.
 */
#include "core/ads/SimulatedAdsService.h"

#include "engine/scene/MainThreadTasks.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

namespace Lumora {

namespace {

using Clock = std::chrono::steady_clock;

// Values for AdError::code: the first answers a load that got no ad, the other two answer a failed
// show.
constexpr int ERROR_NO_FILL = 3;
constexpr int ERROR_ALREADY_SHOWN = 19;
constexpr int ERROR_SHOW_FAILED = 20;

} // namespace

// The service owns the Core; ads and posted frame-end runs hold weak references and lock them for
// the moment of use. The mutex is not recursive, so methods that take it must not be called while
// it is held.
struct SimulatedAdsService::Core : std::enable_shared_from_this<SimulatedAdsService::Core>
{
    struct Task
    {
        Clock::time_point due;
        uint64_t order = 0;
        std::function<void()> run;
    };
    // A min-heap on (due, order): earlier first, then in scheduling order.
    static bool Later(const Task& a, const Task& b)
    {
        // The standard heap functions keep the greatest element in front, so ordering by "later"
        // puts the earliest task there. Of two tasks with the same due time and orders 3 and 7,
        // number 3 runs first.
        return a.due != b.due ? a.due > b.due : a.order > b.order;
    }

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::vector<Task> tasks;
    uint64_t nextOrder = 0;
    // Tasks taken off the queue by workers but not finished; without this count an empty queue
    // would look idle while a task may still schedule more.
    int running = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
    bool mainThread = false; // no threads: the frame's end runs the due tasks
    bool pumpPosted = false; // a frame-end run is waiting

    SimulatedAdsConfig config;
    std::mt19937 random;
    int initializeCalls = 0;
    uint64_t responses = 0;
    std::vector<SimulatedAdRequest> requests;
    RequestConfiguration requestConfiguration;

    explicit Core(const SimulatedAdsConfig& c) : config(c), random(c.seed) {}

    void Start()
    {
        // Copied once, before any worker exists, and not changed afterwards, so it can be read
        // without the lock. A later SetConfig therefore changes neither the mode nor the number of
        // threads.
        mainThread = config.mainThread;
        if (mainThread) return;
        // At least one worker, since with none the scheduled results would never arrive: a setting
        // of 0 gives 1.
        int count = std::max(1, config.serviceThreads);
        for (int i = 0; i < count; ++i)
            threads.emplace_back([this] { Work(); });
    }

    void Stop()
    {
        {
            // Waiting tasks are dropped without being called. A task already running finishes
            // first, because the join below waits for its worker.
            std::lock_guard lock(mutex);
            stopping = true;
            tasks.clear();
        }
        wake.notify_all();
        // Joined without the lock, which the workers need in order to see the stop flag and leave.
        // A worker cannot join itself, so Stop must not run on one of these threads.
        for (std::thread& t : threads)
            t.join();
        threads.clear();
        idle.notify_all();
    }

    void Schedule(float delaySeconds, std::function<void()> run)
    {
        {
            std::lock_guard lock(mutex);
            // After the stop new tasks are dropped silently, so a task still finishing cannot
            // refill the queue.
            if (stopping) return;
            auto delay = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(std::max(0.0f, delaySeconds)));
            // The order number is taken under the lock and breaks ties between equal due times. A
            // negative delay counts as 0, which means due now but still not run inside this call.
            tasks.push_back({Clock::now() + delay, nextOrder++, std::move(run)});
            std::push_heap(tasks.begin(), tasks.end(), &Later);
        }
        if (mainThread)
            PostPump();
        else
            wake.notify_one();
    }

    // Main-thread mode: the end of every frame runs what is due, as long as anything is scheduled.
    void PostPump()
    {
        {
            std::lock_guard lock(mutex);
            // One waiting run serves the whole queue, so scheduling ten tasks in a frame posts a
            // single run.
            if (pumpPosted) return;
            pumpPosted = true;
        }
        // The weak reference turns a run that fires after the service is gone into a no-op.
        Engine::MainThreadTasks::Post([weak = weak_from_this()] {
            std::shared_ptr<Core> core = weak.lock();
            if (!core) return;
            {
                std::lock_guard lock(core->mutex);
                // Cleared before the tasks run, so that a task which schedules another can post
                // the next run. The PostPump at the end then finds the flag set and returns.
                core->pumpPosted = false;
            }
            core->RunDue(false);
            bool more;
            {
                std::lock_guard lock(core->mutex);
                more = !core->tasks.empty() && !core->stopping;
            }
            if (more) core->PostPump();
        });
    }

    // Main-thread mode: runs the tasks due now (or, with `all`, every task, those they schedule included), in
    // due order.
    void RunDue(bool all)
    {
        // The time is read once, so tasks that become due while others run wait for a later run.
        // With now at 100 and tasks due at 90, 100 and 110, the first two run and the third stays.
        const Clock::time_point now = Clock::now();
        std::unique_lock lock(mutex);
        while (!stopping && !tasks.empty() && (all || tasks.front().due <= now)) {
            std::pop_heap(tasks.begin(), tasks.end(), &Later);
            Task task = std::move(tasks.back());
            tasks.pop_back();
            // Unlocked around the call because the task may schedule further tasks, which takes
            // the same mutex. The loop condition is checked again under the lock, so a stop made
            // meanwhile ends the loop.
            lock.unlock();
            task.run();
            task.run = nullptr;
            lock.lock();
        }
    }

    // The loop of one worker: sleep while the queue is empty, or until the front task is due, then
    // take that task and run it unlocked. Each wake-up starts over from the top, so a spurious
    // wake or a newly pushed earlier task is handled alike: a worker waiting 2 s for its task
    // turns to one due in 0.5 s once it is woken.
    void Work()
    {
        std::unique_lock lock(mutex);
        while (true) {
            if (stopping) return;
            if (tasks.empty()) {
                wake.wait(lock);
                continue;
            }
            Clock::time_point due = tasks.front().due;
            if (Clock::now() < due) {
                wake.wait_until(lock, due);
                continue;
            }
            std::pop_heap(tasks.begin(), tasks.end(), &Later);
            Task task = std::move(tasks.back());
            tasks.pop_back();
            ++running;
            lock.unlock();
            task.run();
            // Releases what the task captured, such as the last reference to an ad, while the lock
            // is free and the task still counts as running.
            task.run = nullptr;
            lock.lock();
            --running;
            // Whatever the finished task scheduled is already in the queue here, so a show between
            // its open and its close is not mistaken for idle.
            if (tasks.empty() && running == 0) idle.notify_all();
            // Another worker may now find an earlier task than the one it waits for.
            wake.notify_one();
        }
    }

    // Called with the mutex held.
    bool ChanceLocked(float rate)
    {
        // The limits are decided without drawing a number, so they are exact and leave the random
        // sequence untouched. Otherwise a rate of 0.25 succeeds for draws below 0.25.
        if (rate >= 1.0f) return true;
        if (rate <= 0.0f) return false;
        return std::uniform_real_distribution<float>(0.0f, 1.0f)(random) < rate;
    }
    // Takes a pointer to the rate's member, so that the rate is read under the same lock as the
    // draw and cannot mix with a concurrent SetConfig.
    bool Chance(float SimulatedAdsConfig::*rate)
    {
        std::lock_guard lock(mutex);
        return ChanceLocked(config.*rate);
    }
    float Latency()
    {
        std::lock_guard lock(mutex);
        float lo = std::max(0.0f, config.minLatency);
        // Repairs a reversed range: a minimum of 0.5 with a maximum of 0.2 gives a fixed 0.5.
        // Equal bounds return at once and use no random number.
        float hi = std::max(lo, config.maxLatency);
        if (hi <= lo) return lo;
        return std::uniform_real_distribution<float>(lo, hi)(random);
    }
    float ShowSeconds()
    {
        std::lock_guard lock(mutex);
        return std::max(0.0f, config.showSeconds);
    }
    std::string NextResponse(const char* kind)
    {
        std::lock_guard lock(mutex);
        // One counter serves both kinds of ad and is raised before use: a filled interstitial
        // followed by a filled rewarded ad get #1 and #2.
        return std::string("simulated ") + kind + " response #" + std::to_string(++responses);
    }
    void Record(SimulatedAdRequest::Kind kind, const std::string& unit, const AdRequest& request)
    {
        std::lock_guard lock(mutex);
        requests.push_back({kind, unit, request});
    }
};

namespace {

using Core = SimulatedAdsService::Core;

/// Shared by both full-screen kinds: callbacks under a lock, shown once, silent after Destroy.
class FullScreenState
{
public:
    void SetCallbacks(FullScreenContentCallbacks c)
    {
        std::lock_guard lock(mutex_);
        callbacks_ = std::move(c);
    }
    // Returns a copy, so the caller invokes the handlers after the lock is released and a handler
    // may itself replace the callbacks or destroy the ad.
    FullScreenContentCallbacks Callbacks() const
    {
        std::lock_guard lock(mutex_);
        return callbacks_;
    }
    /// False when the ad was shown before or destroyed.
    bool BeginShow()
    {
        std::lock_guard lock(mutex_);
        // Test and set happen under one lock, so of two simultaneous shows just one gets true.
        if (shown_ || destroyed_) return false;
        shown_ = true;
        return true;
    }
    void Destroy()
    {
        std::lock_guard lock(mutex_);
        destroyed_ = true;
    }
    bool destroyed() const
    {
        std::lock_guard lock(mutex_);
        return destroyed_;
    }

private:
    mutable std::mutex mutex_;
    FullScreenContentCallbacks callbacks_;
    bool shown_ = false;
    bool destroyed_ = false;
};

void FailToShow(const FullScreenState& state, int code, const char* message)
{
    FullScreenContentCallbacks c = state.Callbacks();
    if (c.onFailedToShow) c.onFailedToShow(AdError{code, message});
}

// A second show of one ad fails on the service's thread, as a real service answers.
bool BeginSimulatedShow(Core& core, std::shared_ptr<void> owner, FullScreenState& state)
{
    if (state.BeginShow()) return true;
    // The state is a member of the ad that owner points to, so holding owner keeps the plain
    // pointer valid until the task has run.
    core.Schedule(
        0, [owner, st = &state] { FailToShow(*st, ERROR_ALREADY_SHOWN, "The ad has already been shown."); });
    return false;
}

// The rest of a show on the service's threads: the failure, or the open and, `seconds` later, `atClose` (the
// reward of a watched video) and the close, in that order. `owner` keeps the ad and its state alive.
void RunSimulatedShow(const std::weak_ptr<Core>& weakCore, Core& core, std::shared_ptr<void> owner,
                      FullScreenState& state, bool fails, float seconds, std::function<void()> atClose)
{
    core.Schedule(0, [owner, st = &state, fails, seconds, weakCore, atClose = std::move(atClose)] {
        // Checked when the task runs, not when it was scheduled, since the ad may have been
        // destroyed in between.
        if (st->destroyed()) return;
        if (fails) {
            FailToShow(*st, ERROR_SHOW_FAILED, "The ad could not be shown.");
            return;
        }
        if (auto c = st->Callbacks().onOpened) c();
        std::shared_ptr<Core> core = weakCore.lock();
        if (!core) return;
        // Scheduled only after onOpened has returned, so the close cannot overtake the open even
        // with several workers.
        core->Schedule(seconds, [owner, st, atClose] {
            // An ad destroyed while it was on screen gives neither reward nor close.
            if (st->destroyed()) return;
            if (atClose) atClose();
            if (auto c = st->Callbacks().onClosed) c();
        });
    });
}

// Must be owned by a shared_ptr, because Show hands a reference to itself to the scheduled tasks;
// a caller may then drop its own pointer during the show.
class SimulatedInterstitial final : public InterstitialAd,
                                    public std::enable_shared_from_this<SimulatedInterstitial>
{
public:
    SimulatedInterstitial(std::weak_ptr<Core> core, std::string response)
        : core_(std::move(core)), response_(std::move(response))
    {}
    void SetCallbacks(FullScreenContentCallbacks callbacks) override
    {
        state_.SetCallbacks(std::move(callbacks));
    }
    void Show() override
    {
        std::shared_ptr<Core> core = core_.lock();
        if (!core || !BeginSimulatedShow(*core, shared_from_this(), state_)) return;
        // Failure and duration are fixed at the call, so a SetConfig during the show does not
        // affect it.
        bool fails = core->Chance(&SimulatedAdsConfig::showFailureRate);
        float seconds = core->ShowSeconds();
        RunSimulatedShow(core_, *core, shared_from_this(), state_, fails, seconds, {});
    }
    void Destroy() override { state_.Destroy(); }
    std::string ResponseInfo() const override { return response_; }

private:
    std::weak_ptr<Core> core_;
    std::string response_;
    FullScreenState state_;
};

class SimulatedRewarded final : public RewardedAd, public std::enable_shared_from_this<SimulatedRewarded>
{
public:
    SimulatedRewarded(std::weak_ptr<Core> core, std::string response)
        : core_(std::move(core)), response_(std::move(response))
    {}
    void SetCallbacks(FullScreenContentCallbacks callbacks) override
    {
        state_.SetCallbacks(std::move(callbacks));
    }
    void Show(std::function<void(const Reward&)> onReward) override
    {
        std::shared_ptr<Core> core = core_.lock();
        if (!core || !BeginSimulatedShow(*core, shared_from_this(), state_)) return;
        bool fails = core->Chance(&SimulatedAdsConfig::showFailureRate);
        // Drawn even if the show is going to fail; the value is then unused, because the failure
        // path never reaches the closing step.
        bool watched = core->Chance(&SimulatedAdsConfig::watchToEndRate);
        float seconds = core->ShowSeconds();
        // The reward and the close come in this order from one thread, as a real video ends.
        RunSimulatedShow(core_, *core, shared_from_this(), state_, fails, seconds,
                         [watched, onReward = std::move(onReward)] {
                             if (watched && onReward) onReward(Reward{"coins", 1});
                         });
    }
    void Destroy() override { state_.Destroy(); }
    std::string ResponseInfo() const override { return response_; }

private:
    std::weak_ptr<Core> core_;
    std::string response_;
    FullScreenState state_;
};

// A banner can be loaded repeatedly, and its shown flag is independent of loading: Show before the
// load finishes is remembered, and the banner becomes visible when a filled load arrives.
class SimulatedBanner final : public BannerView, public std::enable_shared_from_this<SimulatedBanner>
{
public:
    SimulatedBanner(std::weak_ptr<Core> core, std::string unit)
        : core_(std::move(core)), unit_(std::move(unit))
    {}
    void SetCallbacks(BannerCallbacks callbacks) override
    {
        std::lock_guard lock(mutex_);
        callbacks_ = std::move(callbacks);
    }
    void LoadAd(const AdRequest& request) override
    {
        std::shared_ptr<Core> core = core_.lock();
        if (!core) return;
        core->Record(SimulatedAdRequest::Kind::Banner, unit_, request);
        bool fill = core->Chance(&SimulatedAdsConfig::bannerFillRate);
        auto self = shared_from_this();
        core->Schedule(core->Latency(), [self, fill] {
            BannerCallbacks c;
            {
                std::lock_guard lock(self->mutex_);
                if (self->destroyed_) return;
                // Follows the latest result, so a failed reload also makes a banner that was
                // visible count as not visible.
                self->loaded_ = fill;
                // Copied under the lock and called after it, so a handler may call Show, Hide or
                // Destroy, which lock the same mutex.
                c = self->callbacks_;
            }
            if (fill) {
                if (c.onLoaded) c.onLoaded();
                if (c.onPaid) c.onPaid();
            } else if (c.onLoadFailed) {
                c.onLoadFailed(AdError{ERROR_NO_FILL, "No fill."});
            }
        });
    }
    void Show() override
    {
        std::lock_guard lock(mutex_);
        shown_ = true;
    }
    void Hide() override
    {
        std::lock_guard lock(mutex_);
        shown_ = false;
    }
    void Destroy() override
    {
        std::lock_guard lock(mutex_);
        destroyed_ = true;
        shown_ = false;
    }
    bool IsVisible() const override
    {
        std::lock_guard lock(mutex_);
        return shown_ && loaded_ && !destroyed_;
    }

private:
    std::weak_ptr<Core> core_;
    std::string unit_;
    mutable std::mutex mutex_;
    BannerCallbacks callbacks_;
    bool loaded_ = false;
    bool shown_ = false;
    bool destroyed_ = false;
};

} // namespace

SimulatedAdsService::SimulatedAdsService(SimulatedAdsConfig config, MainThreadPoster mainThreadPoster)
    : core_(std::make_shared<Core>(config)), mainThreadPoster_(std::move(mainThreadPoster))
{
    core_->Start();
}

SimulatedAdsService::~SimulatedAdsService()
{
    // Needed before the Core is released: its workers use it through a plain pointer, and
    // destroying a thread that was not joined ends the program.
    core_->Stop();
}

void SimulatedAdsService::SetiOSAppPauseOnBackground(bool)
{
    // Desktop: nothing pauses.
}

void SimulatedAdsService::SetRequestConfiguration(const RequestConfiguration& configuration)
{
    std::lock_guard lock(core_->mutex);
    core_->requestConfiguration = configuration;
}

void SimulatedAdsService::Initialize(std::function<void()> onComplete)
{
    float latency;
    {
        std::lock_guard lock(core_->mutex);
        ++core_->initializeCalls;
        latency = core_->config.initializeLatency;
    }
    // Called outside the block above, because Schedule takes the same mutex. The call was counted
    // at once, whether or not its completion ever runs.
    core_->Schedule(latency, [onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
    });
}

void SimulatedAdsService::RaiseOnMainThread(std::function<void()> callback)
{
    // Without a poster the callback is dropped rather than run on the calling thread.
    if (mainThreadPoster_) mainThreadPoster_(std::move(callback));
}

void SimulatedAdsService::LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                           AdLoadCallback<InterstitialAd> callback)
{
    // Recorded before the outcome is drawn, so the log also holds requests that got no ad.
    core_->Record(SimulatedAdRequest::Kind::Interstitial, adUnitId, request);
    bool fill = core_->Chance(&SimulatedAdsConfig::interstitialFillRate);
    std::shared_ptr<InterstitialAd> ad;
    // The ad is built now but handed over only after the latency; an unfilled request uses up no
    // response number.
    if (fill) ad = std::make_shared<SimulatedInterstitial>(core_, core_->NextResponse("interstitial"));
    core_->Schedule(core_->Latency(), [ad, callback = std::move(callback)] {
        if (!callback) return;
        if (ad) {
            callback(ad, nullptr);
        } else {
            // The error lives on the stack of this task, so the receiver must copy what it needs
            // before returning.
            AdError error{ERROR_NO_FILL, "No fill."};
            callback(nullptr, &error);
        }
    });
}

void SimulatedAdsService::LoadRewarded(const std::string& adUnitId, const AdRequest& request,
                                       AdLoadCallback<RewardedAd> callback)
{
    core_->Record(SimulatedAdRequest::Kind::Rewarded, adUnitId, request);
    bool fill = core_->Chance(&SimulatedAdsConfig::rewardedFillRate);
    std::shared_ptr<RewardedAd> ad;
    if (fill) ad = std::make_shared<SimulatedRewarded>(core_, core_->NextResponse("rewarded"));
    core_->Schedule(core_->Latency(), [ad, callback = std::move(callback)] {
        if (!callback) return;
        if (ad) {
            callback(ad, nullptr);
        } else {
            AdError error{ERROR_NO_FILL, "No fill."};
            callback(nullptr, &error);
        }
    });
}

std::shared_ptr<BannerView> SimulatedAdsService::CreateBanner(const std::string& adUnitId, AdSize, AdPosition)
{
    // Size and position are ignored. The banner needs shared ownership because LoadAd keeps it
    // alive until the result is delivered.
    return std::make_shared<SimulatedBanner>(core_, adUnitId);
}

void SimulatedAdsService::SetConfig(const SimulatedAdsConfig& config)
{
    std::lock_guard lock(core_->mutex);
    // Applies to later draws; loads already scheduled keep their outcome and delay. The generator
    // is not seeded again, so a changed seed has no effect here.
    core_->config = config;
}

SimulatedAdsConfig SimulatedAdsService::Config() const
{
    std::lock_guard lock(core_->mutex);
    return core_->config;
}

void SimulatedAdsService::WaitIdle()
{
    if (core_->mainThread) {
        // Nothing else would run the tasks while the main thread waits, so they run here at once,
        // without regard to their due times.
        core_->RunDue(true);
        return;
    }
    std::unique_lock lock(core_->mutex);
    // With workers this waits out the real delays. It must not be called from a task, which itself
    // keeps the running count above 0. A stop also ends the wait.
    core_->idle.wait(lock,
                     [this] { return core_->stopping || (core_->tasks.empty() && core_->running == 0); });
}

int SimulatedAdsService::InitializeCalls() const
{
    std::lock_guard lock(core_->mutex);
    return core_->initializeCalls;
}

std::vector<SimulatedAdRequest> SimulatedAdsService::Requests() const
{
    std::lock_guard lock(core_->mutex);
    return core_->requests;
}

RequestConfiguration SimulatedAdsService::LastRequestConfiguration() const
{
    std::lock_guard lock(core_->mutex);
    return core_->requestConfiguration;
}

} // namespace Lumora
