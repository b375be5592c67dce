/*
 * Checks how CommandLine::Parse turns program arguments into an action, options and an error text,
 * without starting the game. The local Parse builds the argument array for the tests, and Joined
 * names the arguments when a check fails. One test runs a table of bad command lines against their
 * error texts; the others look at parsed options, defaults, the help action and the usage text.
 * The tests share no state.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Lumora::Sudsfire::CommandLine;
using Lumora::Sudsfire::Options;

namespace {

// args holds only the words after the program name. The result is read after args is gone, so
// CommandLine has to keep copies of the strings it needs.
CommandLine Parse(std::vector<std::string> args)
{
    // The program name takes argv[0], as it does in main, so {"--fps"} is passed with an argc of
    // 2.
    std::vector<const char*> argv{"sudsfire"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    // argv has no null pointer at its end, unlike the array main gets, so parsing has to stop at
    // argc.
    return CommandLine::Parse(static_cast<int>(argv.size()), argv.data());
}

// Joins with single spaces for failure messages: {"--frames", "-1"} gives "--frames -1", and an
// empty last value shows just as a trailing space.
std::string Joined(const std::vector<std::string>& args)
{
    std::string s;
    for (const std::string& a : args)
        s += (s.empty() ? "" : " ") + a;
    return s;
}

// Each row has to give Action::Error and a text that holds the row's fragment. Rows that expect
// only the got '...' part check that the value is quoted back unchanged, spaces included, as in '
// 12' and '7 '.
TEST(CommandLine, BadValuesAreRefusedNamingWhatIsAllowed)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string allowed; // part of the error that says what would be right
    };
    // Several numbers sit just outside a limit: 2147483648 is one above the largest int,
    // 18446744073709551616 one above the largest 64-bit unsigned value, 65536 one above the last
    // pixel allowed. Other rows fix rules between options: --screenshot --fps shows that an option
    // is not taken as a file name, --tap 0:5:5 before --frames 0 that a tap is compared with a
    // frame count given later, and --seed 1 twice that a repeat is refused even with the same
    // value.
    const Case CASES[] = {
        {{"--frames", "-1"}, "--frames wants a whole number of frames from 0 to 2147483647, got '-1'"},
        {{"--frames", "ten"}, "from 0 to 2147483647, got 'ten'"},
        {{"--frames", "12x"}, "got '12x'"},
        {{"--frames", "1.5"}, "got '1.5'"},
        {{"--frames", " 12"}, "got ' 12'"},
        {{"--frames", "+12"}, "got '+12'"},
        {{"--frames", ""}, "got ''"},
        {{"--frames", "2147483648"}, "from 0 to 2147483647, got '2147483648'"},
        {{"--frames", "99999999999999999999"}, "got '99999999999999999999'"},
        {{"--frames"}, "--frames needs a number of frames"},
        {{"--seed", "-5"}, "--seed wants a whole number from 0 to 18446744073709551615, got '-5'"},
        {{"--seed", "18446744073709551616"}, "got '18446744073709551616'"},
        {{"--seed", "0x10"}, "got '0x10'"},
        {{"--seed", "7 "}, "got '7 '"},
        {{"--seed"}, "--seed needs a number"},
        {{"--tap", "10:20"},
         "--tap wants FRAME:X:Y, a frame from 0 to 2147483647 and pixels from 0 to 65535"},
        {{"--tap", "-1:20:30"}, "got '-1:20:30'"},
        {{"--tap", "1:-20:30"}, "got '1:-20:30'"},
        {{"--tap", "1:20:-30"}, "got '1:20:-30'"},
        {{"--tap", "1:20:30:40"}, "got '1:20:30:40'"},
        {{"--tap", "1:20:30x"}, "got '1:20:30x'"},
        {{"--tap", "1:nan:30"}, "got '1:nan:30'"},
        {{"--tap", "1:inf:30"}, "got '1:inf:30'"},
        {{"--tap", "1:1e3:30"}, "got '1:1e3:30'"},
        {{"--tap", "1:65536:30"}, "got '1:65536:30'"},
        {{"--tap", "1:2.5.1:30"}, "got '1:2.5.1:30'"},
        {{"--tap", "x:20:30"}, "got 'x:20:30'"},
        {{"--tap", "3000000000:20:30"}, "got '3000000000:20:30'"},
        {{"--tap", "1::30"}, "got '1::30'"},
        {{"--tap"}, "--tap needs FRAME:X:Y"},
        {{"--frames", "10", "--tap", "10:5:5"},
         "--tap at frame 10 comes after the last frame (--frames 10 runs "
         "frames 0 to 9)"},
        {{"--tap", "0:5:5", "--frames", "0"}, "(--frames 0 runs no frames)"},
        {{"--screenshot"}, "--screenshot needs a file name"},
        {{"--screenshot", "--fps"}, "--screenshot needs a file name"},
        {{"--frame", "10"}, "unknown option '--frame'"},
        {{"--headless", "extra"}, "unknown option 'extra'"},
        {{"--bot", "--record", "run.txt"}, "--record runs headless: add --headless"},
        {{"--replay", "run.txt"}, "--replay runs headless: add --headless"},
        {{"--bot", "--screenshot", "a.png"}, "--screenshot does not go with --bot"},
        {{"--headless", "--bot", "--levels", "0-2"},
         "--levels wants A-B or A, level numbers from 1 with A <= B, got '0-2'"},
        {{"--headless", "--bot", "--levels", "3-2"}, "got '3-2'"},
        {{"--headless", "--bot", "--levels", "2-"}, "got '2-'"},
        {{"--headless", "--bot", "--levels", "-"}, "got '-'"},
        {{"--headless", "--bot", "--levels"}, "--levels needs A-B"},
        {{"--headless", "--levels", "1-2"}, "--levels chooses the levels of --bot"},
        {{"--headless", "--replay"}, "--replay needs a file name"},
        {{"--headless", "--record", "--bot"}, "--record needs a file name"},
        {{"--headless", "--replay", "run.txt", "--bot"}, "--replay plays the recorded input"},
        {{"--headless", "--replay", "run.txt", "--seed", "3"}, "it does not go with --seed"},
        {{"--headless", "--replay", "run.txt", "--frames", "30"},
         "--replay plays the recorded input with the recorded seed for the recorded frames: it does not go "
         "with --frames"},
        {{"--headless", "--replay", "run.txt", "--tap", "1:2:3"}, "it does not go with --tap"},
        {{"--headless", "--replay", "a.rec", "--record", "b.rec"}, "it does not go with --record"},
        {{"--headless", "--bot", "--tap", "1:2:3"},
         "--tap does not go with --bot: the bot makes its own taps"},
        {{"--tap", "1:2:3", "--bot"}, "--tap does not go with --bot"},
        {{"--frames", "10", "--frames", "20"}, "--frames is given twice"},
        {{"--seed", "1", "--headless", "--seed", "1"}, "--seed is given twice"},
        {{"--headless", "--headless"}, "--headless is given twice"},
        {{"--headless", "--bot", "--bot"}, "--bot is given twice"},
        {{"--headless", "--bot", "--levels", "1", "--levels", "2"}, "--levels is given twice"},
        {{"--headless", "--record", "a.rec", "--record", "b.rec"}, "--record is given twice"},
        {{"--headless", "--replay", "a.rec", "--replay", "b.rec"}, "--replay is given twice"},
        {{"--screenshot", "a.png", "--screenshot", "b.png"}, "--screenshot is given twice"},
        {{"--fps", "--fps"}, "--fps is given twice"},
        {{"--headless", "--bot", "--screenshot", "a.png"}, "--screenshot does not go with --bot"},
        {{"--headless", "--bot-touch"}, "--bot-touch sends the taps of --bot as touches: add --bot"},
        {{"--headless", "--bot", "--bot-touch"}, "it does not go with --headless"},
        {{"--headless", "--bot", "--player", "expert"}, "--player wants skilled or casual, got 'expert'"},
        {{"--headless", "--bot", "--player", "Casual"}, "--player wants skilled or casual, got 'Casual'"},
        {{"--headless", "--bot", "--player", ""}, "got ''"},
        {{"--headless", "--bot", "--player"}, "--player needs skilled or casual"},
        {{"--headless", "--player", "casual"}, "--player chooses how --bot plays: add --bot"},
        {{"--headless", "--bot", "--player", "casual", "--player", "skilled"}, "--player is given twice"},
        {{"--headless", "--bot", "--tries", "0"},
         "--tries wants a whole number of tries from 1 to 99, got '0'"},
        {{"--headless", "--bot", "--tries", "100"}, "got '100'"},
        {{"--headless", "--bot", "--tries"}, "--tries needs a number of tries"},
        {{"--headless", "--tries", "1"}, "--tries chooses the tries of --bot: add --bot"},
    };
    // EXPECT, not ASSERT, lets the loop go on after a failing row, so one run lists all the rows
    // that are wrong.
    for (const Case& c : CASES) {
        CommandLine r = Parse(c.args);
        EXPECT_EQ(r.action, CommandLine::Action::Error) << Joined(c.args);
        // rfind with position 0 can only match at the start, so this checks that the error begins
        // with the program's name.
        EXPECT_EQ(r.error.rfind("sudsfire: ", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(c.allowed), std::string::npos) << Joined(c.args) << " gave: " << r.error;
    }
}

TEST(CommandLine, GoodValuesReachTheOptions)
{
    CommandLine r = Parse({"--headless", "--frames", "0", "--seed", "18446744073709551615", "--fps",
                           "--screenshot", "shot.png"});
    ASSERT_EQ(r.action, CommandLine::Action::Run) << r.error;
    EXPECT_TRUE(r.options.headless);
    // 0 is a real request for no frames, distinct from the -1 that options.frames holds when
    // --frames is not given.
    EXPECT_EQ(r.options.frames, 0);
    // Any 64-bit value is a valid seed, so a separate flag has to tell a given seed from none.
    EXPECT_TRUE(r.options.seeded);
    EXPECT_EQ(r.options.seed, 18446744073709551615ull);
    EXPECT_TRUE(r.options.fps);
    EXPECT_EQ(r.options.screenshot, "shot.png");

    // --tap may be repeated, unlike the options refused as given twice. Pixels may have a
    // fraction, even without a leading digit (.5), and 65535 is the highest one allowed.
    r = Parse({"--tap", "40:270.5:65535", "--tap", "0:0:.5", "--frames", "2147483647"});
    ASSERT_EQ(r.action, CommandLine::Action::Run) << r.error;
    ASSERT_EQ(r.options.taps.size(), 2u);
    // Taps keep the order of the command line and are not sorted by frame: 40 stays before 0.
    EXPECT_EQ(r.options.taps[0].frame, 40);
    EXPECT_FLOAT_EQ(r.options.taps[0].x, 270.5f);
    EXPECT_FLOAT_EQ(r.options.taps[0].y, 65535.0f);
    EXPECT_EQ(r.options.taps[1].frame, 0);
    EXPECT_FLOAT_EQ(r.options.taps[1].y, 0.5f);
    EXPECT_EQ(r.options.frames, 2147483647);
    EXPECT_FALSE(r.options.seeded) << "no --seed: the run is seeded from the clock";
}

TEST(CommandLine, BotRecordAndReplayOptions)
{
    CommandLine r = Parse({"--headless", "--bot", "--levels", "2-30", "--seed", "4", "--record", "run.txt"});
    ASSERT_EQ(r.action, CommandLine::Action::Run) << r.error;
    EXPECT_TRUE(r.options.bot);
    EXPECT_EQ(r.options.firstLevel, 2);
    EXPECT_EQ(r.options.lastLevel, 30);
    EXPECT_EQ(r.options.record, "run.txt");
    EXPECT_EQ(r.options.player, Options::Player::Skilled) << "the skilled player by default";
    // 0 lies outside the 1 to 99 that --tries accepts, so it can only mean that the option was not
    // given.
    EXPECT_EQ(r.options.tries, 0) << "the bot's own number of tries by default";

    // The --tries values here and in the next command line, 1 and 99, are the ends of the range;
    // the table of bad values refuses 0 and 100.
    r = Parse({"--headless", "--bot", "--player", "casual", "--tries", "1"});
    ASSERT_EQ(r.action, CommandLine::Action::Run) << r.error;
    EXPECT_EQ(r.options.player, Options::Player::Casual);
    EXPECT_EQ(r.options.tries, 1);
    r = Parse({"--bot", "--player", "skilled", "--tries", "99"});
    ASSERT_EQ(r.action, CommandLine::Action::Run) << r.error;
    EXPECT_EQ(r.options.player, Options::Player::Skilled);
    EXPECT_EQ(r.options.tries, 99);

    // A single number is a range of one level: 7 sets both firstLevel and lastLevel to 7.
    r = Parse({"--headless", "--bot", "--levels", "7"});
    ASSERT_EQ(r.action, CommandLine::Action::Run) << r.error;
    EXPECT_EQ(r.options.firstLevel, 7);
    EXPECT_EQ(r.options.lastLevel, 7);

    r = Parse({"--headless", "--replay", "run.txt"});
    ASSERT_EQ(r.action, CommandLine::Action::Run) << r.error;
    EXPECT_EQ(r.options.replay, "run.txt");
    EXPECT_FALSE(r.options.bot);

    // The bot plays in a window too (the browser has nothing but one).
    r = Parse({"--bot", "--levels", "1-2", "--seed", "3"});
    ASSERT_EQ(r.action, CommandLine::Action::Run) << r.error;
    EXPECT_TRUE(r.options.bot);
    EXPECT_FALSE(r.options.headless);
    EXPECT_EQ(r.options.lastLevel, 2);
}

TEST(CommandLine, NothingGivenRunsUntilQuit)
{
    CommandLine r = Parse({});
    ASSERT_EQ(r.action, CommandLine::Action::Run);
    EXPECT_EQ(r.options.frames, -1);
    EXPECT_FALSE(r.options.headless);
}

// Valid options before --help give way to it: --frames 10 --help asks for Help and not for a run
// of 10 frames.
TEST(CommandLine, HelpWinsWhereverItStands)
{
    for (const auto& args : {std::vector<std::string>{"--help"}, {"-h"}, {"--frames", "10", "--help"}})
        EXPECT_EQ(Parse(args).action, CommandLine::Action::Help) << Joined(args);
    // A bad value before it is still reported.
    EXPECT_EQ(Parse({"--frames", "x", "--help"}).action, CommandLine::Action::Error);
}

// The placeholders are part of the match: --frames N fails if the usage text names the value
// otherwise, so change both together.
TEST(CommandLine, UsageListsEveryOption)
{
    std::string usage = CommandLine::Usage();
    for (const char* option : {"--headless", "--frames N", "--seed S", "--screenshot", "--fps", "--tap F:X:Y",
                               "--help", "--player P", "--tries N"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

} // namespace
