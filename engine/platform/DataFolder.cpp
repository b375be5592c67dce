/*
 * Finds the folder the game keeps its data in, and reads, sets aside and replaces files through
 * POSIX calls. Failures come back as an empty optional or false, with a text in the caller's error
 * string if it gave one. The folder is worked out afresh on each request, so the only state kept
 * between calls is the fault hook. A write goes to a temporary file first and reaches the real
 * name by a rename, with the hook asked after each step so that tests can stop it there.
 */
#include "engine/platform/DataFolder.h"

#include "engine/base/Log.h"
#include "engine/platform/internal/PlatformDefaults.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Engine {

namespace {

std::atomic<DataFolder::WriteFaultHook> faultHook{nullptr};

DataFolder::WriteFault AskHook(DataFolder::WriteStep step)
{
    // Loaded once, so the pointer tested is the pointer called even if another thread replaces the
    // hook in between.
    DataFolder::WriteFaultHook hook = faultHook.load();
    return hook ? hook(step) : DataFolder::WriteFault::None;
}

std::string ErrnoText(const char* what, const std::string& path, int code)
{
    // error_code's message is safe on the save worker thread, unlike strerror.
    return std::string(what) + " \"" + path +
           "\": " + std::error_code(code, std::generic_category()).message();
}

void SetError(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
}

bool WriteAll(int fd, const uint8_t* data, size_t size, int* code)
{
    // One write may take fewer bytes than asked, so this goes on from where it stopped. A size of
    // 0 succeeds without any call.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            *code = errno;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    // A bare name such as "save.dat" has an empty parent, which stands for the working directory;
    // "/a/save.dat" gives "/a".
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

} // namespace

std::string DataFolder::Path()
{
    std::string folder;
    if (const char* env = std::getenv("SUDSFIRE_DATA_DIR"); env && *env) {
        folder = env;
    } else if (char* pref = SDL_GetPrefPath(ORGANIZATION, APPLICATION)) {
        folder = pref;
        SDL_free(pref);
    } else {
        Log::Error(std::string("[DataFolder]: no data folder (") + SDL_GetError() +
                   "); using the working directory. Set SUDSFIRE_DATA_DIR to choose one.");
        folder = ".";
    }
    // "/data//" becomes "/data", while the root "/" keeps its only character.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::error_code ec;
    // The error is dropped here so that a path is returned in any case; Problem repeats the call
    // to learn the reason.
    std::filesystem::create_directories(folder, ec);
    return folder;
}

std::optional<std::string> DataFolder::Problem()
{
    namespace fs = std::filesystem;
    const std::string folder = Path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::file_status status = fs::status(folder);
    if (!fs::exists(status))
        return "the data folder \"" + folder +
               "\" cannot be created: " + (ec ? ec.message() : std::string("it does not exist"));
    if (!fs::is_directory(status))
        return "the data folder \"" + folder + "\" is not a folder (a file has its name)";
    // Creating or renaming an entry in a folder needs both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return ErrnoText("cannot write into the data folder", folder, errno);
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> DataFolder::ReadFile(const std::string& path, std::string* error,
                                                         size_t maxBytes)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, ErrnoText("cannot open", path, errno));
        return std::nullopt;
    }
    const std::string tooLarge = "\"" + path + "\" is larger than " + std::to_string(maxBytes) +
                                 " bytes, more than such a file can hold; it is not read";
    struct stat info
    {
    };
    // Turns a large regular file away before any of it is read. Pipes and devices report no useful
    // size and are left to the check in the loop.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) > maxBytes) {
        SetError(error, tooLarge);
        ::close(fd);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[16384];
    for (;;) {
        // A file that grows while it is read (or reports no size) is held to the same limit.
        if (bytes.size() > maxBytes) {
            SetError(error, tooLarge);
            ::close(fd);
            return std::nullopt;
        }
        // A file of exactly maxBytes passes: the size check lets it through, and this read then
        // returns 0 and ends the loop.
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, ErrnoText("cannot read", path, errno));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

