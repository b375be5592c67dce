// The game in a browser page: the page's animation frames drive the frame loop, one frame a call.
#include "app/GameStart.h"
#include "engine/platform/web/PageLifecycle.h"
#include "engine/scene/Application.h"

#include <emscripten.h>

#include <memory>

using Lumora::Sudsfire::GameRun;

// The page hides its loading screen and measures the start from this.
EM_JS(void, SudsfireFirstFrameDrawn, (), {
    if (typeof SudsfireShell !== 'undefined' && SudsfireShell.FirstFrame) SudsfireShell.FirstFrame();
});

namespace {

std::unique_ptr<GameRun> run; // lives until the run ends; the page may go at any time before

void Frame()
{
    if (!run) return;
    if (!run->Tick()) {
        emscripten_cancel_main_loop();
        int code = run->End();
        run.reset();
        // The page's onExit hears the code (a test harness waits for it).
        emscripten_force_exit(code);
        return;
    }
    if (run->loop().frame() == 1) SudsfireFirstFrameDrawn();
}

/// A hidden page may get no further frames, or be thrown away: the focus loss is played at once, in a frame
/// of its own, so the game saves as a phone's app does when it goes to the background.
void OnVisibility(bool visible)
{
    if (!run) return;
    Engine::Application::SetFocus(visible);
    if (!visible) Frame();
}

} // namespace

int main(int argc, char** argv)
{
    GameRun::Settings settings;
    // The page's canvas is the display; the browser paces the frames (one per animation frame).
    settings.displayMustBeNamed = false;
    settings.gles = true;
    settings.loop.pace = false;
    int code = 0;
    run = GameRun::Start(argc, argv, settings, code);
    if (!run) return code;
    Engine::PageLifecycle::Install(&OnVisibility);
    // Returns at once; the runtime stays for the frames.
    emscripten_set_main_loop(&Frame, 0, false);
    return 0;
}
