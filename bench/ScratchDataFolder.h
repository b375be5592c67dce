#pragma once

// A data folder of the bench's own for its run: a bench never touches a player's save or consent.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace Bench {

class ScratchDataFolder
{
public:
    explicit ScratchDataFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path_);
        ::setenv("SUDSFIRE_DATA_DIR", path_.c_str(), 1);
    }
    ~ScratchDataFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

private:
    std::filesystem::path path_;
};

} // namespace Bench
