/*
 * Drives the static SaveController through whole runs of the game: Initialise reads the save file,
 * GetSaveObject hands out live objects, ForceSave and Save queue a write, and Restart stands for a
 * new process. Results are checked in the captured log and on the disk, where FileRecord waits for
 * the queued writes before it decodes the file. The controller's state is class-wide, so tests
 * that loop over cases unload it and clean up the files themselves. Many tests feed in damaged,
 * newer or partly unreadable saves, or make writes fail, and check what is left on the disk.
 */
#include "core/save/SaveController.h"

#include "core/save/SimpleSaveObjects.h"
#include "core/tween/Tween.h"
#include "tests/core/save/SaveTestSupport.h"
#include "tests/support/HeadlessFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Lumora;
using Engine::DataFolder;
using Engine::LogLevel;
using Lumora::Testing::Fixture;

namespace {

// The hash under which "level_index" is stored. Save files hold hashes instead of key names, so a
// change to the hash function would cut existing saves off from their entries.
constexpr int32_t LEVEL_INDEX_HASH = -2082467077;

// The name is appended as it is, so the data path has to bring its own trailing separator.
std::string PathOf(const std::string& name)
{
    return Serializer::PersistentDataPath() + name;
}

void RemoveSaveFiles()
{
    for (const char* name : {"save", "save.tmp", "save.corrupt", "preset", "preset.tmp"})
        std::filesystem::remove(PathOf(name));
    // The first damaged copy has no number and later ones count from 1, so the last possible
    // suffix is MAX_SET_ASIDE_FILES - 1.
    for (int i = 1; i < DataFolder::MAX_SET_ASIDE_FILES; ++i)
        std::filesystem::remove(PathOf("save.corrupt." + std::to_string(i)));
}

// ASSERT_TRUE needs a void function and leaves only this helper when it fails; the calling test
// goes on.
void PutSaveFile(const std::vector<uint8_t>& bytes)
{
    ASSERT_TRUE(DataFolder::WriteFileAtomic(PathOf("save"), bytes));
}

// The save file as it is on the disk now, after the queued writes.
GlobalSave FileRecord()
{
    // Without this wait the read would race the queued writes and could see the previous save.
    SaveController::WaitForPendingWrites();
    auto bytes = DataFolder::ReadFile(PathOf("save"));
    EXPECT_TRUE(bytes) << "no save file";
    if (!bytes) return {};
    SaveFileFormat::DecodeResult result = SaveFileFormat::Decode(*bytes);
    EXPECT_TRUE(result.save) << result.error;
    return result.save ? std::move(*result.save) : GlobalSave{};
}

// Fault injection shared with the hook (a plain function).
DataFolder::WriteStep faultStep;
DataFolder::WriteFault faultKind;
DataFolder::WriteFault InjectFault(DataFolder::WriteStep step)
{
    // Only the chosen step gets the fault; the steps before it run for real, so the disk is left
    // as it would be at that point.
    return step == faultStep ? faultKind : DataFolder::WriteFault::None;
}

class SaveControllerTest : public Engine::Testing::HeadlessFixture
{
protected:
    // Files are removed before the test as well as after it, since a run that was killed never
    // reached TearDown.
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        RemoveSaveFiles();
    }
    void TearDown() override
    {
        // The hook goes first: a test that stopped at an ASSERT may have left it installed, and it
        // would spoil the writes that land during the reset below.
        DataFolder::SetWriteFaultHook(nullptr);
        // The reset lets the queued writes land; only then are the files gone for good.
        HeadlessFixture::TearDown();
        RemoveSaveFiles();
    }

    // A new process: the class-wide state forgotten, the file read again.
    static void Restart()
    {
        // Initialise does nothing while a save is loaded, so without Unload the file would not be
        // read again.
        SaveController::Unload();
        SaveController::Initialise(false, false, 0.0f);
    }
};

} // namespace

