#pragma once

#include "app/CommandLine.h"
#include "app/FrameLoop.h"

#include <memory>
#include <optional>

namespace Engine {
class Window;
}

namespace Lumora::Sudsfire {

/// Everything before the first frame: the component and content checks, the random seed, the quit path on
/// termination signals, the build list, the bot or recording (PreparePlay) and the loading scene. The exit
/// code when the game cannot start (the engine is reset then; call nothing else).
std::optional<int> StartGame(const Options& options, Play& play);

/// The window the options ask for, or none for a headless run: without a display named (DISPLAY,
/// WAYLAND_DISPLAY or SDL_VIDEODRIVER, checked only with `displayMustBeNamed`: a browser has its canvas) or
/// one that opens, the game says so on stderr and runs headless; a headless screenshot draws in a hidden
/// window. `gles` asks for an OpenGL ES 3.0 context (WebGL 2 in a browser) instead of OpenGL 3.3 core;
/// `showWhenDrawn` keeps a shown window hidden until its first frame is drawn (Window::Show).
std::unique_ptr<Engine::Window> OpenGameWindow(const Options& options, bool displayMustBeNamed = true,
                                               bool gles = false, bool showWhenDrawn = false);

/// After FrameLoop::Finish: reports a failure the game stopped on, releases the engine, the window and SDL.
/// The process's exit code (`code`, or 1 after a failure).
int EndGame(int code, std::unique_ptr<Engine::Window> window);

/// A whole run of the game driven one frame per call, for a main that loops itself (the desktop:
/// `while (run->Tick()) {}`) and for one that is called back (the browser's main-loop callback): the command
/// line read, StartGame, the window, the frame loop, and at the end EndGame.
class GameRun
{
public:
    struct Settings
    {
        FrameLoopSettings loop;
        bool displayMustBeNamed = true; // see OpenGameWindow; off where the page's canvas is the display
        bool gles = false;              // an OpenGL ES 3.0 context (the browser's WebGL 2) instead of GL 3.3
        bool showWhenDrawn = false;     // a window appears with its first frame (see WindowSettings)
    };

    /// Reads the command line and starts the game. None when the process ends here, with `exitCode`: 0 after
    /// --help, 2 after a bad value (both printed as the desktop prints them), 1 when the game cannot start.
    static std::unique_ptr<GameRun> Start(int argc, const char* const* argv, const Settings& settings,
                                          int& exitCode);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    /// One frame; false once the run is over (then call End).
    bool Tick() { return loop_->Tick(); }
    /// Ends the run (FrameLoop::Finish), releases the engine, the window and SDL; the process's exit code.
    /// Later calls return the same code; the destructor calls it when nobody did.
    int End();

    const Options& options() const { return command_.options; }
    FrameLoop& loop() { return *loop_; }

private:
    GameRun() = default;

    CommandLine command_;
    Play play_;
    std::unique_ptr<Engine::Window> window_;
    std::unique_ptr<FrameLoop> loop_;
    bool ended_ = false;
    int code_ = 0;
};

} // namespace Lumora::Sudsfire
