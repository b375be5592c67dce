#pragma once

#include "engine/scene/Event.h"

namespace Lumora {

/// Work the loader waits for before it loads the game scene (the consent panel of the ads manager). Hand
/// it to GameLoading::AddTask before the loader reaches the end of its list. The loader marks the task
/// active and calls Activate once, then waits, a frame at a time, until CompleteTask was called.
class LoadingTask
{
public:
    bool isActive = false;   // Activate has been called
    bool isFinished = false; // CompleteTask has been called
    /// Raised once, by the first CompleteTask.
    Engine::Event<> OnTaskCompleted;

    virtual ~LoadingTask() = default;
    /// Starts the work; it may complete at once or on a later frame.
    virtual void Activate() = 0;
    /// Marks the task finished and raises OnTaskCompleted (only the first call does anything).
    void CompleteTask()
    {
        if (isFinished) return;
        isFinished = true;
        OnTaskCompleted.Invoke();
    }
};

} // namespace Lumora