TEST_F(SaveControllerTest, FirstStartHasLevelZeroAndForceSaveWritesOneContainer)
{
    SaveController::Initialise(false, false, -1.0f);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "[Save Controller]: Save is loaded!"));
    // The single entry is the "Save is loaded!" line checked above, so a first start logs no
    // warning.
    EXPECT_EQ(log->entries().size(), 1u) << "a missing file is not reported";
    // Asking for a key creates its container. That is why the save below holds exactly one entry,
    // with the default value 0, although nothing was set.
    auto level = SaveController::GetSaveObject<SimpleIntSave>("level_index");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->Value(), 0);

    SaveController::ForceSave();
    EXPECT_TRUE(log->Contains(LogLevel::Info, "[Save Controller]: Game is saved!"));
    GlobalSave file = FileRecord();
    ASSERT_TRUE(file.saveObjects);
    ASSERT_EQ(file.saveObjects->size(), 1u);
    EXPECT_EQ(file.saveObjects->front()->hash, LEVEL_INDEX_HASH);
    EXPECT_EQ(file.saveObjects->front()->json, "{\"value\":0}");
}

TEST_F(SaveControllerTest, ContainersNobodyAsksForSurviveUnchanged)
{
    PutSaveFile(Fixture("played.save"));
    SaveController::Initialise(false, false, 0.0f);
    // Only the first container of the file is turned into an object and changed; the others stay
    // as the raw JSON they were read as.
    SaveController::GetSaveObject<SimpleIntSave>("level_index")->SetValue(8);
    SaveController::ForceSave();

    GlobalSave before = SaveFileFormat::Decode(Fixture("played.save")).save.value();
    GlobalSave after = FileRecord();
    ASSERT_EQ(after.saveObjects->size(), before.saveObjects->size());
    EXPECT_EQ(after.saveObjects->front()->json, "{\"value\":8}");
    // Starts at 1 because entry 0 is the one changed above. Order, hash and text of the rest must
    // match the source file.
    for (size_t i = 1; i < before.saveObjects->size(); ++i) {
        EXPECT_EQ((*after.saveObjects)[i]->hash, (*before.saveObjects)[i]->hash) << i;
        EXPECT_EQ((*after.saveObjects)[i]->json, (*before.saveObjects)[i]->json) << i;
        EXPECT_FALSE((*after.saveObjects)[i]->Restored()) << i;
    }
    // The test sets no level id, so 12 can only have been carried over from the fixture file.
    EXPECT_EQ(after.levelId, 12);
    EXPECT_EQ(after.buildId, before.buildId);
}

TEST_F(SaveControllerTest, AfterASceneReloadNothingIsReadAgain)
{
    PutSaveFile(Fixture("played.save"));
    SaveController::Initialise(false, false, 0.0f);
    auto level = SaveController::GetSaveObject<SimpleIntSave>("level_index");
    EXPECT_EQ(level->Value(), 7);
    level->SetValue(9);

    // Another file on the disk, then the session controller's Initialise of the next scene.
    std::filesystem::remove(PathOf("save"));
    // With the file gone, a second read would start afresh and the level would drop from 9 to 0.
    // The empty log shows that not even the load message is repeated.
    log->Clear();
    SaveController::Initialise(false, false, 0.0f);
    EXPECT_TRUE(log->entries().empty());
    auto again = SaveController::GetSaveObject<SimpleIntSave>("level_index");
    // The same object must come back, so that game code still holding the earlier pointer goes on
    // changing the record that gets saved.
    EXPECT_EQ(again, level);
    EXPECT_EQ(again->Value(), 9);
}

TEST_F(SaveControllerTest, SaveWritesOnlyWhenMarked)
{
    SaveController::Initialise(false, false, 0.0f);
    // Creating a container does not mark the save as required, so the Save below has nothing to
    // write.
    SaveController::GetSaveObject<SimpleIntSave>("level_index");
    log->Clear();
    SaveController::Save();
    SaveController::WaitForPendingWrites();
    EXPECT_FALSE(std::filesystem::exists(PathOf("save")));
    EXPECT_TRUE(log->entries().empty());

    // One change, then the focus is lost twice: one write.
    SaveController::MarkAsSaveIsRequired();
    SaveController::Save();
    SaveController::Save();
    // The first Save clears the mark, which makes the second one do nothing.
    EXPECT_EQ(log->Count("[Save Controller]: Game is saved!"), 1);
    EXPECT_EQ(FileRecord().saveObjects->size(), 1u);

    // ForceSave ignores the mark: nothing has changed since the last write, and it still saves.
    SaveController::ForceSave();
    EXPECT_EQ(log->Count("[Save Controller]: Game is saved!"), 2);
}

