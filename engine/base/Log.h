#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

/// The engine's log. Messages go to stderr (or a sink); logging never changes behaviour.
class Log
{
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    /// Replaces the output; an empty sink restores stderr. Returns the previous sink.
    static Sink SetSink(Sink sink);
    /// When false, the default output drops Info messages (warnings and errors still print).
    static void SetVerbose(bool verbose);
};

/// Collects log messages for the lifetime of the object (tests), restoring the previous sink afterwards.
class LogCapture
{
public:
    struct Entry
    {
        LogLevel level;
        std::string message;
    };

    /// passThrough: also print to the previous sink.
    explicit LogCapture(bool passThrough = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Entry>& entries() const { return entries_; }
    /// True when a message equal to text was logged (at the given level, if any).
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    /// Number of messages equal to text.
    int Count(std::string_view text) const;
    /// True when some message contains the fragment.
    bool ContainsFragment(std::string_view fragment) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
    Log::Sink previous_;
    bool passThrough_;
};

} // namespace Engine
