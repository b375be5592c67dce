#pragma once

#include <functional>

namespace Engine {

/// Work handed to the end of the frame, on the main thread: what a worker thread does where the platform has
/// threads (Platform::HasThreads), without one (the browser): the save's file writes, a simulated service's
/// answers. The frame loop runs the tasks at the very end of each frame (after the quit path), in the order
/// they were posted; a task posted by a task runs at the end of the next frame. The list outlives
/// Application::Reset, as a worker's queue would. Main thread only.
class MainThreadTasks
{
public:
    using Task = std::function<void()>;

    /// Runs `task` at the end of this frame; an empty one is ignored.
    static void Post(Task task);
    /// Runs the tasks posted so far, now (the frame's end; a path that cannot wait for it). Returns how many
    /// ran.
    static int RunPending();
    /// Tasks waiting for the next RunPending.
    static int Count();
};

} // namespace Engine
