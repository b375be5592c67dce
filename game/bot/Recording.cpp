/*
 * Keeps input events with their frame numbers as text and plays them back. Between StartRecording
 * and StopRecording an input observer appends to the entries; Write saves them under a header,
 * Read checks and rebuilds them, and FeedFrame injects them again as the frames come round. Write
 * and Read share the name tables and the number format, so a change to one side needs the other.
 * DataFolderDigest gives a fingerprint of the data files by which two data folders can be told
 * apart.
 */
#include "game/bot/Recording.h"

#include "engine/platform/CharConv.h"
#include "engine/platform/DataFolder.h"
#include "engine/scene/Time.h"
#include "game/bot/Fnv64.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace Lumora::Sudsfire {

using Engine::Input;
using Engine::KeyCode;

namespace {

// A name's place in each table is the numeric value of its enum: Write indexes with the value and
// Read casts the index back. Reordering a table or its enum would change the meaning of existing
// recordings.
constexpr const char* KIND_NAMES[] = {"down", "move", "up", "keydown", "keyup"};
constexpr const char* KEY_NAMES[] = {"none", "escape", "space", "return", "backspace", "f1", "f2", "f3"};

// Exact, case-sensitive match; -1 when the name is not in the table.
template <size_t N> int IndexOf(const char* const (&names)[N], const std::string& name)
{
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) return static_cast<int>(i);
    return -1;
}

using Engine::ParseWholeNumber;

bool ParseHex(std::string_view text, uint64_t& out)
{
    // from_chars alone would also take upper-case digits; recordings hold lower case only. Empty
    // text and values beyond 64 bits fail in the conversion below.
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return ec == std::errc() && end == text.data() + text.size();
}

// A finite decimal as FloatText writes it ("12", "12.5", "1.5e-05"); no inf, nan or hex.
bool ParseFloat(std::string_view text, float& out)
{
    if (text.empty()) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
            return false;
    // Floats through the engine's conversions: the browser's standard library has no float from_chars.
    auto [end, ec] = Engine::FromChars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up: "1.5-2" passes the character test, but the conversion stops
    // at the minus, so it is refused.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// The words of a line, split at spaces and tabs.
std::vector<std::string_view> Words(std::string_view line)
{
    // The words are views into `line`, so its text must outlive them. A blank line gives an empty
    // list.
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '	'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '	')
            ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// No control characters besides the tab: a stray carriage return inside a line, a NUL.
bool Printable(std::string_view line)
{
    // Without the cast, bytes from 0x80 up, as in UTF-8 text, would be negative where char is
    // signed and count as control characters.
    for (char c : line)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '	') || c == 0x7f) return false;
    return true;
}

// Nine significant digits bring a float back bit for bit.
std::string FloatText(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

} // namespace

