/*
 * Checks where data files are kept and how they are written, read and set aside, on a real file
 * system. The folder comes from the environment variable SUDSFIRE_DATA_DIR, which belongs to the
 * whole process, so a test that changes it restores it afterwards; the other tests work in
 * whatever folder Path() gives. Failure comes back as false or an empty result, with the reason in
 * an optional error string whose wording is checked too. Tests that pass remove the files they
 * made.
 */
#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using Engine::DataFolder;

TEST(DataFolder, IsTheEnvironmentFolderWhenSet)
{
    // Copied into a string because setenv may overwrite or free the storage getenv points to;
    // afterwards `previous` is only tested for null.
    const char* previous = std::getenv("SUDSFIRE_DATA_DIR");
    std::string saved = previous ? previous : "";
    std::string folder =
        (std::filesystem::temp_directory_path() / "sudsfire-data-folder-test" / "nested").string();
    // A leftover folder would hide whether Path() creates it, parent included.
    std::filesystem::remove_all(folder);
    // The slash added here must be gone from Path(), since callers append "/name" to it.
    setenv("SUDSFIRE_DATA_DIR", (folder + "/").c_str(), 1);
    EXPECT_EQ(DataFolder::Path(), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    if (previous)
        setenv("SUDSFIRE_DATA_DIR", saved.c_str(), 1);
    else
        unsetenv("SUDSFIRE_DATA_DIR");
    std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
}

TEST(DataFolder, AtomicWritesReplaceWholeFiles)
{
    const std::string path = DataFolder::Path() + "/atomic-test";
    ASSERT_TRUE(DataFolder::WriteFileAtomic(path, std::string_view("first, longer content")));
    // Shorter than the first content, so bytes left by an overwrite in place would show after
    // "second".
    ASSERT_TRUE(DataFolder::WriteFileAtomic(path, std::string_view("second")));
    auto bytes = DataFolder::ReadFile(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "second");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    std::string error;
    EXPECT_FALSE(DataFolder::WriteFileAtomic(DataFolder::Path() + "/no/such/folder/file",
                                             std::string_view("x"), &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    EXPECT_FALSE(DataFolder::ReadFile(DataFolder::Path() + "/no-such-file", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    std::filesystem::remove(path);
}

TEST(DataFolder, SetAsideKeepsEveryCopyUpToItsBoundAndThenReplacesTheOldest)
{
    const std::string path = DataFolder::Path() + "/set-aside-test";
    auto copyName = [&](int i) { return path + ".corrupt" + (i == 0 ? "" : "." + std::to_string(i)); };
    auto clean = [&] {
        std::filesystem::remove(path);
        for (int i = 0; i < DataFolder::MAX_SET_ASIDE_FILES; ++i)
            std::filesystem::remove(copyName(i));
    };
    // Copies left by an earlier run would shift the names SetAside picks.
    clean();
    const int N = DataFolder::MAX_SET_ASIDE_FILES;
    // N + 1 files are set aside: rounds 0 to N - 1 fill the names, and round N gets name 0 again.
    // So copy 0 ends up holding "copy N" while copy 1 still holds "copy 1".
    for (int i = 0; i <= N; ++i) {
        ASSERT_TRUE(DataFolder::WriteFileAtomic(path, "copy " + std::to_string(i)));
        auto kept = DataFolder::SetAside(path);
        ASSERT_TRUE(kept) << i;
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(*kept, copyName(i < N ? i : 0)) << "one past the bound replaces the oldest";
    }
    auto first = DataFolder::ReadFile(copyName(0));
    auto second = DataFolder::ReadFile(copyName(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(std::string(first->begin(), first->end()), "copy " + std::to_string(N));
    EXPECT_EQ(std::string(second->begin(), second->end()), "copy 1");
    clean();
}

TEST(DataFolder, AFileOverTheLimitIsRefusedWithoutBeingRead)
{
    const std::string sparse = DataFolder::Path() + "/too-large-test";
    {
        std::ofstream(sparse, std::ios::binary).put('x');
    }
    std::filesystem::resize_file(sparse, DataFolder::DEFAULT_MAX_READ_BYTES + 1); // sparse: no disk used
    struct Case
    {
        const char* what;
        std::string path;
        size_t limit;
    };
    // The first file shows its size before it is read; /dev/zero has no such size, so the limit
    // must also be applied to the bytes as they arrive.
    const Case CASES[] = {
        {"a file larger than the default limit", sparse, DataFolder::DEFAULT_MAX_READ_BYTES},
        {"a file that never ends", "/dev/zero", 100000},
    };
    for (const Case& c : CASES) {
        std::string error;
        EXPECT_FALSE(DataFolder::ReadFile(c.path, &error, c.limit)) << c.what;
        EXPECT_NE(error.find("is larger than " + std::to_string(c.limit) + " bytes"), std::string::npos)
            << c.what << ": " << error;
    }
    std::filesystem::remove(sparse);
}

TEST(DataFolder, AFolderThatCannotHoldFilesIsNamedWithItsReason)
{
    const char* saved = std::getenv("SUDSFIRE_DATA_DIR");
    const std::string restore = saved ? saved : "";
    const std::string file = std::filesystem::temp_directory_path().string() + "/data-folder-problem-test";
    {
        std::ofstream(file).put('x');
    }
    struct Case
    {
        const char* what;
        std::string folder;
        const char* reason;
    };
    // The second path runs through a regular file, so no folder can be made below it, whatever the
    // permissions.
    const Case CASES[] = {
        {"a file where the folder should be", file, "is not a folder (a file has its name)"},
        {"a folder that cannot be created", file + "/inside", "cannot be created"},
    };
    for (const Case& c : CASES) {
        ::setenv("SUDSFIRE_DATA_DIR", c.folder.c_str(), 1);
        std::optional<std::string> problem = DataFolder::Problem();
        ASSERT_TRUE(problem) << c.what;
        EXPECT_NE(problem->find(c.reason), std::string::npos) << c.what << ": " << *problem;
    }
    ::setenv("SUDSFIRE_DATA_DIR", restore.c_str(), 1);
    EXPECT_FALSE(DataFolder::Problem()) << "the test folder is usable";
    std::filesystem::remove(file);
}
