/*
 * Translates each co_await in a routine into a wait record on its promise, from which it can be
 * told when the routine may resume. An awaiter returned as ready lets the coroutine continue
 * without suspending, and the wait record is then left untouched.
 */
#include "engine/scene/Routine.h"

#include "engine/scene/Time.h"
#include "engine/scene/internal/World.h"

namespace Engine {

using Awaiter = Routine::promise_type::Awaiter;

Awaiter Routine::promise_type::await_transform(NextFrame)
{
    wait = {};
    wait.kind = Internal::WaitKind::NextFrame;
    wait.frame = Time::frameCount;
    return {};
}

Awaiter Routine::promise_type::await_transform(WaitForSeconds w)
{
    wait = {};
    wait.kind = Internal::WaitKind::Seconds;
    // An absolute deadline on the scaled clock: at time 10, a wait of 2.5 gives 12.5.
    wait.until = Time::time + w.seconds;
    wait.frame = Time::frameCount;
    return {};
}

Awaiter Routine::promise_type::await_transform(WaitForSecondsRealtime w)
{
    wait = {};
    wait.kind = Internal::WaitKind::Realtime;
    wait.until = Time::realtimeSinceStartup + w.seconds;
    wait.frame = Time::frameCount;
    return {};
}

Awaiter Routine::promise_type::await_transform(WaitUntil w)
{
    if (w.predicate && w.predicate()) return {true};
    wait = {};
    wait.kind = Internal::WaitKind::Until;
    wait.predicate = std::move(w.predicate);
    return {};
}

Awaiter Routine::promise_type::await_transform(WaitWhile w)
{
    // A missing predicate counts as already over, as in WaitUntil.
    if (!w.predicate || !w.predicate()) return {true};
    wait = {};
    wait.kind = Internal::WaitKind::While;
    wait.predicate = std::move(w.predicate);
    return {};
}

Awaiter Routine::promise_type::await_transform(Routine child)
{
    if (!host || !child) return {true};
    // The started child gets the coroutine handle and the same host. If it is no longer running
    // after Start, there is nothing to wait for.
    RoutineHandle h = Internal::World::Get().Start(*host, child.Release());
    if (!h.IsRunning()) return {true};
    wait = {};
    wait.kind = Internal::WaitKind::Child;
    wait.child = h.id;
    return {};
}

bool RoutineHandle::IsRunning() const { return id != 0 && Internal::World::Get().IsRunning(id); }

} // namespace Engine
