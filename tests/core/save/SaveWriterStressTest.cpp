// The save writer's worker and the main thread writing the same queue: snapshots queued fast, waits and
// switches between the threaded and the thread-free path in between. Built on its own (with ThreadSanitizer
// in the tsan preset) from the writer and the data folder alone.
#include "core/save/internal/SaveWriter.h"

#include "engine/platform/DataFolder.h"
#include "engine/platform/Platform.h"
#include "engine/scene/MainThreadTasks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace Lumora::Internal {
namespace {

std::vector<uint8_t> Snapshot(int i)
{
    std::string text = "snapshot " + std::to_string(i) + std::string(static_cast<size_t>(i % 512), 'x');
    return {text.begin(), text.end()};
}

TEST(SaveWriterStress, TheNewestSnapshotOfEachFileLandsWhoeverWritesIt)
{
    constexpr int SNAPSHOTS = 4000;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("save-writer-stress-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string files[] = {(dir / "save").string(), (dir / "preset").string()};
    int lastOf[2] = {-1, -1};
    {
        SaveWriter writer;
        for (int i = 0; i < SNAPSHOTS; ++i) {
            // The platform's path changes now and then, as a test switching threads off does.
            if (i % 700 == 0) Engine::Platform::SetThreads(i % 1400 != 0);
            const int file = i % 3 == 0 ? 1 : 0;
            writer.Enqueue(files[file], Snapshot(i));
            lastOf[file] = i;
            if (i % 50 == 0) Engine::MainThreadTasks::RunPending();
            if (i % 333 == 0) writer.WaitIdle();
        }
        writer.WaitIdle();
        Engine::MainThreadTasks::RunPending();
        EXPECT_TRUE(writer.TakeErrors().empty());
        std::printf("save writer stress: %d snapshots, %llu writes\n", SNAPSHOTS,
                    static_cast<unsigned long long>(writer.CompletedWrites()));
        EXPECT_LE(writer.CompletedWrites(), static_cast<uint64_t>(SNAPSHOTS));
        for (int file = 0; file < 2; ++file)
            EXPECT_EQ(Engine::DataFolder::ReadFile(files[file]), Snapshot(lastOf[file])) << files[file];
    }
    Engine::Platform::SetThreads(true);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace Lumora::Internal
