#include "app/GameStart.h"

#include "app/BuildList.h"
#include "app/LinkCheck.h"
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

std::unique_ptr<Window> OpenGameWindow(const Options& options)
{
    bool wantWindow = !options.headless || !options.screenshot.empty();
    if (wantWindow && !options.headless && !DisplayNamed()) {
        std::fprintf(stderr,
                     "sudsfire: no display (DISPLAY and WAYLAND_DISPLAY are not set): running headless\n");
        return nullptr;
    }
    if (!wantWindow) return nullptr;
    WindowSettings settings;
    settings.hidden = options.headless;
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
    SDL_Quit();
    return code;
}

} // namespace Lumora::Sudsfire
