#pragma once

namespace Engine {

/// What the platform the game runs on can do, where the engine and the services must choose a path.
class Platform
{
public:
    /// Whether work may run on threads of its own (the save's file writes, an ads service's answers). False
    /// in a build without threads (SUDSFIRE_THREADS off: the browser), when the environment sets
    /// SUDSFIRE_THREADS=0 at start-up, or after SetThreads(false); everything then runs on the main thread,
    /// in the frame loop (Engine::MainThreadTasks).
    static bool HasThreads();
    /// Switches the threaded paths off, or back on where the build has threads, for what starts from now on
    /// (tests; a desktop run that behaves as the browser does).
    static void SetThreads(bool on);

    /// Whether the game may end itself (a quit button, the back key's quit dialog): everywhere but in a
    /// browser, where the page stays until the player leaves it. SetCanQuit changes it (tests).
    static bool CanQuit();
    static void SetCanQuit(bool can);
};

} // namespace Engine
