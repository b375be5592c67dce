#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lumora::Sudsfire {

/// What the game's command line asks for.
struct Options
{
    bool headless = false;
    int frames = -1; // frames to run; -1: until quit (headless runs then play HEADLESS_FRAMES)
    uint64_t seed = 0;
    bool seeded = false;
    std::string screenshot; // write the last frame here as PNG
    bool fps = false;
    struct Tap
    {
        int frame;  // 0-based frame before which the tap happens
        float x, y; // screen pixels, origin bottom left
    };
    std::vector<Tap> taps; // scripted taps for bots and checks
    bool bot = false;      // play the levels like a player (headless)
    bool botTouch = false; // the bot's taps go through the window's touch events
    int firstLevel = 0;    // --levels A-B, level numbers as the game page shows them; 0: every level
    int lastLevel = 0;
    enum class Player
    {
        Skilled, // taps where its shot reaches, a pixel or two off
        Casual   // taps the middle of what it sees, a fingertip off, and reacts later
    };
    Player player = Player::Skilled; // --player: how the bot plays
    int tries = 0;                   // --tries N: tries the bot gives each level, 1 to MAX_TRIES; 0: three
    std::string record; // write every input with its frame here
    std::string replay; // play this recording back instead of any other input

    static constexpr int HEADLESS_FRAMES = 600;      // a headless run without --frames
    static constexpr float MAX_TAP_PIXEL = 65535.0f; // largest tap coordinate
    static constexpr int MAX_TRIES = 99;
};

/// The outcome of reading the command line.
struct CommandLine
{
    enum class Action
    {
        Run,  // start the game with `options`
        Help, // print the usage to stdout and exit 0
        Error // print `error`, then the usage, to stderr and exit 2
    };
    Action action = Action::Run;
    Options options;
    std::string error; // "sudsfire: --frames wants ..." when action is Error

    /// Reads argv[1..argc-1]; the first bad value stops it with an error that names what is allowed.
    static CommandLine Parse(int argc, const char* const* argv);
    /// The synopsis and every option, one per line.
    static const char* Usage();
};

} // namespace Lumora::Sudsfire