// Builds the whole text in memory first, then replaces the file at `path`. The data digest has to
// be a single word, since Read refuses an empty value or a second word.
bool Recording::Write(const std::string& path, std::string& error) const
{
    std::ostringstream out;
    out << FIRST_LINE << "\n"
        << "seed " << seed << "\n"
        << "start-level " << startLevel << "\n"
        << "data " << dataDigest << "\n"
        << "frames " << frames << "\n";
    // A recording without a hash gets no hash lines; one with a hash gets a line for every part,
    // as Read accepts only all or none.
    if (hash)
        for (int part = 0; part < StateHashParts::COUNT; ++part)
            out << "hash " << StateHashParts::Name(part) << " " << StateHashText((*hash)[part]) << "\n";
    for (const Entry& e : entries) {
        out << e.frame << " " << KIND_NAMES[e.event.kind];
        if (e.event.kind == Input::Event::KeyDown || e.event.kind == Input::Event::KeyUp)
            out << " " << KEY_NAMES[static_cast<int>(e.event.key)];
        else
            out << " " << FloatText(e.event.position.x) << " " << FloatText(e.event.position.y);
        out << "\n";
    }
    // Binary mode keeps each "\n" as one byte on every platform.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << out.str();
    // Closing flushes what is still buffered, so a write that fails only then, on a full disk for
    // instance, shows in the test below.
    file.close();
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// Reads the whole file, splits it into lines and checks them in order. The first fault ends the
// reading with a message in `error` and no recording, so a caller never gets half of one.
std::optional<Recording> Recording::Read(const std::string& path, std::string& error, const Limits& limits)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // A pipe or a device could stream forever; a huge file would take all the memory.
    if (!fs::is_regular_file(path, ec)) {
        error = "cannot read " + path + (fs::exists(path, ec) ? ": not a regular file" : ": no such file");
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    // One byte more than allowed: if that byte gets filled, the file is too large, and no more
    // than that is ever read.
    std::string text(MAX_BYTES + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() > MAX_BYTES) {
        error = path + ": larger than the " + std::to_string(MAX_BYTES >> 20) + " MiB a recording may have";
        return std::nullopt;
    }

    Recording r;
    int number = 0;
    std::string field;
    auto fail = [&](const std::string& what) {
        error = path + ": line " + std::to_string(number) + ": " + (field.empty() ? "" : field + ": ") + what;
        return std::nullopt;
    };
    // The lines, each without its "\n" or "\r\n".
    std::vector<std::string_view> lines;
    // A newline at the very end adds no empty line, and a last line without one still counts.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    if (lines.empty() || lines[0] != FIRST_LINE) {
        number = 1;
        return fail("not a recording (the first line should be '" + std::string(FIRST_LINE) + "')");
    }

    enum Header
    {
        Seed,
        StartLevel,
        Data,
        Frames,
        HeaderCount
    };
    // In the order of the Header enum, whose values index this table and `headerLine`.
    constexpr const char* HEADER_NAMES[] = {"seed", "start-level", "data", "frames"};
    // The line on which each field was found, which a "given twice" message can name. 0 means not
    // yet, as the first line never holds a field.
    int headerLine[HeaderCount] = {};
    int hashLine[StateHashParts::COUNT] = {};
    StateHashParts hash;
    int lastFrame = 0;
    bool inEvents = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        number = static_cast<int>(i) + 1;
        field.clear();
        std::vector<std::string_view> words = Words(lines[i]);
        if (!Printable(lines[i])) return fail("a control character in the line");
        // Blank lines are allowed anywhere after the first line, but still count in the line
        // numbers.
        if (words.empty()) continue;
        const std::string_view first = words[0];
        int header = IndexOf(HEADER_NAMES, std::string(first));
        // "hash" is not among the header names because it comes once per part and has three words
        // instead of two. From here on a negative `header` means a hash line.
        if (header >= 0 || first == "hash") {
            field = std::string(first);
            if (inEvents) return fail("the header comes before the first event");
            const size_t wanted = header >= 0 ? 2 : 3;
            if (words.size() > wanted) return fail("'" + std::string(words[wanted]) + "' after the value");
            if (words.size() < wanted) return fail("no value");
            if (header < 0) {
                int part = -1;
                for (int p = 0; p < StateHashParts::COUNT; ++p)
                    if (words[1] == StateHashParts::Name(p)) part = p;
                if (part < 0) return fail("unknown part '" + std::string(words[1]) + "'");
                field = "hash " + std::string(words[1]);
                if (hashLine[part]) return fail("given twice (line " + std::to_string(hashLine[part]) + ")");
                // The length is checked too: a shorter number would parse, but leading zeros must
                // be written out.
                if (words[2].size() != 16 || !ParseHex(words[2], hash[part]))
                    return fail("wants sixteen hex digits, got '" + std::string(words[2]) + "'");
                hashLine[part] = number;
                continue;
            }
            if (headerLine[header])
                return fail("given twice (line " + std::to_string(headerLine[header]) + ")");
            headerLine[header] = number;
            const std::string_view v = words[1];
            const std::string got = ", got '" + std::string(v) + "'";
            switch (header) {
            case Seed:
                if (!ParseWholeNumber(v, r.seed))
                    return fail("wants a whole number from 0 to " +
                                std::to_string(std::numeric_limits<uint64_t>::max()) + got);
                break;
            case StartLevel:
                if (!ParseWholeNumber(v, r.startLevel) || r.startLevel > limits.levelCount)
                    return fail("wants a level number from 0 (the save's own level) to " +
                                std::to_string(limits.levelCount) + got);
                break;
            case Data:
                // Kept as text; nothing here compares it with the current data folder.
                r.dataDigest = std::string(v);
                break;
            case Frames:
                if (!ParseWholeNumber(v, r.frames) || r.frames > MAX_FRAMES)
                    return fail("wants a whole number of frames from 0 to " + std::to_string(MAX_FRAMES) +
                                got);
                break;
            }
            continue;
        }

        // An event: the header is complete by now.
        field = "frame";
        if (!inEvents) {
            // Checked at the first event because the events are tested against `frames`, which
            // must be known by then. The header lines themselves may come in any order.
            for (int h = 0; h < HeaderCount; ++h)
                if (!headerLine[h])
                    return fail("the header before the first event lacks " + std::string(HEADER_NAMES[h]));
            inEvents = true;
        }
        Entry e;
        if (!ParseWholeNumber(first, e.frame))
            return fail("an event starts with its frame, a whole number, got '" + std::string(first) + "'");
        // Equal frames are fine, since several events can share one; going back is not, as
        // FeedFrame walks the list forwards only.
        if (e.frame < lastFrame) return fail("events are out of frame order");
        // Frames count from 0: with 100 frames the last event can be on frame 99.
        if (e.frame >= r.frames)
            return fail("an event comes after the last frame (" + std::string(first) + ", frames " +
                        std::to_string(r.frames) + ")");
        lastFrame = e.frame;
        field = "event";
        // A line with nothing but a frame gives an empty kind, which the lookup refuses.
        const std::string kind = words.size() > 1 ? std::string(words[1]) : std::string();
        int k = IndexOf(KIND_NAMES, kind);
        if (k < 0) return fail("unknown event '" + kind + "' (down, move, up, keydown or keyup)");
        e.event.kind = static_cast<Input::Event::Kind>(k);
        const bool key = e.event.kind == Input::Event::KeyDown || e.event.kind == Input::Event::KeyUp;
        // "12 keydown escape" has three words, "12 down 100 200.5" four.
        const size_t wanted = key ? 3 : 4;
        if (words.size() < wanted)
            return fail(key ? "a key event wants its key" : "a pointer event wants X Y");
        if (words.size() > wanted) return fail("'" + std::string(words[wanted]) + "' after the event");
        if (key) {
            field = "key";
            int code = IndexOf(KEY_NAMES, std::string(words[2]));
            if (code < 0) return fail("unknown key '" + std::string(words[2]) + "'");
            e.event.key = static_cast<KeyCode>(code);
        } else {
            const float bound[2] = {limits.width, limits.height};
            float* out[2] = {&e.event.position.x, &e.event.position.y};
            for (int axis = 0; axis < 2; ++axis) {
                field = axis == 0 ? "x" : "y";
                const std::string_view v = words[2 + axis];
                // Both edges count as on the screen: with a width of 1080, x may be 0 or 1080.
                if (!ParseFloat(v, *out[axis]) || !(*out[axis] >= 0.0f && *out[axis] <= bound[axis]))
                    return fail("wants a position on the screen, 0 to " + FloatText(bound[axis]) + ", got '" +
                                std::string(v) + "'");
            }
        }
        r.entries.push_back(e);
    }
    // The checks from here on concern the file as a whole, so they name its last line and no
    // field.
    field.clear();
    number = static_cast<int>(lines.size());
    // The test in the loop runs only when an event turns up; this one covers a recording without
    // events.
    for (int h = 0; h < HeaderCount; ++h)
        if (!headerLine[h]) return fail("the header lacks " + std::string(HEADER_NAMES[h]));
    int hashes = 0;
    for (int p = 0; p < StateHashParts::COUNT; ++p)
        hashes += hashLine[p] != 0;
    // Some parts without the others would leave the rest at their initial values, which could pass
    // for recorded ones.
    if (hashes != 0 && hashes != StateHashParts::COUNT)
        for (int p = 0; p < StateHashParts::COUNT; ++p)
            if (!hashLine[p]) return fail("the hash lines lack " + std::string(StateHashParts::Name(p)));
    if (hashes) r.hash = hash;
    return r;
}

