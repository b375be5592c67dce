/*
 * Feeds recording files, written as text or through Recording::Write, to Recording::Read and
 * checks what comes back: either a filled Recording or an error that says what was refused. The
 * tests of one process share a temporary path, rewritten for each text and removed at the end. A
 * recording has a fixed order, header lines, then optional hash lines, then events in frame order,
 * which is why the broken texts are mostly built by adding lines to a sound header.
 */
#include "game/bot/Recording.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace Lumora::Sudsfire::Testing {
namespace {

namespace fs = std::filesystem;

const std::string HEADER =
    "sudsfire-recording 1\nseed 7\nstart-level 2\ndata 0123456789abcdef-0\nframes 100\n";
// The five parts come together or not at all: a file with some of them is refused. The last value,
// ff, is what the read-back test looks for in hash->save.
const std::string HASHES = "hash state 0000000000000001\nhash bodies 0000000000000002\n"
                           "hash session 0000000000000003\nhash coins 0000000000000004\n"
                           "hash save 00000000000000ff\n";

class RecordingFile : public ::testing::Test
{
protected:
    // CTest runs each case in a process of its own, side by side: one file per case and process.
    fs::path path = fs::temp_directory_path() /
                    ("recording-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                     "-" + std::to_string(::getpid()) + ".rec");
    // Removing a file that is not there is no error, so this also serves a test that stopped
    // before writing.
    void TearDown() override { fs::remove(path); }
    void WriteText(const std::string& text)
    {
        // Binary mode keeps CR and LF as given, and truncation drops the previous case's text. The
        // temporary stream closes at the end of the statement, so the text is written out before
        // Read opens the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    std::optional<Recording> ReadBack(std::string& error)
    {
        // The table's messages quote these limits: levels up to 30, x up to 540, y up to 960.
        Recording::Limits limits;
        limits.levelCount = 30;
        limits.width = 540;
        limits.height = 960;
        return Recording::Read(path.string(), error, limits);
    }
};

} // namespace

TEST_F(RecordingFile, BadRecordingsNameTheLineAndTheField)
{
    struct Case
    {
        std::string text;
        std::string message; // after "PATH: "
    };
    // Several number cases sit just past an edge: 18446744073709551615 is the largest 64-bit seed,
    // so one more is refused. One CR before the line's end passes as CRLF, two leave a control
    // character. The text with a zero byte gives its length, 12, because a plain literal would end
    // at that byte.
    const Case CASES[] = {
        {"", "line 1: not a recording"},
        {"sudsfire-recording 2\n", "line 1: not a recording"},
        {"sudsfire-recording 1\nseed 1\n", "line 2: the header lacks start-level"},
        {HEADER + "seed 8\n", "line 6: seed: given twice (line 2)"},
        {HEADER + "frames 100\n", "line 6: frames: given twice (line 5)"},
        {"sudsfire-recording 1\nseed -1\n",
         "line 2: seed: wants a whole number from 0 to 18446744073709551615, "
         "got '-1'"},
        {"sudsfire-recording 1\nseed 18446744073709551616\n", "line 2: seed: wants a whole number"},
        {"sudsfire-recording 1\nseed 1 2\n", "line 2: seed: '2' after the value"},
        {"sudsfire-recording 1\nseed\n", "line 2: seed: no value"},
        {"sudsfire-recording 1\nstart-level 2147483647\n",
         "line 2: start-level: wants a level number from 0 (the save's own level) to 30, got '2147483647'"},
        {"sudsfire-recording 1\nstart-level 31\n", "line 2: start-level: wants a level number"},
        {"sudsfire-recording 1\nstart-level -1\n", "line 2: start-level: wants a level number"},
        {"sudsfire-recording 1\nstart-level 2147483648\n", "line 2: start-level: wants a level number"},
        {"sudsfire-recording 1\nframes 432001\n",
         "line 2: frames: wants a whole number of frames from 0 to 432000, got '432001'"},
        {"sudsfire-recording 1\nframes 99999999999\n", "line 2: frames: wants a whole number of frames"},
        {"sudsfire-recording 1\nframes 1e3\n", "line 2: frames: wants a whole number of frames"},
        {HEADER + "3 down 1 2\nframes 100\n", "line 7: frames: the header comes before the first event"},
        {HEADER + "3 down 1 2\nhash state 0000000000000001\n",
         "line 7: hash: the header comes before the first event"},
        {"sudsfire-recording 1\nseed 1\n3 down 1 2\n",
         "line 3: frame: the header before the first event lacks "
         "start-level"},
        {HEADER + "100 down 1 2\n", "line 6: frame: an event comes after the last frame (100, frames 100)"},
        {HEADER + "5 down 1 2\n4 up 1 2\n", "line 7: frame: events are out of frame order"},
        {HEADER + "-3 down 1 2\n", "line 6: frame: an event starts with its frame, a whole number, got '-3'"},
        {HEADER + "3 tap 1 2\n", "line 6: event: unknown event 'tap'"},
        {HEADER + "3 down 1\n", "line 6: event: a pointer event wants X Y"},
        {HEADER + "3 down 1 2 3\n", "line 6: event: '3' after the event"},
        {HEADER + "3 keydown\n", "line 6: event: a key event wants its key"},
        {HEADER + "3 keydown escape now\n", "line 6: event: 'now' after the event"},
        {HEADER + "3 keydown enter\n", "line 6: key: unknown key 'enter'"},
        {HEADER + "3 down -1 2\n", "line 6: x: wants a position on the screen, 0 to 540, got '-1'"},
        {HEADER + "3 down 541 2\n", "line 6: x: wants a position on the screen, 0 to 540"},
        {HEADER + "3 down 1 1e30\n", "line 6: y: wants a position on the screen, 0 to 960, got '1e30'"},
        {HEADER + "3 down nan 2\n", "line 6: x: wants a position on the screen"},
        {HEADER + "3 down inf 2\n", "line 6: x: wants a position on the screen"},
        {HEADER + "3 down 0x10 2\n", "line 6: x: wants a position on the screen"},
        {HEADER + "3 down 1 2\r\r\n", "line 6: a control character in the line"},
        {HEADER + std::string("3 down 1\0 2\n", 12), "line 6: a control character in the line"},
        {HEADER + "hash mood 0000000000000001\n", "line 6: hash: unknown part 'mood'"},
        {HEADER + "hash state 12\n", "line 6: hash state: wants sixteen hex digits, got '12'"},
        {HEADER + "hash state 000000000000000G\n", "line 6: hash state: wants sixteen hex digits"},
        {HEADER + "hash state 0000000000000001\nhash state 0000000000000001\n",
         "line 7: hash state: given twice (line 6)"},
        {HEADER + "hash state 0000000000000001\n", "line 6: the hash lines lack bodies"},
    };
    for (const Case& c : CASES) {
        WriteText(c.text);
        std::string error;
        EXPECT_FALSE(ReadBack(error)) << c.text;
        // rfind from position 0 matches at the start or not at all, so the path must open the
        // error; the message after it may go on past the expected text.
        EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(path.string() + ": " + c.message), std::string::npos)
            << "for:\n"
            << c.text << "\ngot: " << error;
    }
}

TEST_F(RecordingFile, AFileTooLargeOrNotAFileIsRefusedUnread)
{
    // Blank lines are legal, as the CRLF text below shows, so it is the size that is refused:
    // MAX_BYTES newlines plus the header.
    WriteText(HEADER + std::string(Recording::MAX_BYTES, '\n'));
    std::string error;
    EXPECT_FALSE(ReadBack(error));
    EXPECT_NE(error.find("larger than the 16 MiB a recording may have"), std::string::npos) << error;

    // Reading /dev/zero would go on without end, so the kind of file has to be checked before its
    // content; / is a directory.
    for (const char* notAFile : {"/dev/zero", "/"}) {
        EXPECT_FALSE(Recording::Read(notAFile, error)) << notAFile;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
}

TEST_F(RecordingFile, WrittenRecordingsReadBackWithCrlfAndWithoutHashes)
{
    Recording r;
    // The values sit at the limits that Read still takes: the largest seed, the top level, frame
    // 89 of 90, and x on the right edge.
    r.seed = 18446744073709551615ull;
    r.startLevel = 30;
    r.dataDigest = "0123456789abcdef-2";
    r.frames = 90;
    Recording::Entry tap;
    tap.frame = 89;
    tap.event.kind = Engine::Input::Event::Down;
    tap.event.position = {540.0f, 0.000012345f};
    r.entries.push_back(tap);
    r.hash = StateHashParts{1, 2, 3, 4, 0xffffffffffffffffull};
    std::string error;
    ASSERT_TRUE(r.Write(path.string(), error)) << error;
    std::optional<Recording> back = ReadBack(error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->seed, r.seed);
    EXPECT_EQ(back->startLevel, 30);
    EXPECT_EQ(back->frames, 90);
    ASSERT_EQ(back->entries.size(), 1u);
    // Exact equality, so the text must carry enough digits to restore the same float.
    EXPECT_EQ(back->entries[0].event.position.y, 0.000012345f) << "bit for bit";
    ASSERT_TRUE(back->hash);
    EXPECT_EQ(*back->hash, *r.hash);

    // Carried through a system that writes CRLF, and from before the hash lines.
    std::string crlf;
    for (char c : HEADER + HASHES + "3 down 1.5 2\n\n4 keyup escape\n") {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    for (const std::string& text : {crlf, HEADER + "3 down 1.5 2\n"}) {
        WriteText(text);
        back = ReadBack(error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->entries[0].event.position.x, 1.5f);
        // The CRLF text has two events and the hash lines, the other one event and no hashes.
        EXPECT_EQ(back->entries.size(), text == crlf ? 2u : 1u);
        ASSERT_EQ(back->hash.has_value(), text == crlf);
        if (back->hash) {
            EXPECT_EQ(back->hash->save, 0xffu);
        }
    }
}

} // namespace Lumora::Sudsfire::Testing
