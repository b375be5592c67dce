#include "core/startup/GameLoading.h"

namespace Lumora {

LoadingTask* GameLoading::AddTask(std::unique_ptr<LoadingTask> task)
{
    if (!task) return nullptr;
    loadingTasks.push_back(std::move(task));
    return loadingTasks.back().get();
}

} // namespace Lumora