TEST_F(SaveControllerTest, NothingWorksBeforeInitialise)
{
    EXPECT_FALSE(SaveController::IsSaveLoaded());
    EXPECT_EQ(SaveController::GetSaveObject<SimpleIntSave>("level_index"), nullptr);
    // Asking too early gives null and an error in the log instead of a default object, whose
    // changes would have no record to go to.
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Save controller has not been initialized"));
    // A save point before the file was read must not replace it with an empty record.
    PutSaveFile(Fixture("played.save"));
    SaveController::ForceSave();
    SaveController::PresetsSave("preset");
    SaveController::WaitForPendingWrites();
    // Compares bytes, so even a rewrite with equal contents but another layout would be noticed.
    EXPECT_EQ(*DataFolder::ReadFile(PathOf("save")), Fixture("played.save"));
    EXPECT_FALSE(std::filesystem::exists(PathOf("preset")));
}

TEST_F(SaveControllerTest, AskingWithAnotherTypeIsAnError)
{
    SaveController::Initialise(false, false, 0.0f);
    auto number = SaveController::GetSaveObject<SimpleIntSave>("key");
    ASSERT_TRUE(number);
    log->Clear();
    EXPECT_EQ(SaveController::GetSaveObject<SimpleStringSave>("key"), nullptr);
    EXPECT_TRUE(log->ContainsFragment("is a Lumora::SimpleIntSave, not a Lumora::SimpleStringSave"));
    // The refused request must leave the object registered under the key as it was.
    EXPECT_EQ(SaveController::GetSaveObject<SimpleIntSave>("key"), number);
}

TEST_F(SaveControllerTest, SnapshotsRestoreIntoDefaultsAndKeepMissingMembers)
{
    PutSaveFile(Fixture("played.save"));
    SaveController::Initialise(false, false, 0.0f);
    // The product's JSON has both members; the hat's selection is null; an unknown key starts at its default.
    auto product = SaveController::GetSaveObject<Lumora::Testing::ProductSave>("Store Product:gun_2");
    EXPECT_TRUE(product->isUnlocked);
    EXPECT_EQ(product->rewardedVideoWatchedAmount, 2);
    EXPECT_EQ(SaveController::GetSaveObject<SimpleStringSave>("Store Type: Gun")->Value(), "gun_2");
    EXPECT_FALSE(SaveController::GetSaveObject<SimpleStringSave>("Store Type: Hat")->Value());
    // A snapshot read as another type keeps the members that type does not have at their defaults.
    auto money = SaveController::GetSaveObject<SimpleIntSave>("currency:0");
    EXPECT_EQ(money->Value(), 0);
    SaveController::ForceSave();
    // Reading a snapshot as a type counts as taking it over: the next save writes that type's
    // members only. The currency entry has no "value" member, so it restores as 0 and its former
    // contents are replaced.
    EXPECT_EQ((*FileRecord().saveObjects)[1]->json, "{\"value\":0}");
}

