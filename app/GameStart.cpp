#include "app/GameStart.h"

#include "app/BuildList.h"
#include "app/LinkCheck.h"
#include "core/save/SaveController.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/content/Assets.h"
#include "engine/content/ContentCheck.h"
#include "engine/physics/Physics.h"
#include "engine/render/Window.h"
#include "engine/scene/Application.h"
#include "engine/scene/Scene.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

using namespace Engine;

namespace Lumora::Sudsfire {

namespace {

void ReportScene(Scene&, Scene& now)
{
    Log::Info("Scene '" + now.name() + "' is active (build index " + std::to_string(now.buildIndex()) + ", " +
              std::to_string(now.GetRootGameObjects().size()) + " root objects)");
}

/// Whether the environment names a display at all; without one SDL would open an invisible window.
bool DisplayNamed()
{
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

} // namespace

std::optional<int> StartGame(const Options& options, Play& play)
{
    if (!CheckComponentsRegistered()) return 1;
    const uint64_t seed = options.seeded ? options.seed : static_cast<uint64_t>(std::time(nullptr));
    Random::InitState(seed);

    auto content = Assets::root();
    if (!std::filesystem::is_directory(content / "databases")) {
        Log::Error("The game's content was not found at " + content.string() +
                   " (set SUDSFIRE_CONTENT_DIR to the content folder)");
        return 1;
    }
    Log::Info("Content folder: " + content.string());
    Physics::RegisterLayerNames();
    // Content the game needs is loaded now, so a broken file stops it here rather than at the first tap.
    auto checkStart = std::chrono::steady_clock::now();
    std::vector<ContentError> contentErrors = CheckContent(SceneContent(), true);
    if (!contentErrors.empty()) {
        std::fprintf(stderr, "sudsfire: %s\n", contentErrors.front().ToString().c_str());
        Assets::UnloadAll();
        Application::Reset();
        return 1;
    }
    double checkMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - checkStart).count();
    Log::Info("Content checked in " + std::to_string(checkMs).substr(0, 6) + " ms");
    // Ctrl+C and a polite kill end the game through its quit path, which saves; SDL keeps its hands off.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Application::QuitOnTerminationSignals(true);
    RegisterBuildList();
    SceneManager::activeSceneChanged.Add(&ReportScene);
    // A plain windowed run keeps the wall clock and the seed it started with; the bot, recordings and
    // headless runs are made reproducible.
    const bool played = options.bot || !options.record.empty() || !options.replay.empty();
    if ((options.headless && options.screenshot.empty()) || played)
        if (std::optional<int> failed = PreparePlay(options, seed, play)) {
            Assets::UnloadAll();
            Application::QuitOnTerminationSignals(false);
            Application::Reset();
            return *failed;
        }
    SceneManager::LoadScene(0);
    return std::nullopt;
}

std::unique_ptr<Window> OpenGameWindow(const Options& options, bool displayMustBeNamed, bool gles,
                                       bool showWhenDrawn)
{
    bool wantWindow = !options.headless || !options.screenshot.empty();
    if (wantWindow && !options.headless && displayMustBeNamed && !DisplayNamed()) {
        std::fprintf(stderr,
                     "sudsfire: no display (DISPLAY and WAYLAND_DISPLAY are not set): running headless\n");
        return nullptr;
    }
    if (!wantWindow) return nullptr;
    WindowSettings settings;
    settings.hidden = options.headless;
    settings.gles = gles;
    settings.showWhenDrawn = showWhenDrawn;
    std::unique_ptr<Window> window = Window::Open(settings);
    if (!window && !options.headless)
        std::fprintf(stderr, "sudsfire: the display cannot be opened: running headless\n");
    return window;
}

int EndGame(int code, std::unique_ptr<Window> window)
{
    if (!Application::failure().empty()) {
        std::fprintf(stderr, "sudsfire: %s\n", Application::failure().c_str());
        code = 1;
    }
    Application::QuitOnTerminationSignals(false);
    Application::Reset();
    window.reset();
    // SDL would say goodbye to a display that is gone.
    if (!Window::displayLost()) SDL_Quit();
    return code;
}

namespace {
GameRun* liveRun = nullptr;

// The display went away mid-frame: end as when the window is closed (the quit path saves, the engine is torn
// down before the window), then leave at once, since nothing may return into the display code.
void EndOnLostDisplay()
{
    Application::QuitNow();
    SaveController::WaitForPendingWrites();
    int code = liveRun ? liveRun->End() : 0;
    std::fprintf(stderr, "sudsfire: the display connection was lost; the game saved and quit\n");
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
} // namespace

std::unique_ptr<GameRun> GameRun::Start(int argc, const char* const* argv, const Settings& settings,
                                        int& exitCode)
{
    std::unique_ptr<GameRun> run(new GameRun());
    run->command_ = CommandLine::Parse(argc, argv);
    if (run->command_.action == CommandLine::Action::Help) {
        std::fputs(CommandLine::Usage(), stdout);
        exitCode = 0;
        return nullptr;
    }
    if (run->command_.action == CommandLine::Action::Error) {
        std::fprintf(stderr, "%s\n", run->command_.error.c_str());
        std::fputs(CommandLine::Usage(), stderr);
        exitCode = 2;
        return nullptr;
    }
    if (std::optional<int> failed = StartGame(run->options(), run->play_)) {
        exitCode = *failed;
        return nullptr;
    }
    run->window_ =
        OpenGameWindow(run->options(), settings.displayMustBeNamed, settings.gles, settings.showWhenDrawn);
    liveRun = run.get();
    Window::SetDisplayLostHandler(&EndOnLostDisplay);
    run->loop_ = std::make_unique<FrameLoop>(run->options(), run->play_, run->window_.get(), settings.loop);
    exitCode = 0;
    return run;
}

GameRun::~GameRun()
{
    End();
    if (liveRun == this) {
        liveRun = nullptr;
        Window::SetDisplayLostHandler(nullptr);
    }
}

int GameRun::End()
{
    // Nothing to end for a run that never started.
    if (ended_ || !loop_) return code_;
    ended_ = true;
    int code = loop_->Finish();
    loop_.reset();
    if (!window_ && !options().screenshot.empty()) {
        Log::Error("No screenshot: there is no display or GL 3.3 context to draw with");
        code = 1;
    }
    code_ = EndGame(code, std::move(window_));
    return code_;
}

} // namespace Lumora::Sudsfire
