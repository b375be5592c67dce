#pragma once

#include "engine/platform/OpenURL.h"

#include <string>
#include <vector>

namespace Engine {

/// Desktop opener: runs `program url` through posix_spawnp and does not wait for it (the opener may stay
/// in the foreground with the browser); finished openers are reaped on the next call.
class DesktopUrlOpener final : public IUrlOpener
{
public:
    static constexpr const char* DEFAULT_PROGRAM = "xdg-open";

    explicit DesktopUrlOpener(std::string program = DEFAULT_PROGRAM) : program_(std::move(program)) {}
    bool Open(const std::string& url) override;
    /// Collects openers that have exited.
    void ReapFinished();

private:
    std::string program_;
    std::vector<int> children_; // process ids of openers not yet reaped
};

} // namespace Engine