TEST_F(SaveControllerTest, DamagedFilesStartAfreshAndAreKept)
{
    const std::vector<uint8_t> good = Fixture("level_index.save");
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> unknownRecord = good, hugeLength = good, cycle = good;
    // 0x63 is 99, the number the expected message names.
    unknownRecord[0x1BA] = 0x63;
    // Together with the four bytes inserted next, this makes a length of five bytes carrying seven
    // bits each, low bits first: four times 0x7F and a final 0x07 give 2147483647, far beyond the
    // end of the file.
    hugeLength[0x16] = 0xFF;
    hugeLength.insert(hugeLength.begin() + 0x17, {0xFF, 0xFF, 0xFF, 0x07});
    cycle[0x1A2] = 0x01; // the list refers to the record itself
    // Each case must fail with its own reason, which shows that the decoder stopped at the
    // intended spot. The truncated file ends just before offset 0x1BA, the byte the unknown-record
    // case changes, so the data stops where a record type is expected.
    const Case CASES[] = {
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 0x1BA), "unexpected end of data"},
        {"wrong header", std::vector<uint8_t>{'P', 'K', 3, 4, 0, 0, 0, 0},
         "does not begin with a serialization header"},
        {"unknown record", unknownRecord, "unknown record type 99"},
        {"huge length", hugeLength, "runs past the end of the data"},
        {"reference cycle", cycle, "saveObjectsList refers to object 1, which is not a list of containers"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        SaveController::Unload();
        // Also removes the copy kept by the previous case. If it stayed, this one would be set
        // aside under a numbered name and the check of save.corrupt would compare the wrong bytes.
        RemoveSaveFiles();
        PutSaveFile(c.bytes);
        log->Clear();
        SaveController::Initialise(false, false, 0.0f);
        EXPECT_TRUE(log->ContainsFragment(c.reason));
        EXPECT_TRUE(log->ContainsFragment("is unreadable or damaged"));
        // Damage does not stop the start: after the warnings the controller reports a loaded save
        // and hands out defaults.
        EXPECT_TRUE(log->Contains(LogLevel::Info, "[Save Controller]: Save is loaded!"));
        EXPECT_EQ(SaveController::GetSaveObject<SimpleIntSave>("level_index")->Value(), 0);
        EXPECT_EQ(SaveController::LevelId(), 0);
        // Kept beside the save, and still there after the next save point.
        SaveController::ForceSave();
        SaveController::WaitForPendingWrites();
        EXPECT_EQ(DataFolder::ReadFile(PathOf("save.corrupt")), c.bytes);
        // The new save holds just the container asked for above; nothing from the damaged file is
        // mixed in.
        EXPECT_EQ(FileRecord().saveObjects->size(), 1u);
    }
}

TEST_F(SaveControllerTest, AFileCutAnywhereStartsAfreshAndIsKept)
{
    // Every prefix of a real save, so every record boundary (and every point inside a record).
    const std::vector<uint8_t> good = Fixture("played.save");
    // Size 0 is included: an empty file counts as damaged, whereas a missing one is a silent first
    // start.
    for (size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        SaveController::Unload();
        // The first copy is not replaced by later ones, so it has to go before each round or the
        // comparison below would see an older cut.
        std::filesystem::remove(PathOf("save.corrupt"));
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(size));
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before Initialise reads it.
        std::ofstream(PathOf("save"), std::ios::binary)
            .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
        log->Clear();
        SaveController::Initialise(false, false, 0.0f);
        // ASSERT ends the loop at the first bad size, which the trace names, instead of repeating
        // the same failure for the sizes after it.
        ASSERT_TRUE(log->ContainsFragment("is unreadable or damaged"));
        ASSERT_EQ(SaveController::LevelId(), 0);
        ASSERT_EQ(SaveController::GetSaveObject<SimpleIntSave>("level_index")->Value(), 0);
        // The damaged file is moved, not copied, so no later start can trip over it again.
        ASSERT_FALSE(std::filesystem::exists(PathOf("save")));
        ASSERT_EQ(DataFolder::ReadFile(PathOf("save.corrupt")), cut);
    }
}

