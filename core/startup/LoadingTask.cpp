/*
 * Sets the flag the loader polls before raising the event, so listeners already see the task as
 * finished.
 */
#include "core/startup/LoadingTask.h"

namespace Lumora {

void LoadingTask::CompleteTask()
{
    isFinished = true;
    OnTaskCompleted.Invoke();
}

} // namespace Lumora
