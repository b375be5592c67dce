#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// The app's persistent data folder and the file operations the game keeps its data with.
///
/// The folder is `SUDSFIRE_DATA_DIR` when that variable is set and not empty (tests, tools, several
/// profiles side by side), otherwise SDL's per-user preference path for the game. It is created when missing.
class DataFolder
{
public:
    static constexpr const char* ORGANIZATION = "Lumora";
    static constexpr const char* APPLICATION = "Sudsfire";

    /// The folder, without a trailing slash. Looked up again on every call (cheap).
    static std::string Path();

    /// Why the folder cannot keep the game's files (it cannot be created, a file has its name, it cannot be
    /// written into), or nothing when it can. For a clear message at start rather than at the first write.
    static std::optional<std::string> Problem();

    /// Files larger than this are refused by ReadFile unless the caller names its own limit.
    static constexpr size_t DEFAULT_MAX_READ_BYTES = size_t(64) << 20;
    /// How many set-aside copies of one file SetAside keeps; the oldest goes to make room.
    static constexpr int MAX_SET_ASIDE_FILES = 10;

    /// Reads a whole file of at most maxBytes. Returns nothing when it cannot be read or is larger (nothing
    /// of a larger file is held in memory); `error` then says why.
    static std::optional<std::vector<uint8_t>> ReadFile(const std::string& path, std::string* error = nullptr,
                                                        size_t maxBytes = DEFAULT_MAX_READ_BYTES);

    /// Moves a file that could not be used out of the way without losing an earlier one: to `path` +
    /// ".corrupt", or the first free of ".corrupt.1" ... up to MAX_SET_ASIDE_FILES copies, replacing the
    /// oldest copy when all are taken. Returns the new name, or nothing (and the reason in `error`).
    static std::optional<std::string> SetAside(const std::string& path, std::string* error = nullptr);

    /// Writes a whole file so that a crash or a full disk at any moment leaves either the old file or the
    /// new one, never a mix: the bytes go to `path` + ".tmp", are flushed to the disk, and the temporary
    /// file is renamed over `path`. Returns false (and the reason in `error`) when the write failed; the
    /// old file is then untouched.
    static bool WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes,
                                std::string* error = nullptr);
    static bool WriteFileAtomic(const std::string& path, std::string_view text, std::string* error = nullptr);

    /// The steps of WriteFileAtomic, in order, for fault injection in tests.
    enum class WriteStep
    {
        Create,
        WriteHalf,
        WriteAll,
        Sync,
        Close,
        Rename,
        SyncFolder
    };
    /// What an injected fault does after a step: nothing, stop dead as a killed process would (the
    /// temporary file is left as it is), or fail the step as a full disk would.
    enum class WriteFault
    {
        None,
        Crash,
        Fail
    };
    using WriteFaultHook = WriteFault (*)(WriteStep step);
    /// Installs a hook asked after every step of every atomic write (nullptr removes it).
    static void SetWriteFaultHook(WriteFaultHook hook);
};

} // namespace Engine