std::optional<std::string> DataFolder::SetAside(const std::string& path, std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string target;
    fs::file_time_type oldest = fs::file_time_type::max();
    for (int i = 0; i < MAX_SET_ASIDE_FILES; ++i) {
        std::string name = path + ".corrupt" + (i == 0 ? std::string() : "." + std::to_string(i));
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // a taken name.
        if (!fs::exists(fs::symlink_status(name, ec))) {
            target = name;
            break;
        }
        fs::file_time_type written = fs::last_write_time(name, ec);
        // While no name is free, target follows the copy with the earliest modification time. A
        // free name found later overrides it and ends the search.
        if (!ec && written < oldest) {
            oldest = written;
            target = name;
        }
    }
    // Reached with no target only if every name is taken and none gave a usable time.
    if (target.empty()) target = path + ".corrupt";
    // Rename replaces an existing target, which is how the oldest copy makes room.
    fs::rename(path, target, ec);
    if (ec) {
        SetError(error, "cannot move \"" + path + "\" to \"" + target + "\": " + ec.message());
        return std::nullopt;
    }
    return target;
}

bool DataFolder::WriteFileAtomic(const std::string& path, std::string_view text, std::string* error)
{
    // Views the text as bytes without copying; passing a span selects the other overload.
    return WriteFileAtomic(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                           error);
}

bool DataFolder::WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes, std::string* error)
{
    const std::string temp = path + ".tmp";
    int fd = -1;
    int code = 0;
    // Stops the write: a crash leaves everything as it is, a failure removes the temporary file.
    auto stop = [&](WriteFault fault, const char* what) {
        if (fd >= 0) ::close(fd);
        if (fault == WriteFault::Crash) {
            SetError(error, "write of \"" + path + "\" stopped (injected crash)");
            return false;
        }
        ::unlink(temp.c_str());
        // An injected failure has no errno of its own, so it is reported as a full disk.
        SetError(error, ErrnoText(what, temp, code ? code : ENOSPC));
        return false;
    };
    // The real result comes first: the hook is asked only after a step that worked. Each call site
    // returns at once on false, since stop has by then closed the descriptor.
    auto step = [&](WriteStep s, bool ok, const char* what) {
        if (!ok) return stop(WriteFault::Fail, what);
        WriteFault fault = AskHook(s);
        if (fault != WriteFault::None) return stop(fault, what);
        return true;
    };

    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) code = errno;
    if (!step(WriteStep::Create, fd >= 0, "cannot create")) return false;

    // Split so that a test can stop with a partly written temporary file: 5 bytes go as 2 and then
    // 3, and 1 byte as 0 and then 1.
    const size_t half = bytes.size() / 2;
    if (!step(WriteStep::WriteHalf, WriteAll(fd, bytes.data(), half, &code), "cannot write")) return false;
    if (!step(WriteStep::WriteAll, WriteAll(fd, bytes.data() + half, bytes.size() - half, &code),
              "cannot write"))
        return false;

    // Must come before the rename; otherwise a power cut could leave the real name pointing at
    // data that never reached the disk.
    bool synced = ::fsync(fd) == 0;
    if (!synced) code = errno;
    if (!step(WriteStep::Sync, synced, "cannot flush")) return false;

    bool closed = ::close(fd) == 0;
    if (!closed) code = errno;
    // Cleared before the step is judged, so that stop does not close the same number again, which
    // may already belong to another file.
    fd = -1;
    if (!step(WriteStep::Close, closed, "cannot close")) return false;

    // The temporary file lies in the same folder, hence normally on the same file system, where
    // rename swaps the name in one step.
    bool renamed = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!renamed) code = errno;
    if (!step(WriteStep::Rename, renamed, "cannot rename")) return false;

    // Makes the rename itself durable; the new file is already complete, so a failure here is not an error.
    int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    // Only Crash counts here; Fail is passed over because the new file is already in place.
    if (AskHook(WriteStep::SyncFolder) == WriteFault::Crash) {
        SetError(error, "write of \"" + path + "\" stopped (injected crash)");
        return false;
    }
    PlatformDefaults::DataFileWritten(path);
    return true;
}

void DataFolder::SetWriteFaultHook(WriteFaultHook hook)
{
    faultHook.store(hook);
}

} // namespace Engine
