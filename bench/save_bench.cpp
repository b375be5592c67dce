// The save path's costs, each beside its baseline:
//   SaveOnMainThread/N     SaveController::Save() with N containers: flush, JSON snapshots, binary
//                          encoding, hand-over to the worker (what a frame pays at a save point)
//   MemcpySnapshot/N       a plain memcpy of as many bytes as that snapshot has
//   WorkerWrite/N          the worker's atomic write of the snapshot (temporary file, fsync, rename)
//   PlainWriteFsync/N      open + write + fsync + close of the same bytes over one file
#include "core/save/SaveController.h"
#include "core/save/SimpleSaveObjects.h"
#include "engine/platform/DataFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace Lumora;

namespace {

volatile uint64_t sink = 0;

// The live save with n containers, each a level-index-like integer.
std::vector<uint8_t> Prepare(int n)
{
    SaveController::Unload();
    Serializer::DeleteFileAtPDP(SaveController::SAVE_FILE_NAME);
    SaveController::Initialise(false, true, 0.0f);
    for (int i = 0; i < n; ++i)
        SaveController::GetSaveObject<SimpleIntSave>("key_" + std::to_string(i))->SetValue(i * 7);
    SaveController::ForceSave();
    SaveController::WaitForPendingWrites();
    auto bytes = Engine::DataFolder::ReadFile(Serializer::PersistentDataPath() + SaveController::SAVE_FILE_NAME);
    return bytes ? *bytes : std::vector<uint8_t>{};
}

void SaveOnMainThread(benchmark::State& state)
{
    std::vector<uint8_t> snapshot = Prepare(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SaveController::MarkAsSaveIsRequired();
        SaveController::Save();
    }
    SaveController::WaitForPendingWrites();
    // The same snapshot size as the baseline copies.
    auto written = Engine::DataFolder::ReadFile(Serializer::PersistentDataPath() + SaveController::SAVE_FILE_NAME);
    if (!written || written->size() != snapshot.size()) state.SkipWithError("snapshot size differs from the baseline's");
    state.counters["bytes"] = static_cast<double>(snapshot.size());
}

void MemcpySnapshot(benchmark::State& state)
{
    std::vector<uint8_t> snapshot = Prepare(static_cast<int>(state.range(0)));
    std::vector<uint8_t> copy(snapshot.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), snapshot.data(), snapshot.size());
        sink = sink + copy[copy.size() / 2];
    }
    if (copy != snapshot) state.SkipWithError("copy differs");
    state.counters["bytes"] = static_cast<double>(snapshot.size());
}

void WorkerWrite(benchmark::State& state)
{
    std::vector<uint8_t> snapshot = Prepare(static_cast<int>(state.range(0)));
    const std::string path = Serializer::PersistentDataPath() + "bench-atomic";
    for (auto _ : state) {
        if (!Engine::DataFolder::WriteFileAtomic(path, snapshot)) state.SkipWithError("write failed");
    }
    if (Engine::DataFolder::ReadFile(path) != snapshot) state.SkipWithError("file differs");
    state.counters["bytes"] = static_cast<double>(snapshot.size());
}

void PlainWriteFsync(benchmark::State& state)
{
    std::vector<uint8_t> snapshot = Prepare(static_cast<int>(state.range(0)));
    const std::string path = Serializer::PersistentDataPath() + "bench-plain";
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ssize_t n = ::write(fd, snapshot.data(), snapshot.size());
        ::fsync(fd);
        ::close(fd);
        if (n != static_cast<ssize_t>(snapshot.size())) state.SkipWithError("write failed");
    }
    if (Engine::DataFolder::ReadFile(path) != snapshot) state.SkipWithError("file differs");
    state.counters["bytes"] = static_cast<double>(snapshot.size());
}

BENCHMARK(SaveOnMainThread)->Arg(10)->Arg(1000);
BENCHMARK(MemcpySnapshot)->Arg(10)->Arg(1000);
BENCHMARK(WorkerWrite)->Arg(10)->Arg(1000)->UseRealTime();
BENCHMARK(PlainWriteFsync)->Arg(10)->Arg(1000)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Never the player's folder.
    std::string folder = (std::filesystem::temp_directory_path() / ("sudsfire-save-bench-" + std::to_string(getpid()))).string();
    setenv("SUDSFIRE_DATA_DIR", folder.c_str(), 1);
    Engine::Log::SetSink([](Engine::LogLevel, std::string_view) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SaveController::Unload();
    std::filesystem::remove_all(folder);
    return 0;
}
