#include "game/bot/Recording.h"

#include "engine/platform/DataFolder.h"
#include "engine/scene/Time.h"
#include "game/bot/Fnv64.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Lumora::Sudsfire {

using Engine::Input;
using Engine::KeyCode;

namespace {

constexpr const char* KIND_NAMES[] = {"down", "move", "up", "keydown", "keyup"};
constexpr const char* KEY_NAMES[] = {"none", "escape", "space", "return", "backspace", "f1", "f2", "f3"};

template <size_t N> int IndexOf(const char* const (&names)[N], const std::string& name)
{
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) return static_cast<int>(i);
    return -1;
}

// Nine significant digits bring a float back bit for bit.
std::string FloatText(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

} // namespace

bool Recording::Write(const std::string& path, std::string& error) const
{
    std::ostringstream out;
    out << FIRST_LINE << "\n"
        << "seed " << seed << "\n"
        << "start-level " << startLevel << "\n"
        << "data " << dataDigest << "\n"
        << "frames " << frames << "\n";
    for (const Entry& e : entries) {
        out << e.frame << " " << KIND_NAMES[e.event.kind];
        if (e.event.kind == Input::Event::KeyDown || e.event.kind == Input::Event::KeyUp)
            out << " " << KEY_NAMES[static_cast<int>(e.event.key)];
        else
            out << " " << FloatText(e.event.position.x) << " " << FloatText(e.event.position.y);
        out << "\n";
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << out.str();
    file.close();
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

std::optional<Recording> Recording::Read(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    Recording r;
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        error = path + ": line " + std::to_string(number) + ": " + what;
        return std::nullopt;
    };
    if (!std::getline(file, line) || (++number, line != FIRST_LINE))
        return fail("not a recording (the first line should be '" + std::string(FIRST_LINE) + "')");
    bool haveSeed = false, haveStart = false, haveData = false, haveFrames = false;
    int lastFrame = 0;
    while (std::getline(file, line)) {
        ++number;
        if (line.empty()) continue;
        std::istringstream in(line);
        std::string first;
        in >> first;
        if (first == "seed") {
            haveSeed = static_cast<bool>(in >> r.seed);
            if (!haveSeed) return fail("seed wants a whole number");
        } else if (first == "start-level") {
            haveStart = static_cast<bool>(in >> r.startLevel) && r.startLevel >= 0;
            if (!haveStart) return fail("start-level wants a whole number from 0");
        } else if (first == "data") {
            haveData = static_cast<bool>(in >> r.dataDigest);
            if (!haveData) return fail("data wants a digest");
        } else if (first == "frames") {
            haveFrames = static_cast<bool>(in >> r.frames) && r.frames >= 0;
            if (!haveFrames) return fail("frames wants a whole number from 0");
        } else {
            Entry e;
            auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), e.frame);
            if (ec != std::errc() || end != first.data() + first.size() || e.frame < 0)
                return fail("an event starts with its frame, got '" + first + "'");
            if (e.frame < lastFrame) return fail("events are out of frame order");
            lastFrame = e.frame;
            std::string kind;
            in >> kind;
            int k = IndexOf(KIND_NAMES, kind);
            if (k < 0) return fail("unknown event '" + kind + "'");
            e.event.kind = static_cast<Input::Event::Kind>(k);
            if (e.event.kind == Input::Event::KeyDown || e.event.kind == Input::Event::KeyUp) {
                std::string key;
                in >> key;
                int code = IndexOf(KEY_NAMES, key);
                if (code < 0) return fail("unknown key '" + key + "'");
                e.event.key = static_cast<KeyCode>(code);
            } else if (!(in >> e.event.position.x >> e.event.position.y)) {
                return fail("a pointer event wants X Y");
            }
            r.entries.push_back(e);
        }
    }
    if (!haveSeed || !haveStart || !haveData || !haveFrames)
        return fail("the header lacks one of seed, start-level, data, frames");
    if (!r.entries.empty() && r.entries.back().frame >= r.frames)
        return fail("an event comes after the last frame");
    return r;
}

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
    for (const auto& entry : fs::directory_iterator(Engine::DataFolder::Path(), ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    Fnv64 digest;
    for (const fs::path& path : files) {
        digest.Text(path.filename().string());
        if (auto bytes = Engine::DataFolder::ReadFile(path.string()))
            digest.Bytes(bytes->data(), bytes->size());
    }
    return Fnv64::Hex(digest.h) + "-" + std::to_string(files.size());
}

} // namespace Lumora::Sudsfire
