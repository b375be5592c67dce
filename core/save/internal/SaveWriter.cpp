/*
 * Callers queue a path and its bytes under one mutex, and a lazily started worker takes jobs from
 * the front and writes them with the mutex released. That mutex guards all the shared state. wake
 * signals new work or shutdown to the worker, and idle signals the end of a write to WaitIdle and
 * Cancel.
 */
#include "core/save/internal/SaveWriter.h"

#include "engine/platform/DataFolder.h"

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
        stopping = true;
    }
    wake.notify_all();
    // The mutex must be free here, because Run needs it to drain the queue and a join under the
    // lock would deadlock.
    if (worker.joinable()) worker.join();
}

void SaveWriter::Enqueue(std::string path, std::vector<uint8_t> bytes)
{
    {
        std::lock_guard lock(mutex);
        // A replaced job keeps its place: with A and B queued, new bytes for A still go out before
        // B.
        auto queued = std::find_if(queue.begin(), queue.end(), [&](const Job& job) { return job.path == path; });
        if (queued != queue.end())
            queued->bytes = std::move(bytes);
        else
            queue.push_back({std::move(path), std::move(bytes)});
        if (!worker.joinable()) worker = std::thread([this] { Run(); });
    }
    wake.notify_one();
}

void SaveWriter::WaitIdle()
{
    std::unique_lock lock(mutex);
    idle.wait(lock, [this] { return queue.empty() && writingPath.empty(); });
}

void SaveWriter::Cancel(const std::string& path)
{
    std::unique_lock lock(mutex);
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
        Job job = std::move(queue.front());
        queue.pop_front();
        // Set before unlocking, so waiters still see a job that has left the queue but is not
        // finished.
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

} // namespace Lumora::Internal
