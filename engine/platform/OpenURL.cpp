/*
 * Checks an address, then passes it to the installed opener, or to the platform's default while
 * none is installed. OpenURL runs IsOpenableUrl first, so a refused address never reaches an
 * opener. The reference from Current stays valid only as long as that opener does, and Install
 * gives ownership of the replaced one to its caller.
 */
#include "engine/platform/OpenURL.h"

#include "engine/base/Log.h"
#include "engine/platform/internal/PlatformDefaults.h"

#include <cctype>

namespace Engine {

namespace {

std::unique_ptr<IUrlOpener>& Installed()
{
    static std::unique_ptr<IUrlOpener> installed;
    return installed;
}

// Only text is lowered, so prefix must already be lower case.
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
    // User info before the last @ is not the host: "me@host:80" leaves "host:80". "me@" leaves
    // nothing and ":80" starts with the port's colon, so both are refused.
    size_t at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host[0] != ':';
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
