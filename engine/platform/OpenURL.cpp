#include "engine/platform/OpenURL.h"

#include "engine/base/Log.h"
#include "engine/platform/internal/PlatformDefaults.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <vector>

extern char** environ;

namespace Engine {

namespace {

std::unique_ptr<IUrlOpener>& Installed()
{
    static std::unique_ptr<IUrlOpener> installed;
    return installed;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

} // namespace

bool IsOpenableUrl(std::string_view url)
{
    size_t schemeLength = 0;
    if (StartsWithNoCase(url, "https://"))
        schemeLength = 8;
    else if (StartsWithNoCase(url, "http://"))
        schemeLength = 7;
    else
        return false;
    for (char c : url) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    // A host must follow the scheme: "https:///x" or "https://" alone open nothing sensible.
    std::string_view rest = url.substr(schemeLength);
    size_t hostEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, hostEnd);
    size_t at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host[0] != ':';
}

void DesktopUrlOpener::ReapFinished()
{
    std::erase_if(children_, [](pid_t child) {
        int status = 0;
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

std::unique_ptr<IUrlOpener> UrlOpener::Install(std::unique_ptr<IUrlOpener> opener)
{
    std::unique_ptr<IUrlOpener> previous = std::move(Installed());
    Installed() = std::move(opener);
    return previous;
}

IUrlOpener& UrlOpener::Current()
{
    if (Installed()) return *Installed();
    return PlatformDefaults::UrlOpener();
}

bool OpenURL(std::string_view url)
{
    if (!IsOpenableUrl(url)) {
        Log::Error("[OpenURL]: Refused to open '" + std::string(url) +
                   "': only http and https addresses with a host are opened.");
        return false;
    }
    return UrlOpener::Current().Open(std::string(url));
}

} // namespace Engine
