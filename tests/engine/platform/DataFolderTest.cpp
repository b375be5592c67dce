/*
 * Runs the data folder code against the real file system: where the folder lies when the
 * environment names it, and how a file is replaced, read back or refused.
 */
#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using Engine::DataFolder;

TEST(DataFolder, IsTheEnvironmentFolderWhenSet)
{
    const char* previous = std::getenv("SUDSFIRE_DATA_DIR");
    // Copied into a string because the later setenv may overwrite the memory getenv pointed at.
    std::string saved = previous ? previous : "";
    std::string folder = (std::filesystem::temp_directory_path() / "sudsfire-data-folder-test" / "nested").string();
    std::filesystem::remove_all(folder);
    // The value is set with a trailing slash, while the expected path has none, so Path() has to
    // strip it.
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
    // The second text is shorter on purpose: written over the first in place, it would leave
    // "second longer content".
    ASSERT_TRUE(DataFolder::WriteFileAtomic(path, std::string_view("second")));
    auto bytes = DataFolder::ReadFile(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "second");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    std::string error;
    EXPECT_FALSE(DataFolder::WriteFileAtomic(DataFolder::Path() + "/no/such/folder/file", std::string_view("x"), &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    EXPECT_FALSE(DataFolder::ReadFile(DataFolder::Path() + "/no-such-file", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    std::filesystem::remove(path);
}
