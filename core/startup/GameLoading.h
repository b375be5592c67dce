#pragma once

#include "core/startup/LoadingTask.h"

#include <memory>
#include <vector>

namespace Lumora {

/// The loading screen's task list.
class GameLoading
{
public:
    /// Appends a task (owned by the loader) and returns it.
    static LoadingTask* AddTask(std::unique_ptr<LoadingTask> task);

private:
    static inline std::vector<std::unique_ptr<LoadingTask>> loadingTasks;
};

} // namespace Lumora
