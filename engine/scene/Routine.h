#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace Engine {

class Behaviour;

/// Resume in the next frame.
struct NextFrame
{
};
/// Resume at the first frame where this many seconds of scaled time have passed.
struct WaitForSeconds
{
    float seconds = 0;
};
/// Resume at the first frame where this many seconds of real time have passed.
struct WaitForSecondsRealtime
{
    float seconds = 0;
};
/// Resume at the first frame in which the predicate is true (checked once a frame).
struct WaitUntil
{
    std::function<bool()> predicate;
};
/// Resume at the first frame in which the predicate is false.
struct WaitWhile
{
    std::function<bool()> predicate;
};

namespace Internal {
struct RoutineState;
enum class WaitKind { None, NextFrame, Seconds, Realtime, Until, While, Child };
struct RoutineWait
{
    WaitKind kind = WaitKind::None;
    int frame = 0;
    double until = 0;
    std::function<bool()> predicate;
    uint64_t child = 0;
};
} // namespace Internal

/// A frame-stepped routine: a C++20 coroutine hosted by a behaviour (Behaviour::StartRoutine). It runs
/// up to its first wait at once, then resumes once a frame after Update (when its wait is over). It stops
/// when its host is disabled or destroyed. `co_await` a NextFrame, WaitForSeconds, WaitForSecondsRealtime,
/// WaitUntil, WaitWhile, or another Routine (which runs on the same host; the caller waits for its end).
class Routine
{
public:
    struct promise_type
    {
        Internal::RoutineWait wait;
        Behaviour* host = nullptr;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        struct Awaiter
        {
            bool ready = false;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(WaitForSeconds w);
        Awaiter await_transform(WaitForSecondsRealtime w);
        Awaiter await_transform(WaitUntil w);
        Awaiter await_transform(WaitWhile w);
        Awaiter await_transform(Routine child);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept
    {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine()
    {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

/// Identifies a started routine; stays valid (and false) after the routine ends.
struct RoutineHandle
{
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    /// True while the routine has not ended or been stopped.
    bool IsRunning() const;
    bool operator==(const RoutineHandle&) const = default;
};

} // namespace Engine