TEST_F(SaveControllerTest, ACrashAtAnyStepOfTheWriteLeavesTheOldOrTheNewSave)
{
    using Step = DataFolder::WriteStep;
    using Fault = DataFolder::WriteFault;
    struct Case
    {
        Step step;
        Fault fault;
        int expected; // level index read after the restart (a failed write is retried first)
    };
    // A crash up to Close has touched only the temporary file, so the restart reads 1. At Rename
    // and SyncFolder the new file already bears the name, so it reads 2. A write that fails
    // without a crash also ends at 2, because the Save inside the loop repeats it.
    const Case CASES[] = {
        {Step::Create, Fault::Crash, 1},     {Step::WriteHalf, Fault::Crash, 1},
        {Step::WriteAll, Fault::Crash, 1},   {Step::Sync, Fault::Crash, 1},
        {Step::Close, Fault::Crash, 1},      {Step::Rename, Fault::Crash, 2},
        {Step::SyncFolder, Fault::Crash, 2}, {Step::Create, Fault::Fail, 2},
        {Step::WriteHalf, Fault::Fail, 2},   {Step::WriteAll, Fault::Fail, 2},
        {Step::Sync, Fault::Fail, 2},        {Step::Close, Fault::Fail, 2},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message()
                     << "step " << static_cast<int>(c.step) << " fault " << static_cast<int>(c.fault));
        SaveController::Unload();
        RemoveSaveFiles();
        SaveController::Initialise(false, false, 0.0f);
        SaveController::GetSaveObject<SimpleIntSave>("level_index")->SetValue(1);
        SaveController::ForceSave();
        // The save with level 1 must be on the disk before the hook is installed; otherwise the
        // fault would hit this write and there would be no old save to fall back on.
        SaveController::WaitForPendingWrites();

        faultStep = c.step;
        faultKind = c.fault;
        DataFolder::SetWriteFaultHook(InjectFault);
        SaveController::GetSaveObject<SimpleIntSave>("level_index")->SetValue(2);
        SaveController::ForceSave();
        // Drops what ForceSave logged at once. The failure message checked below has to come after
        // this point, when the queued write is waited for.
        log->Clear();
        SaveController::WaitForPendingWrites();
        // The hook is taken out before the retry, or the second attempt would fail at the same
        // step.
        DataFolder::SetWriteFaultHook(nullptr);
        if (c.fault == Fault::Fail) {
            // The old save is intact, and the next save point, marked or not, tries again.
            EXPECT_TRUE(log->ContainsFragment("[Save Controller]: the game could not be saved: "));
            EXPECT_EQ(FileRecord().saveObjects->front()->json, "{\"value\":1}");
            SaveController::Save();
            EXPECT_EQ(FileRecord().saveObjects->front()->json, "{\"value\":2}");
        }

        log->Clear();
        Restart();
        // A half-written temporary file left by the crash must not be taken for a damaged save.
        EXPECT_FALSE(log->ContainsFragment("damaged"));
        EXPECT_EQ(SaveController::GetSaveObject<SimpleIntSave>("level_index")->Value(), c.expected);
    }
}

TEST_F(SaveControllerTest, OverlappingSavesEndWithTheNewest)
{
    SaveController::Initialise(false, false, 0.0f);
    auto level = SaveController::GetSaveObject<SimpleIntSave>("level_index");
    // None of these saves is waited for, so writes pile up behind each other. An older record
    // finishing after a newer one would leave a value below 200.
    for (int i = 1; i <= 200; ++i) {
        level->SetValue(i);
        SaveController::ForceSave();
        // Presets are saved at 50, 100, 150 and 200, so the last one holds the same value as the
        // save itself.
        if (i % 50 == 0) SaveController::PresetsSave("preset");
    }
    EXPECT_EQ(FileRecord().saveObjects->front()->json, "{\"value\":200}");
    // FileRecord above has already waited for the queued writes, the preset's among them, so this
    // file can be read directly.
    auto preset = SaveFileFormat::Decode(*DataFolder::ReadFile(PathOf("preset")));
    ASSERT_TRUE(preset.save) << preset.error;
    EXPECT_EQ(preset.save->saveObjects->front()->json, "{\"value\":200}");
}

TEST_F(SaveControllerTest, ClockAndRootFieldsPersist)
{
    SaveController::Initialise(false, false, 10.0f);
    // The last argument of Initialise is the moment the session's clock starts from: 25 - 10 gives
    // 15 seconds of play.
    SaveController::UpdateTime(25.0f);
    EXPECT_EQ(SaveController::GameTime(), 15.0f);
    SaveController::SetLevelId(3);
    Lumora::DateTime before = Lumora::DateTime::Now();
    SaveController::ForceSave();
    EXPECT_GE(SaveController::LastExitTime(), before);
    EXPECT_EQ(SaveController::LastExitTime().kind, Lumora::DateTime::Kind::Local);

    SaveController::Unload();
    SaveController::Initialise(false, false, 100.0f);
    EXPECT_EQ(SaveController::LevelId(), 3);
    EXPECT_EQ(SaveController::GameTime(), 15.0f);
    // Time from the earlier session is added to this one: 15 + (101.5 - 100) = 16.5. These values
    // are exact in a float, so a plain comparison works.
    SaveController::UpdateTime(101.5f);
    EXPECT_EQ(SaveController::GameTime(), 16.5f);
}

