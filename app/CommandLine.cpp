/*
 * Turns the arguments into a CommandLine value in two stages: one pass from left to right stores
 * each option in Options, then a run of checks on the finished set turns down options that
 * contradict each other. The first fault ends the work and comes back through Fail, so the caller
 * gets a single message. Nothing is printed or started here; the caller acts on the action field.
 * The combination checks must stay behind the pass, because options may come in any order and
 * --headless may follow the --record that needs it.
 */
#include "app/CommandLine.h"

#include "engine/platform/CharConv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace Lumora::Sudsfire {

namespace {

constexpr const char* PROGRAM = "sudsfire";

using Engine::ParseWholeNumber;

// A plain decimal number of pixels from 0 to MAX_TAP_PIXEL ("12", "12.5"); no sign, exponent, inf or nan.
bool ParsePixel(std::string_view text, float& out)
{
    if (text.empty()) return false;
    int dots = 0, digits = 0;
    for (char c : text) {
        if (c == '.')
            ++dots;
        else if (c >= '0' && c <= '9')
            ++digits;
        else
            return false;
    }
    // A dot may stand at either end, so "5." and ".5" pass, while "." alone has no digit and
    // fails.
    if (dots > 1 || digits == 0) return false;
    // strtof reads the same digits; the check above leaves it nothing to skip or stop at.
    std::string copy(text);
    // strtof wants a terminated string, which a slice of an argument is not. out is written before
    // the range test, so callers may use it only when the result is true.
    out = std::strtof(copy.c_str(), nullptr);
    // A very long row of digits overflows strtof to infinity and is refused here, as is 65536;
    // 65535 itself passes.
    return std::isfinite(out) && out <= Options::MAX_TAP_PIXEL;
}

// Starts from a fresh CommandLine, so options parsed before the fault are dropped and the caller
// sees defaults beside the error.
CommandLine Fail(std::string message)
{
    CommandLine result;
    result.action = CommandLine::Action::Error;
    result.error = std::string(PROGRAM) + ": " + std::move(message);
    return result;
}

std::string Quoted(std::string_view value)
{
    return "'" + std::string(value) + "'";
}

} // namespace

// Returns a string literal, so the pointer stays valid for the whole run and must not be freed.
// The limits in the text (600 frames, 99 tries, pixel 65535) are typed in by hand and have to
// follow the constants in Options when those change.
const char* CommandLine::Usage()
{
    return "usage: sudsfire [--headless] [--frames N] [--seed S] [--screenshot FILE.png] [--fps] [--tap "
           "F:X:Y]...\n"
           "       sudsfire [--headless] --bot [--levels A-B] [--player skilled|casual] [--tries N]\n"
           "                [--seed S] [--record FILE]\n"
           "       sudsfire --headless --replay FILE\n"
           "       sudsfire --help\n"
           "  --headless        run without a window, sound device or GL context\n"
           "  --frames N        stop after N frames, 0 to 2147483647 (headless runs default to 600)\n"
           "  --seed S          seed of the random source, 0 to 18446744073709551615, for a reproducible "
           "run\n"
           "  --screenshot F    render the frames (with --headless: in a hidden window at 1/60 s a frame)\n"
           "                    and write the last one to F as PNG\n"
           "  --fps             show the frame-rate counter\n"
           "  --tap F:X:Y       tap at screen pixel X, Y (origin bottom left, 0 to 65535) before frame F\n"
           "                    (0 to 2147483647); repeatable\n"
           "  --bot             play the levels like a player: one line per level, exit 1 when a level\n"
           "                    is not cleared in three tries (in a window, at the real frame rate)\n"
           "  --bot-touch       the bot's taps go through the window's touch events (the page's, in a browser)\n"
           "  --levels A-B      the levels the bot plays, numbered from 1 as the game shows them (or A\n"
           "                    alone); every level by default\n"
           "  --player P        how the bot plays: skilled (the default) taps where its shot reaches;\n"
           "                    casual taps the middle of what it sees, a fingertip off, and reacts later\n"
           "  --tries N         tries the bot gives each level, 1 to 99 (3 by default)\n"
           "  --record FILE     write every input with its frame and the final state hash to FILE and\n"
           "                    print the hash at the end (needs --headless)\n"
           "  --replay FILE     play a recording back from a data folder like the recorded run's, print\n"
           "                    the state hash and exit 1 naming what differs when it is not the recorded\n"
           "                    one (needs --headless; no other input, --seed or --frames)\n"
           "  --help, -h        print this and exit\n"
           "Options other than --tap are given once.\n"
           "Without a display the game runs headless. Escape is the back key, F11 or Alt+Enter switch\n"
           "fullscreen, SIGINT or SIGTERM quit (and save) at the end of the frame.\n";
}

