#include "engine/platform/web/PageLifecycle.h"

#include <emscripten.h>

namespace Engine {

namespace {

void (*handler)(bool) = nullptr;
int lastState = 1; // 1 visible, 0 hidden

void Report(int visible)
{
    if (!handler || visible == lastState) return;
    lastState = visible;
    handler(visible != 0);
}

} // namespace

} // namespace Engine

extern "C" EMSCRIPTEN_KEEPALIVE void SudsfirePageVisibility(int visible)
{
    Engine::Report(visible);
}

// pagehide comes without a visibilitychange when the page is left for another; both mean "save now".
// clang-format off
EM_JS(void, SudsfireListenToPage, (), {
    if (typeof document === 'undefined' || Module.sudsfirePageListening) return;
    Module.sudsfirePageListening = true;
    document.addEventListener('visibilitychange', function () {
        Module._SudsfirePageVisibility(document.visibilityState === 'hidden' ? 0 : 1);
    });
    window.addEventListener('pagehide', function () { Module._SudsfirePageVisibility(0); });
    window.addEventListener('pageshow', function () {
        if (document.visibilityState !== 'hidden') Module._SudsfirePageVisibility(1);
    });
});
// clang-format on

namespace Engine {

void PageLifecycle::Install(void (*onVisibility)(bool visible))
{
    handler = onVisibility;
    lastState = 1; // the game starts as the focused app
    SudsfireListenToPage();
}

} // namespace Engine
