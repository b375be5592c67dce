// The game: a window when a display is there (the mouse acts as the finger), otherwise a headless run.
#include "app/BuildList.h"
#include "app/CommandLine.h"
#include "app/LinkCheck.h"
#include "engine/audio/AudioMixer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/content/Assets.h"
#include "engine/content/ContentCheck.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/physics/Physics.h"
#include "engine/platform/FramePacer.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

using namespace Engine;
using Lumora::Sudsfire::CommandLine;
using Lumora::Sudsfire::Options;

namespace {

constexpr float FIXED_FRAME = 1.0f / 60.0f; // seconds a frame of a reproducible run

/// Feeds the scripted taps due at this frame (0-based).
void InjectTaps(const Options& o, int frame)
{
    for (const Options::Tap& t : o.taps)
        if (t.frame == frame) Input::InjectTap({t.x, t.y});
}

void ReportScene(Scene&, Scene& now)
{
    Log::Info("Scene '" + now.name() + "' is active (build index " + std::to_string(now.buildIndex()) + ", " +
              std::to_string(now.GetRootGameObjects().size()) + " root objects)");
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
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

int RunHeadless(const Options& o)
{
    const int frames = o.frames >= 0 ? o.frames : Options::HEADLESS_FRAMES;
    Log::Info("Headless run: " + std::to_string(frames) + " frames of 1/60 s");
    Application::headless = true;
    for (int i = 0; i < frames && !Application::quitRequested(); ++i) {
        InjectTaps(o, i);
        Application::Step(FIXED_FRAME);
    }
    Application::QuitNow();
    Log::Info("Headless run done: " + std::to_string(Time::frameCount) + " frames, " +
              std::to_string(Time::time).substr(0, 5) + " s of game time, active scene '" +
              SceneManager::GetActiveScene().name() + "'");
    return 0;
}

int RunWindowed(const Options& o, Window& window)
{
    Application::headless = false;
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(window.nativeHandle());
    Application::pollEvents = [sdlWindow, &window] {
        SdlInput::Pump(sdlWindow);
        window.Refresh();
    };
    ForwardRenderer* renderer = ForwardRenderer::Install();
    renderer->showFps = o.fps;
    // A screenshot of a hidden window is a reproducible run: fixed steps, no sound, no waiting.
    const bool fixedStep = o.headless;
    if (!fixedStep) AudioMixer::Instance().OpenDevice();
    const int frames = o.frames >= 0 ? o.frames : (o.screenshot.empty() ? -1 : 60);
    FramePacer pacer;
    double last = Now();
    for (int i = 0; (frames < 0 || i < frames) && !Application::quitRequested(); ++i) {
        if (!fixedStep) {
            int cap =
                FramePacer::CapFrameRate(Application::isFocused(), window.vsync(), window.refreshRate());
            FramePacer::Wait(pacer.NextFrame(Now(), cap));
        }
        double now = Now();
        float dt = static_cast<float>(now - last);
        last = now;
        InjectTaps(o, i);
        Application::Step(fixedStep ? FIXED_FRAME : dt);
    }
    Application::QuitNow();
    int code = 0;
    if (!o.screenshot.empty() && !renderer->CaptureScreenshot(o.screenshot)) code = 1;
    if (!fixedStep) AudioMixer::Instance().CloseDevice();
    Application::pollEvents = nullptr;
    ForwardRenderer::Uninstall();
    return code;
}

} // namespace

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
    if (!Lumora::Sudsfire::CheckComponentsRegistered()) return 1;
    Random::InitState(options.seeded ? options.seed : static_cast<uint64_t>(std::time(nullptr)));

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
    std::vector<ContentError> contentErrors = CheckContent(Lumora::Sudsfire::SceneContent(), true);
    if (!contentErrors.empty()) {
        std::fprintf(stderr, "sudsfire: %s\n", contentErrors.front().ToString().c_str());
        Assets::UnloadAll();
        Application::Reset();
        return 1;
    }
    double checkMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - checkStart).count();
    Log::Info("Content checked in " + std::to_string(checkMs).substr(0, 6) + " ms");
    // Ctrl+C and a polite kill end the game through its quit path, which saves; SDL keeps its hands off.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    Application::QuitOnTerminationSignals(true);
    Lumora::Sudsfire::RegisterBuildList();
    SceneManager::activeSceneChanged.Add(&ReportScene);
    SceneManager::LoadScene(0);

    // A window with a GL context, unless headless; a screenshot of a headless run draws in a hidden one.
    std::unique_ptr<Window> window;
    bool wantWindow = !options.headless || !options.screenshot.empty();
    if (wantWindow && !options.headless && !DisplayNamed()) {
        std::fprintf(stderr,
                     "sudsfire: no display (DISPLAY and WAYLAND_DISPLAY are not set): running headless\n");
        wantWindow = false;
    }
    if (wantWindow) {
        WindowSettings settings;
        settings.hidden = options.headless;
        window = Window::Open(settings);
        if (!window && !options.headless)
            std::fprintf(stderr, "sudsfire: the display cannot be opened: running headless\n");
    }
    int code = 0;
    if (window) {
        code = RunWindowed(options, *window);
    } else {
        code = RunHeadless(options);
        if (!options.screenshot.empty()) {
            Log::Error("No screenshot: there is no display or GL 3.3 context to draw with");
            code = 1;
        }
    }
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
