/*
 * Keeps two process-wide switches, for threads and for quitting, whose starting values come from
 * the build and, for threads, also from the environment.
 */
#include "engine/platform/Platform.h"

#include <cstdlib>
#include <string_view>

namespace Engine {

namespace {

#if defined(SUDSFIRE_THREADS) && !SUDSFIRE_THREADS
constexpr bool BUILD_HAS_THREADS = false;
#else
constexpr bool BUILD_HAS_THREADS = true;
#endif

// Only the exact text "0" turns threads off; an unset or empty variable leaves the build's answer.
bool ThreadsAtStart()
{
    const char* v = std::getenv("SUDSFIRE_THREADS");
    return BUILD_HAS_THREADS && !(v && std::string_view(v) == "0");
}

bool threads = ThreadsAtStart();

#ifdef __EMSCRIPTEN__
bool canQuit = false;
#else
bool canQuit = true;
#endif

} // namespace

bool Platform::HasThreads()
{
    return threads;
}

void Platform::SetThreads(bool on)
{
    threads = on && BUILD_HAS_THREADS;
}

bool Platform::CanQuit()
{
    return canQuit;
}

void Platform::SetCanQuit(bool can)
{
    canQuit = can;
}

} // namespace Engine
