#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Lumora::Internal {

/// Writes save snapshots on one worker thread, in the order they were queued, each atomically. A queued
/// snapshot of a file that has not started yet is replaced by a newer one of the same file, so the newest
/// data always wins and two writes never interleave. The thread starts with the first write; at process
/// exit everything queued is still written before the thread ends.
///
/// Where the platform has no threads (Engine::Platform::HasThreads), the same queue is written on the main
/// thread at the end of the frame that queued it (Engine::MainThreadTasks), or at once by WaitIdle; nothing
/// else changes: the caller still returns before the write, the newest snapshot still wins.
class SaveWriter
{
public:
    static SaveWriter& Instance();

    ~SaveWriter();

    /// Queues the bytes for the file (or replaces a queued, not yet started write of it).
    void Enqueue(std::string path, std::vector<uint8_t> bytes);
    /// Blocks until everything queued so far is on the disk (without threads: writes it now).
    void WaitIdle();
    /// Drops the queued writes of the file and waits for one in progress to end.
    void Cancel(const std::string& path);
    /// Reasons of the writes that failed since the last call (the worker cannot log itself).
    std::vector<std::string> TakeErrors();
    /// Writes finished so far, failed or not.
    uint64_t CompletedWrites();

private:
    struct Job
    {
        std::string path;
        std::vector<uint8_t> bytes;
    };

    void Run();
    /// Writes the queued jobs on the calling thread, each after the one being written (by the worker) ends.
    void WriteQueued();

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> queue;
    std::string writingPath; // file being written now, or empty
    std::vector<std::string> errors;
    uint64_t completed = 0;
    bool stopping = false;
    std::thread worker;
};

} // namespace Lumora::Internal
