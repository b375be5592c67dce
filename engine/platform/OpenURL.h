#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Engine {

/// Opens web pages in the platform's browser. A platform bridge (Android) installs its own opener with
/// `UrlOpener::Install`; on desktop the system's opener program is started with the address as its one
/// argument (never through a shell); in the browser build the page opens it in a new tab. Tests install a
/// recording opener so that no browser starts.
class IUrlOpener
{
public:
    virtual ~IUrlOpener() = default;
    /// Hands an address that passed `IsOpenableUrl` to the browser; false when that failed.
    virtual bool Open(const std::string& url) = 0;
};

class UrlOpener
{
public:
    /// Replaces the opener; null goes back to the platform's own. Returns the previous opener (null when it
    /// was the platform's own).
    static std::unique_ptr<IUrlOpener> Install(std::unique_ptr<IUrlOpener> opener);
    static IUrlOpener& Current();
};

/// True for an absolute http or https address with a host and no spaces or control characters.
bool IsOpenableUrl(std::string_view url);

/// Opens url in the browser. Anything but a plain http or https address is refused with an error log.
/// Returns whether the address was handed to the browser.
bool OpenURL(std::string_view url);

} // namespace Engine
