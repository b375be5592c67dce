// The game: a window when a display is there (the mouse acts as the finger), otherwise a headless run.
#include "app/CommandLine.h"
#include "app/FrameLoop.h"
#include "app/GameStart.h"
#include "engine/base/Log.h"
#include "engine/render/Window.h"

#include <cstdio>
#include <memory>
#include <optional>

using namespace Lumora::Sudsfire;

int main(int argc, char** argv)
{
    CommandLine command = CommandLine::Parse(argc, argv);
    if (command.action == CommandLine::Action::Help) {
        std::fputs(CommandLine::Usage(), stdout);
        return 0;
    }
    if (command.action == CommandLine::Action::Error) {
        std::fprintf(stderr, "%s\n", command.error.c_str());
        std::fputs(CommandLine::Usage(), stderr);
        return 2;
    }
    const Options& options = command.options;
    Play play;
    if (std::optional<int> failed = StartGame(options, play)) return *failed;

    std::unique_ptr<Engine::Window> window = OpenGameWindow(options);
    int code = 0;
    {
        FrameLoop loop(options, play, window.get());
        while (loop.Tick()) {
        }
        code = loop.Finish();
    }
    if (!window && !options.screenshot.empty()) {
        Engine::Log::Error("No screenshot: there is no display or GL 3.3 context to draw with");
        code = 1;
    }
    return EndGame(code, std::move(window));
}
