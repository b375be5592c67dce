/*
 * Runs the save tool in-process and checks its exit codes and what it prints. Tool hands
 * RunSaveTool two temporary streams and returns both texts with the code. The tests expect 0 for
 * success, 1 for a file that cannot be read or may not be replaced, and 2 for words that form no
 * command. Files written here go to the data folder and are removed when their test ends.
 */
#include "core/save/SaveTool.h"

#include "core/save/SaveFileFormat.h"
#include "engine/platform/DataFolder.h"
#include "tests/core/save/SaveTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>

using namespace Lumora;

namespace {

struct ToolRun
{
    int code;
    std::string out;
    std::string err;
};

// Takes over the stream and closes it, so a caller must not use it again. The rewind is needed
// because the tool leaves the position after its last output.
std::string ReadAll(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}

ToolRun Tool(std::vector<std::string> args)
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    int code = RunSaveTool(args, out, err);
    return {code, ReadAll(out), ReadAll(err)};
}

std::string Fixture(const char* name) { return std::string(SUDSFIRE_SOURCE_DIR) + "/tests/fixtures/save/" + name; }

} // namespace

TEST(SaveTool, DumpPrintsTheRecordAsJson)
{
    ToolRun run = Tool({"dump", Fixture("played.save")});
    ASSERT_EQ(run.code, 0) << run.err;
    nlohmann::json dump = nlohmann::json::parse(run.out);
    EXPECT_EQ(dump["levelId"], 12);
    // The escapes are a two-byte and a three-byte UTF-8 character, which must survive the JSON
    // output.
    EXPECT_EQ(dump["buildId"], "build 1.4.2 \xC3\xA9\xE4\xB8\xAD");
    EXPECT_EQ(dump["lastExitTime"], "2026-12-23T07:20:53.1234567");
    EXPECT_EQ(dump["lastExitTimeKind"], "Local");
    ASSERT_EQ(dump["saveObjects"].size(), 5u);
    EXPECT_EQ(dump["saveObjects"][0]["hash"], -2082467077);
    EXPECT_EQ(dump["saveObjects"][0]["restored"], true);
    EXPECT_EQ(dump["saveObjects"][0]["json"], "{\"value\":7}");
    EXPECT_EQ(dump["saveObjects"][1]["restored"], false);
    EXPECT_EQ(dump["saveObjectsList"]["capacity"], 8);
    EXPECT_EQ(dump["saveObjectsList"]["sameContainersAsSaveObjects"], true);
}

TEST(SaveTool, DumpOfADamagedFileGivesTheReasonAndExitCodeOne)
{
    const std::string path = Engine::DataFolder::Path() + "/tool-damaged.save";
    std::vector<uint8_t> bytes = Lumora::Testing::Fixture("level_index.save");
    bytes.resize(100);
    ASSERT_TRUE(Engine::DataFolder::WriteFileAtomic(path, bytes));
    ToolRun run = Tool({"dump", path});
    EXPECT_EQ(run.code, 1);
    // The expected reason comes from decoding the same 100 bytes, so rewording a decoder message
    // does not break this test.
    EXPECT_EQ(run.err, path + ": " + SaveFileFormat::Decode(bytes).error + "\n");
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(Tool({"dump", path + ".missing"}).code, 1);
    std::filesystem::remove(path);
}

TEST(SaveTool, NewWritesTheFirstSaveOfTheGame)
{
    const std::string path = Engine::DataFolder::Path() + "/tool-new.save";
    // A file left by an aborted run would make the call below return 1, as it has no --force.
    std::filesystem::remove(path);
    // A leading "save" is accepted here; the later calls leave it out.
    EXPECT_EQ(Tool({"save", "new", path}).code, 0);
    auto read = SaveFileFormat::Decode(*Engine::DataFolder::ReadFile(path));
    ASSERT_TRUE(read.save) << read.error;
    ASSERT_EQ(read.save->saveObjects->size(), 1u);
    EXPECT_EQ(read.save->saveObjects->front()->hash, -2082467077);
    EXPECT_EQ(read.save->saveObjects->front()->json, "{\"value\":0}");
    // An existing file is only replaced on request.
    ToolRun again = Tool({"new", path});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("--force"), std::string::npos);
    EXPECT_EQ(Tool({"new", path, "--force"}).code, 0);
    std::filesystem::remove(path);
}

TEST(SaveTool, WrongWordsPrintTheUsage)
{
    // In order: no words, a missing path, an unknown command, and a second word that is not
    // --force.
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"dump"}, {"load", "x"}, {"new", "a", "b"}}) {
        ToolRun run = Tool(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find("usage:"), std::string::npos);
    }
}
