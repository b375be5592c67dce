#pragma once

#include "engine/input/Input.h"
#include "game/bot/StateHash.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Lumora::Sudsfire {

/// A recorded headless run: how it started and every input event with the frame it came before, so that
/// `--replay` can play it back without the bot or the scripted taps and reach the same state.
///
/// The file is text: a first line "sudsfire-recording 1", then the header: "seed S", "start-level L" (0 keeps
/// the save's own level), "data DIGEST" (the data folder at the start), "frames N" and, in recordings made
/// since the hash was kept, "hash PART HEX" for the whole state and each of its parts (see StateHashParts);
/// then one line per event: "FRAME down|move|up X Y" or "FRAME keydown|keyup KEY". Lines may end in CRLF.
struct Recording
{
    static constexpr const char* FIRST_LINE = "sudsfire-recording 1";
    static constexpr size_t MAX_BYTES = 16u << 20;      // far more than hours of taps
    static constexpr int MAX_FRAMES = 60 * 60 * 60 * 2; // two hours of 1/60 s frames

    /// What a recording may hold besides its own rules: the game's levels and the screen it replays on.
    struct Limits
    {
        int levelCount = std::numeric_limits<int>::max();
        float width = 65535.0f, height = 65535.0f; // pointer positions from 0 to these (the largest screen)
    };

    struct Entry
    {
        int frame = 0; // the frame (Time::frameCount) the event was fed before
        Engine::Input::Event event;
    };

    uint64_t seed = 0;
    int startLevel = 0;
    std::string dataDigest;
    int frames = 0;
    std::vector<Entry> entries;
    std::optional<StateHashParts> hash; // how the recorded run ended; none in older recordings

    bool Write(const std::string& path, std::string& error) const;
    /// Nothing and `error` set ("PATH: line 4: frames: ...", naming the line and the field) when the file
    /// cannot be read or is not a well-formed recording within `limits`.
    static std::optional<Recording> Read(const std::string& path, std::string& error, const Limits& limits);
    static std::optional<Recording> Read(const std::string& path, std::string& error)
    {
        return Read(path, error, Limits());
    }

    /// Starts keeping every event the input layer receives, stamped with the current frame.
    void StartRecording();
    static void StopRecording();
    /// Feeds the events recorded for `frame`.
    void FeedFrame(int frame);

private:
    size_t nextEntry = 0;
};

/// A digest of the data folder's files (names and bytes): a replay must start from the same save and
/// preferences as the recorded run.
std::string DataFolderDigest();

} // namespace Lumora::Sudsfire