// argv[0] is skipped, so a call without arguments gives Run with default options. The views used
// during the pass point into argv, but what goes into the result is copied or parsed.
CommandLine CommandLine::Parse(int argc, const char* const* argv)
{
    CommandLine result;
    Options& o = result.options;
    bool framesGiven = false;
    std::vector<std::string_view> given; // the options seen so far; only --tap may come again
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Values never get into this list, because value() moves i past them. The short -h has one
        // dash and needs no entry, as it returns at once.
        if (a != "--tap" && a.rfind("--", 0) == 0) {
            if (std::find(given.begin(), given.end(), a) != given.end())
                return Fail(std::string(a) + " is given twice");
            given.push_back(a);
        }
        // The value of an option that takes one.
        auto value = [&](std::string_view& out) {
            // On success i moves on to the value, so the loop does not read it as an option. The
            // value is taken whatever it looks like: "--frames --fps" hands "--fps" to the number
            // parser.
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string_view v;
        // Help wins over whatever follows it, and the combination checks are skipped; a fault
        // before it has already returned.
        if (a == "--help" || a == "-h") {
            result.action = Action::Help;
            return result;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fps") {
            o.fps = true;
        } else if (a == "--frames") {
            if (!value(v)) return Fail("--frames needs a number of frames");
            if (!ParseWholeNumber(v, o.frames))
                return Fail("--frames wants a whole number of frames from 0 to " +
                            std::to_string(std::numeric_limits<int>::max()) + ", got " + Quoted(v));
            framesGiven = true;
        } else if (a == "--seed") {
            if (!value(v)) return Fail("--seed needs a number");
            if (!ParseWholeNumber(v, o.seed))
                return Fail("--seed wants a whole number from 0 to " +
                            std::to_string(std::numeric_limits<uint64_t>::max()) + ", got " + Quoted(v));
            o.seeded = true;
        } else if (a == "--screenshot") {
            // "--screenshot --fps" forgot the name; it does not write a file called "--fps".
            if (!value(v) || v.empty() || v[0] == '-') return Fail("--screenshot needs a file name");
            o.screenshot = std::string(v);
        } else if (a == "--tap") {
            if (!value(v)) return Fail("--tap needs FRAME:X:Y");
            size_t first = v.find(':');
            // Without a first colon the search must not go on: npos + 1 wraps to 0 and would start
            // again at the front. Passing npos along lets the one test below cover both missing
            // colons. For "30:270:480" first is 2 and second is 6, so x is the 3 characters from
            // 3, "270", and y is the rest. A third colon ends up in y and fails in ParsePixel.
            size_t second = first == std::string_view::npos ? first : v.find(':', first + 1);
            Options::Tap t{};
            if (second == std::string_view::npos || !ParseWholeNumber(v.substr(0, first), t.frame) ||
                !ParsePixel(v.substr(first + 1, second - first - 1), t.x) ||
                !ParsePixel(v.substr(second + 1), t.y))
                return Fail("--tap wants FRAME:X:Y, a frame from 0 to " +
                            std::to_string(std::numeric_limits<int>::max()) +
                            " and pixels from 0 to 65535 (origin bottom left), got " + Quoted(v));
            o.taps.push_back(t);
        } else if (a == "--bot") {
            o.bot = true;
        } else if (a == "--bot-touch") {
            o.botTouch = true;
        } else if (a == "--levels") {
            if (!value(v)) return Fail("--levels needs A-B");
            size_t dash = v.find('-');
            // With "3-7" dash is 1 and the halves are "3" and "7". With "4" dash is npos, substr
            // takes the whole text, and the range is 4 to 4.
            std::string_view first = v.substr(0, dash);
            std::string_view last = dash == std::string_view::npos ? first : v.substr(dash + 1);
            // Level 0 is refused because firstLevel 0 stands for every level; the check after the
            // loop relies on this to see whether --levels was given.
            if (!ParseWholeNumber(first, o.firstLevel) || !ParseWholeNumber(last, o.lastLevel) || o.firstLevel < 1 ||
                o.lastLevel < o.firstLevel)
                return Fail("--levels wants A-B or A, level numbers from 1 with A <= B, got " + Quoted(v));
        } else if (a == "--player") {
            if (!value(v)) return Fail("--player needs skilled or casual");
            if (v == "skilled")
                o.player = Options::Player::Skilled;
            else if (v == "casual")
                o.player = Options::Player::Casual;
            else
                return Fail("--player wants skilled or casual, got " + Quoted(v));
        } else if (a == "--tries") {
            if (!value(v)) return Fail("--tries needs a number of tries");
            if (!ParseWholeNumber(v, o.tries) || o.tries < 1 || o.tries > Options::MAX_TRIES)
                return Fail("--tries wants a whole number of tries from 1 to " +
                            std::to_string(Options::MAX_TRIES) + ", got " + Quoted(v));
        } else if (a == "--record" || a == "--replay") {
            if (!value(v) || v.empty() || v[0] == '-') return Fail(std::string(a) + " needs a file name");
            (a == "--record" ? o.record : o.replay) = std::string(v);
        } else {
            // Plain words land here too, as there are no positional arguments, and so does
            // "--frames=10": a value has to be an argument of its own.
            return Fail("unknown option " + Quoted(a));
        }
    }
    const bool played = o.bot || !o.record.empty() || !o.replay.empty();
    // The bot plays a window too; a recording needs the fixed frames of a headless run to replay exactly.
    const bool recorded = !o.record.empty() || !o.replay.empty();
    if (recorded && !o.headless)
        return Fail(std::string(!o.record.empty() ? "--record" : "--replay") +
                    " runs headless: add --headless");
    if (played && !o.screenshot.empty())
        return Fail("--screenshot does not go with --bot, --record or --replay");
    if (o.firstLevel > 0 && !o.bot) return Fail("--levels chooses the levels of --bot");
    // "--player skilled" stores what is the default anyway, so the value cannot show that the
    // option was given; the list of seen options can.
    if (std::find(given.begin(), given.end(), "--player") != given.end() && !o.bot)
        return Fail("--player chooses how --bot plays: add --bot");
    if (o.tries > 0 && !o.bot) return Fail("--tries chooses the tries of --bot: add --bot");
    if (o.botTouch && !o.bot) return Fail("--bot-touch sends the taps of --bot as touches: add --bot");
    if (o.botTouch && o.headless) return Fail("--bot-touch taps through the window: it does not go with --headless");
    if (o.bot && !o.taps.empty()) return Fail("--tap does not go with --bot: the bot makes its own taps");
    if (!o.replay.empty()) {
        // The first pair that is set gets named, so "--bot --seed 5" is told about --bot. Seed and
        // frames go by their given flags, because a stored seed of 0 does not show whether it was
        // typed.
        const std::pair<bool, const char*> conflicts[] = {{o.bot, "--bot"},
                                                          {!o.taps.empty(), "--tap"},
                                                          {!o.record.empty(), "--record"},
                                                          {o.seeded, "--seed"},
                                                          {framesGiven, "--frames"}};
        for (const auto& [set, name] : conflicts)
            if (set)
                return Fail(std::string("--replay plays the recorded input with the recorded seed for the "
                                        "recorded frames: it does not go with ") +
                            name);
    }
    // A tap past the last frame would never happen.
    if (framesGiven)
        for (const Options::Tap& t : o.taps)
            if (t.frame >= o.frames)
                return Fail("--tap at frame " + std::to_string(t.frame) +
                            " comes after the last frame (--frames " + std::to_string(o.frames) + " runs " +
                            (o.frames == 0 ? std::string("no frames")
                                           : "frames 0 to " + std::to_string(o.frames - 1)) +
                            ")");
    // Only this return leaves the action at Run. With --frames 10 the taps that get this far are
    // at frames 0 to 9.
    return result;
}

} // namespace Lumora::Sudsfire
