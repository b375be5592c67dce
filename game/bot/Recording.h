#pragma once

#include "engine/input/Input.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Lumora::Sudsfire {

/// A recorded headless run: how it started and every input event with the frame it came before, so that
/// `--replay` can play it back without the bot or the scripted taps and reach the same state.
///
/// The file is text: a first line "sudsfire-recording 1", then "seed S", "start-level L" (0 keeps the
/// save's own level), "data DIGEST" (the data folder at the start), "frames N", then one line per event:
/// "FRAME down|move|up X Y" or "FRAME keydown|keyup KEY".
struct Recording
{
    static constexpr const char* FIRST_LINE = "sudsfire-recording 1";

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

    bool Write(const std::string& path, std::string& error) const;
    /// Nothing and `error` set ("line 4: ...") when the file cannot be read or is not a recording.
    static std::optional<Recording> Read(const std::string& path, std::string& error);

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
