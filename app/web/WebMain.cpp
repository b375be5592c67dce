// The game in a browser page: the page's animation frames drive the frame loop, one frame a call.
#include "app/CommandLine.h"
#include "app/FrameLoop.h"
#include "app/GameStart.h"
#include "engine/base/Log.h"
#include "engine/platform/web/PageLifecycle.h"
#include "engine/render/Window.h"
#include "engine/scene/Application.h"

#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <optional>

using namespace Lumora::Sudsfire;

// The page hides its loading screen and measures the start from this.
EM_JS(void, SudsfireFirstFrameDrawn, (), {
    if (typeof SudsfireShell !== 'undefined' && SudsfireShell.FirstFrame) SudsfireShell.FirstFrame();
});

namespace {

/// What the main loop needs between frames; it lives until the page goes or the run ends.
struct Run
{
    CommandLine command;
    Play play;
    std::unique_ptr<Engine::Window> window;
    std::unique_ptr<FrameLoop> loop;
};

Run* run = nullptr;

void End()
{
    emscripten_cancel_main_loop();
    int code = run->loop->Finish();
    run->loop.reset();
    code = EndGame(code, std::move(run->window));
    delete run;
    run = nullptr;
    emscripten_force_exit(code);
}

void Frame()
{
    if (!run) return;
    if (!run->loop->Tick()) {
        End();
        return;
    }
    if (run->loop->frame() == 1) SudsfireFirstFrameDrawn();
}

/// A hidden page may get no further frames, or be thrown away: the focus loss is played at once, in a frame
/// of its own, so the game saves as a phone's app does when it goes to the background.
void OnVisibility(bool visible)
{
    if (!run || !run->loop) return;
    Engine::Application::SetFocus(visible);
    if (!visible) Frame();
}

} // namespace

int main(int argc, char** argv)
{
    run = new Run{CommandLine::Parse(argc, argv), {}, nullptr, nullptr};
    if (run->command.action == CommandLine::Action::Help) {
        std::fputs(CommandLine::Usage(), stdout);
        return 0;
    }
    if (run->command.action == CommandLine::Action::Error) {
        std::fprintf(stderr, "%s\n", run->command.error.c_str());
        std::fputs(CommandLine::Usage(), stderr);
        return 2;
    }
    const Options& options = run->command.options;
    if (std::optional<int> failed = StartGame(options, run->play)) return *failed;

    // The page is the display: a WebGL2 (OpenGL ES 3.0) context on its canvas, sized by the page.
    Engine::WindowSettings settings;
    settings.gles = true;
    run->window = Engine::Window::Open(settings);
    if (!run->window) {
        Engine::Log::Error("WebGL 2 is not available in this browser");
        return EndGame(1, nullptr);
    }
    // The browser paces the frames (one per animation frame); the loop only measures them.
    FrameLoopSettings loopSettings;
    loopSettings.pace = false;
    run->loop = std::make_unique<FrameLoop>(options, run->play, run->window.get(), loopSettings);
    Engine::PageLifecycle::Install(&OnVisibility);
    // Returns at once; the runtime stays for the frames.
    emscripten_set_main_loop(&Frame, 0, false);
    return 0;
}
