#pragma once

#include "engine/scene/Event.h"

namespace Lumora {

/// A step the loading screen waits for before it loads the game scene.
class LoadingTask
{
public:
    bool isActive = false;
    bool isFinished = false;
    Engine::Event<> OnTaskCompleted;

    virtual ~LoadingTask() = default;
    /// Called once by the loader when the task's turn comes.
    virtual void Activate() = 0;
    /// Sets isFinished and raises OnTaskCompleted.
    void CompleteTask();
};

} // namespace Lumora
