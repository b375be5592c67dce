/*
 * Checks a key-value store that keeps its entries in a JSON file, with real files in the data
 * folder. Most checks write through one store and read through a new one on the same path, so a
 * value must have reached the file to be found. Damage is made by writing bad bytes to that path
 * before a store opens it, and a failed save by a fault hook in DataFolder. The fixture deletes
 * the file and its set-aside copies before and after each test, because the tests share one path.
 */
#include "engine/platform/PreferenceStore.h"

#include "engine/base/Log.h"
#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using Engine::DataFolder;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::PreferenceStore;

namespace {

class PreferenceStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = DataFolder::Path() + "/preference-store-test.json";
        RemoveAll();
    }
    void TearDown() override { RemoveAll(); }
    // Removing a file that does not exist is no error, so this also works on a clean folder.
    // Set-aside copies are named .corrupt, then .corrupt.1 up to MAX_SET_ASIDE_FILES - 1; a
    // leftover one would shift the names the tests expect.
    void RemoveAll()
    {
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".corrupt");
        for (int i = 1; i < DataFolder::MAX_SET_ASIDE_FILES; ++i)
            std::filesystem::remove(path + ".corrupt." + std::to_string(i));
    }
    std::string path;
};

} // namespace

TEST_F(PreferenceStoreTest, EntriesSurviveARestart)
{
    {
        // The inner scope ends this store before the next one opens the same file.
        PreferenceStore store(path);
        store.SetInt("GDPR_STATE", 2);
        store.SetFloat("settings_Volume", 0.1f);
        store.SetString("settings_Vibration", "False");
        store.SetString("text", "caf\xC3\xA9 \"quoted\"\n");
    }
    PreferenceStore store(path);
    EXPECT_EQ(store.GetInt("GDPR_STATE"), 2);
    EXPECT_EQ(store.GetFloat("settings_Volume"), 0.1f);
    EXPECT_EQ(store.GetString("settings_Vibration"), "False");
    EXPECT_EQ(store.GetString("text"), "caf\xC3\xA9 \"quoted\"\n");
    // Floats are written as their shortest form.
    auto text = DataFolder::ReadFile(path);
    ASSERT_TRUE(text);
    // The newline in the search text makes 0.1 the whole number: widened to double, 0.1f would be
    // written as 0.10000000149011612.
    EXPECT_NE(std::string(text->begin(), text->end()).find("\"float\": 0.1\n"), std::string::npos);
}

TEST_F(PreferenceStoreTest, MissingAndOtherTypedEntriesGiveTheDefault)
{
    PreferenceStore store(path);
    store.SetInt("number", 5);
    // The stored int 5 is not converted to 5.0; a getter of another type acts as if the key were
    // missing.
    EXPECT_EQ(store.GetFloat("number", 1.5f), 1.5f);
    EXPECT_EQ(store.GetString("number", "none"), "none");
    EXPECT_EQ(store.GetInt("missing", 7), 7);
    EXPECT_TRUE(store.HasKey("number"));
    // A set replaces an entry of any type.
    store.SetString("number", "five");
    EXPECT_EQ(store.GetInt("number", -1), -1);
    EXPECT_EQ(store.GetString("number"), "five");
}

TEST_F(PreferenceStoreTest, RemovedEntriesStayRemovedAfterARestart)
{
    {
        PreferenceStore store(path);
        store.SetFloat("settings_Volume", 0.25f);
        store.SetInt("keep", 1);
        store.DeleteKey("settings_Volume");
    }
    PreferenceStore store(path);
    EXPECT_FALSE(store.HasKey("settings_Volume"));
    EXPECT_EQ(store.GetFloat("settings_Volume", 1.0f), 1.0f);
    EXPECT_EQ(store.GetInt("keep"), 1);
    store.DeleteAll();
    store.Reload();
    EXPECT_FALSE(store.HasKey("keep"));
}

TEST_F(PreferenceStoreTest, ADamagedFileReadsAsEmptyAndIsKept)
{
    // The last entry passes its length, 3, because it begins with a zero byte, where a plain
    // literal would end.
    const std::string DAMAGED[] = {
        "{\"format\":1,\"entries\":{\"a\":{\"int\":1}",         // cut short
        "[1, 2, 3]",                                            // not an object
        "{\"format\":1,\"entries\":{\"a\":{\"int\":\"one\"}}}", // wrong value type
        "{\"format\":1,\"entries\":{\"a\":{\"bool\":true}}}",   // unknown entry type
        std::string("\0\xFF\xFE", 3),
    };
    for (const std::string& damaged : DAMAGED) {
        RemoveAll();
        ASSERT_TRUE(DataFolder::WriteFileAtomic(path, damaged));
        // The capture has to exist before the store, so that it sees what opening the file logs.
        LogCapture log;
        PreferenceStore store(path);
        EXPECT_FALSE(store.HasKey("a")) << damaged;
        ASSERT_EQ(log.entries().size(), 1u) << damaged;
        EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
        EXPECT_NE(log.entries()[0].message.find("is damaged"), std::string::npos);
        auto kept = DataFolder::ReadFile(path + ".corrupt");
        ASSERT_TRUE(kept);
        EXPECT_EQ(std::string(kept->begin(), kept->end()), damaged);
        // The next change writes a good file.
        store.SetInt("b", 2);
        // The first store is still open here, so the change must be written by SetInt itself and
        // not on destruction.
        EXPECT_EQ(PreferenceStore(path).GetInt("b"), 2);
    }
}

TEST_F(PreferenceStoreTest, ASecondDamagedFileDoesNotReplaceTheFirstCopy)
{
    for (const char* damaged : {"first", "second"}) {
        ASSERT_TRUE(DataFolder::WriteFileAtomic(path, std::string(damaged)));
        LogCapture log;
        PreferenceStore store(path);
    }
    auto first = DataFolder::ReadFile(path + ".corrupt");
    // The first copy keeps the plain name; later ones get the next free number.
    auto second = DataFolder::ReadFile(path + ".corrupt.1");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(std::string(first->begin(), first->end()), "first");
    EXPECT_EQ(std::string(second->begin(), second->end()), "second");
}

TEST_F(PreferenceStoreTest, AFailedWriteKeepsTheOldFile)
{
    PreferenceStore store(path);
    store.SetInt("a", 1);
    // Saving breaks at the WriteHalf step; the other steps go through.
    DataFolder::SetWriteFaultHook([](DataFolder::WriteStep step) {
        return step == DataFolder::WriteStep::WriteHalf ? DataFolder::WriteFault::Fail
                                                        : DataFolder::WriteFault::None;
    });
    LogCapture log;
    store.SetInt("a", 2);
    // The hook is set on DataFolder, not on this store, so it is cleared before other code writes
    // files.
    DataFolder::SetWriteFaultHook(nullptr);
    EXPECT_TRUE(log.ContainsFragment("[PreferenceStore]: preferences not saved"));
    EXPECT_EQ(PreferenceStore(path).GetInt("a"), 1);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}