TEST_F(SaveControllerTest, OnSaveLoadedIsRaisedByLoadOnlyAndOnce)
{
    int raised = 0;
    SaveController::OnSaveLoaded += [&] { ++raised; };
    // The second argument asks for a clear save. No file is read then, so the record counts as
    // loaded but the event stays silent.
    SaveController::Initialise(false, true, 0.0f);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "[Save Controller]: Created clear save!"));
    EXPECT_TRUE(SaveController::IsSaveLoaded());
    EXPECT_EQ(raised, 0);
    SaveController::Unload();
    SaveController::Initialise(false, false, 0.0f);
    // The save is already loaded, so this call returns without raising the event. The handler
    // added at the top has survived the Unload in between.
    SaveController::Initialise(false, false, 0.0f);
    EXPECT_EQ(raised, 1);
}

TEST_F(SaveControllerTest, ClearSaveReplacesTheLiveRecord)
{
    PutSaveFile(Fixture("played.save"));
    SaveController::Initialise(false, false, 0.0f);
    auto old = SaveController::GetSaveObject<SimpleIntSave>("level_index");
    // A request for a clear save is honoured even when one is loaded, unlike a plain repeated
    // Initialise, which keeps the live record.
    SaveController::Initialise(false, true, 0.0f);
    auto fresh = SaveController::GetSaveObject<SimpleIntSave>("level_index");
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->Value(), 0);
    // The caller shares ownership of the old object, so it keeps its value 7, but it is no longer
    // the one handed out for the key.
    EXPECT_EQ(old->Value(), 7) << "an object handed out before stays valid";
}

TEST_F(SaveControllerTest, FileOperations)
{
    SaveController::Initialise(false, false, 0.0f);
    SaveController::GetSaveObject<SimpleIntSave>("level_index")->SetValue(5);
    SaveController::ForceSave();

    // A separate copy from the file, not the live record.
    GlobalSave copy = SaveController::GetGlobalSave();
    ASSERT_TRUE(copy.saveObjects);
    EXPECT_EQ(copy.saveObjects->front()->json, "{\"value\":5}");
    // The copy was only decoded; nobody has asked it for an object, so it holds JSON and no live
    // object.
    EXPECT_FALSE(copy.saveObjects->front()->SaveObject());

    SaveController::PresetsSave("preset");
    SaveController::WaitForPendingWrites();
    EXPECT_TRUE(Serializer::FileExistsAtPDP("preset"));

    GlobalSave custom;
    // A record made by hand needs Init before objects can be asked of it.
    custom.Init(0.0f);
    custom.GetSaveObject<SimpleIntSave>("level_index")->SetValue(40);
    SaveController::SaveCustom(&custom);
    // A null record is ignored: the file must still hold the 40 written by the call before.
    SaveController::SaveCustom(nullptr);
    EXPECT_EQ(FileRecord().saveObjects->front()->json, "{\"value\":40}");

    SaveController::ForceSave();
    // The write queued just above may still be pending. Deleting has to win over it, or the late
    // write would bring the file back.
    SaveController::DeleteSaveFile();
    SaveController::WaitForPendingWrites();
    EXPECT_FALSE(Serializer::FileExistsAtPDP("save"));
}

TEST_F(SaveControllerTest, InfoLogsEveryContainer)
{
    PutSaveFile(Fixture("level_index.save"));
    SaveController::Initialise(false, false, 0.0f);
    log->Clear();
    SaveController::Info();
    // One container gives two entries, its hash and its object.
    EXPECT_EQ(log->entries().size(), 2u);
    EXPECT_TRUE(log->Contains("Hash: -2082467077"));
    // The object part is blank here because nobody has asked for the container yet; once it is
    // asked for and changed, the live value is shown.
    EXPECT_TRUE(log->Contains("Save Object: "));
    log->Clear();
    SaveController::GetSaveObject<SimpleIntSave>("level_index")->SetValue(2);
    SaveController::Info();
    EXPECT_TRUE(log->Contains("Save Object: {\"value\":2}"));
}