// The observer holds `this`, so the recording must stay alive and at the same address until
// StopRecording. New events go behind any entries already there, and `frames` is left for the
// caller to set.
void Recording::StartRecording()
{
    Input::SetObserver([this](const Input::Event& event) {
        entries.push_back({Engine::Time::frameCount, event});
    });
}

void Recording::StopRecording()
{
    Input::SetObserver({});
}

// Call with rising frame numbers: `nextEntry` only moves forwards. With entries on frames 3, 3 and
// 7, frame 3 injects two events; a jump from there to frame 8 passes over the third without
// injecting it.
void Recording::FeedFrame(int frame)
{
    while (nextEntry < entries.size() && entries[nextEntry].frame <= frame) {
        if (entries[nextEntry].frame == frame) Input::Inject(entries[nextEntry].event);
        ++nextEntry;
    }
}

std::string DataFolderDigest()
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    // Takes the folder's own files, not those in subfolders. A folder that cannot be opened counts
    // as empty, so the result then ends in "-0".
    for (const auto& entry : fs::directory_iterator(Engine::DataFolder::Path(), ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // A directory is listed in no particular order; without sorting, equal folders could give
    // different digests.
    std::sort(files.begin(), files.end());
    Fnv64 digest;
    for (const fs::path& path : files) {
        // Only the file name goes in, not the path, so the digest does not depend on where the
        // folder lies. A file that cannot be read still adds its name and counts in the total.
        digest.Text(path.filename().string());
        if (auto bytes = Engine::DataFolder::ReadFile(path.string()))
            digest.Bytes(bytes->data(), bytes->size());
    }
    return Fnv64::Hex(digest.h) + "-" + std::to_string(files.size());
}

} // namespace Lumora::Sudsfire
