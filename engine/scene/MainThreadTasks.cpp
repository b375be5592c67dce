#include "engine/scene/MainThreadTasks.h"

#include <utility>
#include <vector>

namespace Engine {

namespace {

std::vector<MainThreadTasks::Task>& Pending()
{
    static std::vector<MainThreadTasks::Task> pending;
    return pending;
}

} // namespace

void MainThreadTasks::Post(Task task)
{
    if (task) Pending().push_back(std::move(task));
}

int MainThreadTasks::RunPending()
{
    if (Pending().empty()) return 0;
    // Taken out first: what the tasks post goes to the next round.
    std::vector<Task> tasks = std::exchange(Pending(), {});
    for (Task& task : tasks)
        task();
    return static_cast<int>(tasks.size());
}

int MainThreadTasks::Count()
{
    return static_cast<int>(Pending().size());
}

} // namespace Engine
