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

/// The window the options ask for, or none for a headless run: without a display named or one that opens,
/// the game says so on stderr and runs headless; a headless screenshot draws in a hidden window.
std::unique_ptr<Engine::Window> OpenGameWindow(const Options& options);

/// After FrameLoop::Finish: reports a failure the game stopped on, releases the engine, the window and SDL.
/// The process's exit code (`code`, or 1 after a failure).
int EndGame(int code, std::unique_ptr<Engine::Window> window);

} // namespace Lumora::Sudsfire
