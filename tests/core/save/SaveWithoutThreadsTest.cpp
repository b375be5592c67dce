// The save on a platform without threads (the browser): the same file, written on the main thread at the end
// of the frame that asked for it instead of on a worker.
#include "core/save/SaveController.h"

#include "core/save/SaveFileFormat.h"
#include "core/save/SimpleSaveObjects.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Platform.h"
#include "tests/support/HeadlessFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

using namespace Lumora;
using Engine::DataFolder;
using Engine::Platform;

namespace {

std::string PathOf(const std::string& name)
{
    return Serializer::PersistentDataPath() + name;
}

// Who wrote, and how often: the fault hook runs on the writing thread at each step of a write. Read only
// after the write is done (the writer's lock orders it).
std::thread::id writer;
int writesStarted = 0;
DataFolder::WriteFault NoteWriter(DataFolder::WriteStep step)
{
    if (step == DataFolder::WriteStep::Create) {
        writer = std::this_thread::get_id();
        ++writesStarted;
    }
    return DataFolder::WriteFault::None;
}

/// The level index in the file as it is on the disk now, without waiting for anything.
std::optional<std::string> LevelJsonOnDisk(const std::string& name = "save")
{
    auto bytes = DataFolder::ReadFile(PathOf(name));
    if (!bytes) return std::nullopt;
    SaveFileFormat::DecodeResult result = SaveFileFormat::Decode(*bytes);
    if (!result.save || !result.save->saveObjects || result.save->saveObjects->empty()) return std::nullopt;
    return result.save->saveObjects->front()->json;
}

class SaveWithoutThreadsTest : public Engine::Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        threadsBefore = Platform::HasThreads();
        for (const char* name : {"save", "save.tmp", "preset", "preset.tmp"})
            std::filesystem::remove(PathOf(name));
        writer = {};
        writesStarted = 0;
        DataFolder::SetWriteFaultHook(&NoteWriter);
    }
    void TearDown() override
    {
        SaveController::WaitForPendingWrites();
        DataFolder::SetWriteFaultHook(nullptr);
        Platform::SetThreads(threadsBefore);
        HeadlessFixture::TearDown();
        for (const char* name : {"save", "preset"})
            std::filesystem::remove(PathOf(name));
    }
    bool threadsBefore = true;
};

TEST_F(SaveWithoutThreadsTest, TheWriteRunsOnAWorkerWithThreadsAndAtTheFrameEndOnTheMainThreadWithout)
{
    for (bool threads : {true, false}) {
        SCOPED_TRACE(threads ? "threads" : "no threads");
        Platform::SetThreads(threads);
        // A build without threads (the browser's) has the main-thread path only.
        if (threads && !Platform::HasThreads()) continue;
        SaveController::Unload();
        std::filesystem::remove(PathOf("save"));
        SaveController::Initialise(false, false, 0.0f);
        SaveController::GetSaveObject<SimpleIntSave>("level_index")->SetValue(7);
        writer = {};
        log->Clear();
        SaveController::ForceSave();
        EXPECT_TRUE(log->Contains("[Save Controller]: Game is saved!")) << "said before the write, as always";
        if (threads) {
            SaveController::WaitForPendingWrites();
            EXPECT_NE(writer, std::this_thread::get_id());
        } else {
            EXPECT_EQ(LevelJsonOnDisk(), std::nullopt) << "the caller returns before the write";
            StepFrames(1);
            EXPECT_EQ(LevelJsonOnDisk(), "{\"value\":7}")
                << "on the disk when the frame ends, nobody waiting";
            EXPECT_EQ(writer, std::this_thread::get_id());
        }
    }
}

TEST_F(SaveWithoutThreadsTest, SavesOfOneFrameWriteTheNewestSnapshotOnce)
{
    Platform::SetThreads(false);
    SaveController::Unload();
    SaveController::Initialise(false, false, 0.0f);
    auto level = SaveController::GetSaveObject<SimpleIntSave>("level_index");
    for (int i = 1; i <= 3; ++i) {
        level->SetValue(i);
        SaveController::ForceSave();
        SaveController::PresetsSave("preset");
    }
    // Changed after the last save point: not in the snapshot.
    level->SetValue(99);
    StepFrames(1);
    EXPECT_EQ(writesStarted, 2) << "one write of each file";
    EXPECT_EQ(LevelJsonOnDisk(), "{\"value\":3}");
    EXPECT_EQ(LevelJsonOnDisk("preset"), "{\"value\":3}");
}

TEST_F(SaveWithoutThreadsTest, WaitingWritesWhatIsQueuedAtOnceAndADeleteDropsIt)
{
    Platform::SetThreads(false);
    SaveController::Unload();
    SaveController::Initialise(false, false, 0.0f);
    SaveController::GetSaveObject<SimpleIntSave>("level_index")->SetValue(5);
    SaveController::ForceSave();
    // The quit path waits: the write may not be left to a frame that never comes.
    SaveController::WaitForPendingWrites();
    EXPECT_EQ(LevelJsonOnDisk(), "{\"value\":5}");

    SaveController::ForceSave();
    SaveController::DeleteSaveFile();
    StepFrames(1);
    EXPECT_FALSE(std::filesystem::exists(PathOf("save")))
        << "a queued write does not bring a deleted file back";
}

} // namespace
