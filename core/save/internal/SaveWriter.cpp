/*
 * Passes save bytes from callers to the disk through a queue under one mutex. Enqueue adds a job
 * and either wakes the worker or posts a main-thread task, and both end in WriteQueued, which lets
 * go of the mutex while it writes. writingPath marks the write in progress; clearing it signals
 * idle, on which WaitIdle, Cancel and a second WriteQueued wait.
 */
#include "core/save/internal/SaveWriter.h"

#include "engine/platform/DataFolder.h"
#include "engine/platform/Platform.h"
#include "engine/scene/MainThreadTasks.h"

#include <algorithm>
#include <utility>

namespace Lumora::Internal {

SaveWriter& SaveWriter::Instance()
{
    static SaveWriter writer;
    return writer;
}

SaveWriter::~SaveWriter()
{
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // falling asleep.
        stopping = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
    // Without threads the last frame's writes may still wait for its end.
    WriteQueued();
}

void SaveWriter::Enqueue(std::string path, std::vector<uint8_t> bytes)
{
    const bool threads = Engine::Platform::HasThreads();
    {
        std::lock_guard lock(mutex);
        // A replaced job keeps its place: with A and B queued, a new A is still written before B.
        // A job already being written has left the queue, so newer bytes for it form a new job.
        auto queued =
            std::find_if(queue.begin(), queue.end(), [&](const Job& job) { return job.path == path; });
        if (queued != queue.end())
            queued->bytes = std::move(bytes);
        else
            queue.push_back({std::move(path), std::move(bytes)});
        if (threads && !worker.joinable()) worker = std::thread([this] { Run(); });
    }
    if (threads)
        wake.notify_one();
    else
        Engine::MainThreadTasks::Post([this] { WriteQueued(); });
}

void SaveWriter::WaitIdle()
{
    bool worked;
    {
        std::lock_guard lock(mutex);
        worked = Engine::Platform::HasThreads() && worker.joinable();
    }
    // The worker writes what it has (also what was queued while threads were off); without one, this thread.
    if (worked)
        wake.notify_one();
    else
        WriteQueued();
    std::unique_lock lock(mutex);
    idle.wait(lock, [this] { return queue.empty() && writingPath.empty(); });
}

void SaveWriter::WriteQueued()
{
    std::unique_lock lock(mutex);
    for (;;) {
        // One write at a time: a worker's write of the same file ends first.
        idle.wait(lock, [this] { return writingPath.empty(); });
        if (queue.empty()) return;
        Job job = std::move(queue.front());
        queue.pop_front();
        writingPath = job.path;
        lock.unlock();

        std::string error;
        bool ok = Engine::DataFolder::WriteFileAtomic(job.path, job.bytes, &error);

        lock.lock();
        if (!ok) errors.push_back(std::move(error));
        ++completed;
        writingPath.clear();
        idle.notify_all();
    }
}

void SaveWriter::Cancel(const std::string& path)
{
    std::unique_lock lock(mutex);
    // Erased before the wait, so no old job for the path can start once the current write ends.
    std::erase_if(queue, [&](const Job& job) { return job.path == path; });
    idle.wait(lock, [&] { return writingPath != path; });
}

std::vector<std::string> SaveWriter::TakeErrors()
{
    std::lock_guard lock(mutex);
    return std::exchange(errors, {});
}

uint64_t SaveWriter::CompletedWrites()
{
    std::lock_guard lock(mutex);
    return completed;
}

void SaveWriter::Run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        if (queue.empty()) return; // stopping, and nothing left to write
        // WriteQueued locks the mutex itself, and std::mutex cannot be locked twice by one thread.
        lock.unlock();
        WriteQueued();
        lock.lock();
    }
}

} // namespace Lumora::Internal