TEST_F(SaveControllerTest, AutoSaveRoutineSavesEveryThirtySecondsWhenMarked)
{
    Engine::GameObject* host = Engine::GameObject::Create("Tween host");
    host->AddComponent<Tween>();
    // The tween host is set up before Initialise is called with auto save on, so that the routine
    // has frames to run in.
    Tween::Init(10, 10, 0);
    SaveController::Initialise(true, false, 0.0f);
    SaveController::Initialise(true, false, 0.0f); // a scene reload: still one routine
    SaveController::GetSaveObject<SimpleIntSave>("level_index")->SetValue(6);
    SaveController::MarkAsSaveIsRequired();

    // 29 seconds fall just short of the first round at 30; the 1.5 seconds stepped afterwards
    // reach 30.5 and pass it.
    StepSeconds(29.0f);
    SaveController::WaitForPendingWrites();
    EXPECT_FALSE(std::filesystem::exists(PathOf("save")));
    StepSeconds(1.5f);
    EXPECT_EQ(log->Count("[Save Controller]: Game is saved!"), 1);
    EXPECT_EQ(FileRecord().saveObjects->front()->json, "{\"value\":6}");

    // Nothing marked: the next rounds write nothing.
    StepSeconds(61.0f);
    // The 61 seconds bring the total to 91.5, past the rounds at 60 and 90. Both find the mark
    // cleared by the first save.
    EXPECT_EQ(log->Count("[Save Controller]: Game is saved!"), 1);
}

TEST_F(SaveControllerTest, ASaveWithEmptySlotsKeepsTheProgressAndIsWrittenWithoutThem)
{
    Lumora::Testing::PeerSave peer;
    const int32_t money = SaveKeyHash("currency:0");
    // The gap sits between two real entries, so a reader that stopped at the first empty slot
    // would lose the second one. The capacity of 4 for three items adds a spare slot at the end.
    peer.saveObjects = {LEVEL_INDEX_HASH, Lumora::Testing::PeerSave::NONE, money};
    peer.listItems = peer.saveObjects;
    peer.listCapacity = 4;
    PutSaveFile(peer.Build());

    SaveController::Initialise(false, false, 0.0f);
    EXPECT_FALSE(log->ContainsFragment("is unreadable or damaged"));
    EXPECT_FALSE(std::filesystem::exists(PathOf("save.corrupt")));
    EXPECT_EQ(SaveController::LevelId(), 4);
    // The built file stores each container's own hash as its value, so a mix-up of entries would
    // show up here.
    EXPECT_EQ(SaveController::GetSaveObject<SimpleIntSave>(LEVEL_INDEX_HASH)->Value(), LEVEL_INDEX_HASH);
    EXPECT_EQ(SaveController::GetSaveObject<SimpleIntSave>(money)->Value(), money);

    SaveController::ForceSave();
    GlobalSave file = FileRecord();
    ASSERT_TRUE(file.saveObjects);
    ASSERT_EQ(file.saveObjects->size(), 2u);
    EXPECT_EQ((*file.saveObjects)[0]->hash, LEVEL_INDEX_HASH);
    // The gap is closed when writing: the entry that was third in the list is now second, and the
    // order is kept.
    EXPECT_EQ((*file.saveObjects)[1]->hash, money);
}

TEST_F(SaveControllerTest, AnEntryThatDoesNotReadIsWrittenBackUnchanged)
{
    struct Case
    {
        const char* what;
        const char* json;
    };
    // The first text is cut off and cannot be parsed at all; the second is valid JSON whose member
    // has the wrong type. Both must be treated alike.
    for (const Case& c :
         {Case{"not JSON", "{\"value\":"}, Case{"a member of another type", "{\"value\":\"seven\"}"}}) {
        SCOPED_TRACE(c.what);
        SaveController::Unload();
        RemoveSaveFiles();
        SaveController::Initialise(false, false, 0.0f);
        SaveController::GetSaveObject<SimpleIntSave>("level_index")->SetValue(7);
        SaveController::GetSaveObject<SimpleIntSave>("other")->SetValue(1);
        SaveController::ForceSave();
        // One entry of an otherwise good file is damaged.
        GlobalSave record = FileRecord();
        (*record.saveObjects)[0]->json = c.json;
        // The record was only decoded, so no live object replaces the altered text when it is
        // encoded again.
        PutSaveFile(SaveFileFormat::Encode(record));

        Restart();
        auto level = SaveController::GetSaveObject<SimpleIntSave>("level_index");
        EXPECT_EQ(level->Value(), 0) << "it plays with the default";
        // This change lives for the session only: on saving, the unreadable text takes precedence
        // over the object's value.
        level->SetValue(1);
        SaveController::GetSaveObject<SimpleIntSave>("other")->SetValue(2);
        SaveController::ForceSave();
        GlobalSave after = FileRecord();
        ASSERT_EQ(after.saveObjects->size(), 2u);
        EXPECT_EQ((*after.saveObjects)[0]->json, c.json) << "what could not be read is not overwritten";
        EXPECT_EQ((*after.saveObjects)[1]->json, "{\"value\":2}") << "the readable entries save as ever";
    }
}

