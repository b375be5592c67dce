/*
 * Routes log messages to one process-wide sink, or to stderr when none is set. A capture installs
 * itself as the sink, stores what arrives and puts the old sink back when destroyed, so nested
 * captures must end in reverse order of creation.
 */
#include "engine/base/Log.h"

#include <cstdio>

namespace Engine {

namespace {
Log::Sink& CurrentSink()
{
    // A function-local static is built on first use, so logging already works while other globals
    // are being constructed.
    static Log::Sink sink;
    return sink;
}
bool& Verbose()
{
    static bool verbose = true;
    return verbose;
}
} // namespace

void Log::Write(LogLevel level, std::string_view message)
{
    // A sink receives every level; the verbose switch applies only to the stderr path below.
    if (const Sink& sink = CurrentSink()) {
        sink(level, message);
        return;
    }
    if (level == LogLevel::Info && !Verbose()) return;
    const char* prefix = level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
    // A string_view need not end in a null character, so the length is passed explicitly.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}

Log::Sink Log::SetSink(Sink sink)
{
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void Log::SetVerbose(bool verbose) { Verbose() = verbose; }

LogCapture::LogCapture(bool passThrough) : passThrough_(passThrough)
{
    // The sink holds this, so the capture must stay at its address while installed. The text is
    // copied because the view may not outlive the call.
    previous_ = Log::SetSink([this](LogLevel level, std::string_view message) {
        entries_.push_back({level, std::string(message)});
        if (passThrough_ && previous_) previous_(level, message);
    });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

bool LogCapture::Contains(std::string_view text) const
{
    for (const Entry& e : entries_)
        if (e.message == text) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const
{
    for (const Entry& e : entries_)
        if (e.level == level && e.message == text) return true;
    return false;
}

int LogCapture::Count(std::string_view text) const
{
    int n = 0;
    for (const Entry& e : entries_)
        if (e.message == text) ++n;
    return n;
}

bool LogCapture::ContainsFragment(std::string_view fragment) const
{
    for (const Entry& e : entries_)
        if (e.message.find(fragment) != std::string::npos) return true;
    return false;
}

} // namespace Engine
