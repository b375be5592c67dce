#include "engine/platform/internal/PlatformDefaults.h"

#include "engine/platform/OpenURL.h"
#include "engine/platform/web/WebStorage.h"

#include <SDL.h>
#include <emscripten.h>

// The browser's own word; outside a browser (the tests under node) there is nothing to ask, so online.
// clang-format off
EM_JS(int, SudsfireNavigatorOnLine, (), {
    return (typeof navigator === 'undefined' || navigator.onLine !== false) ? 1 : 0;
});
// clang-format on

namespace Engine::PlatformDefaults {

namespace {

/// The page opens the address in a new tab (SDL's browser backend does window.open), so the game keeps
/// running behind it.
class TabUrlOpener final : public IUrlOpener
{
public:
    bool Open(const std::string& url) override { return SDL_OpenURL(url.c_str()) == 0; }
};

} // namespace

IUrlOpener& UrlOpener()
{
    static TabUrlOpener opener;
    return opener;
}

bool IsReachable()
{
    return SudsfireNavigatorOnLine() != 0;
}

void DataFileWritten(const std::string&)
{
    WebStorage::Persist();
}

} // namespace Engine::PlatformDefaults