TEST_F(SaveControllerTest, ASecondDamagedSaveDoesNotReplaceTheFirstCopy)
{
    const std::vector<uint8_t> first = {'P', 'K', 3, 4}, second = {'P', 'K', 5, 6};
    for (const std::vector<uint8_t>& damaged : {first, second}) {
        PutSaveFile(damaged);
        Restart();
        SaveController::GetSaveObject<SimpleIntSave>("level_index")->SetValue(1);
        SaveController::ForceSave();
        // Waits so that this round's save cannot land on top of the damaged file the next round
        // puts in its place.
        SaveController::WaitForPendingWrites();
    }
    EXPECT_EQ(DataFolder::ReadFile(PathOf("save.corrupt")), first);
    // The unnumbered name is taken by the first copy, so the second gets the suffix 1.
    EXPECT_EQ(DataFolder::ReadFile(PathOf("save.corrupt.1")), second);
}

TEST_F(SaveControllerTest, ASaveOfANewerVersionIsKeptAsItIsAndTheRunPlaysWithoutSaving)
{
    struct Case
    {
        const char* version;
        size_t at;
    };
    for (const Case& c : {Case{"2.0", 9}, Case{"1.1", 13}}) {
        SCOPED_TRACE(c.version);
        SaveController::Unload();
        RemoveSaveFiles();
        std::vector<uint8_t> newer = Fixture("level_index.save");
        // Byte 9 holds the major version and byte 13 the minor one. Setting them to 2 and 1 turns
        // the fixture's 1.0 into 2.0 and 1.1, so even a newer minor version must be refused.
        newer[c.at] = c.at == 9 ? 2 : 1;
        PutSaveFile(newer);
        log->Clear();
        SaveController::Initialise(false, false, 0.0f);
        EXPECT_TRUE(log->ContainsFragment("was written by a newer version of the game"));
        EXPECT_TRUE(log->ContainsFragment("this run plays without saving"));
        EXPECT_FALSE(log->ContainsFragment("is unreadable or damaged")) << "not damage";
        SaveController::GetSaveObject<SimpleIntSave>("level_index")->SetValue(3);
        SaveController::MarkAsSaveIsRequired();
        SaveController::Save();
        SaveController::ForceSave();
        GlobalSave record;
        // A custom record is a separate way to the same file, so it has to respect the block just
        // as Save and ForceSave do.
        SaveController::SaveCustom(&record);
        SaveController::WaitForPendingWrites();
        EXPECT_EQ(DataFolder::ReadFile(PathOf("save")), newer) << "never overwritten";
        // The newer file is not set aside either; it stays under its own name, where the newer
        // game will look for it.
        EXPECT_FALSE(std::filesystem::exists(PathOf("save.corrupt")));
        EXPECT_TRUE(log->ContainsFragment("not saved: "));
    }
}

TEST_F(SaveControllerTest, AFolderNamedLikeTheSaveIsReportedAtStart)
{
    std::filesystem::create_directory(PathOf("save"));
    log->Clear();
    SaveController::Initialise(false, false, 0.0f);
    // Something that exists but cannot be read as a file is reported, unlike a missing save, which
    // is a silent first start.
    EXPECT_TRUE(log->ContainsFragment("is not a file (a folder or something else has its name)"));
    EXPECT_TRUE(log->Contains(LogLevel::Info, "[Save Controller]: Save is loaded!"))
        << "the game still plays";
    std::filesystem::remove(PathOf("save"));
}
