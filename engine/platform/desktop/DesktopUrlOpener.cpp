/*
 * Starts the opener program without waiting for it, so success means that the process was started,
 * not that a page appeared.
 */
#include "engine/platform/desktop/DesktopUrlOpener.h"

#include "engine/base/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <vector>

extern char** environ;

namespace Engine {

void DesktopUrlOpener::ReapFinished()
{
    std::erase_if(children_, [](pid_t child) {
        int status = 0;
        // waitpid gives 0 while the child still runs, which keeps it listed; its id (exited) or -1
        // (nothing to wait for) drops it.
        return waitpid(child, &status, WNOHANG) != 0;
    });
}

bool DesktopUrlOpener::Open(const std::string& url)
{
    ReapFinished();
    std::vector<char*> argv = {const_cast<char*>(program_.c_str()), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        Log::Error("[OpenURL]: Could not start '" + program_ + "': " + std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    return true;
}

} // namespace Engine
