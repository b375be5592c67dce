// The game: a window when a display is there (the mouse acts as the finger), otherwise a headless run.
#include "app/BuildList.h"
#include "engine/audio/AudioMixer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/content/Assets.h"
#include "engine/content/ContentCheck.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/physics/Physics.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Parse fills this once and the run functions only read it. When frames stays at -1, each of them
// picks its own limit.
struct Options
{
    bool headless = false;
    int frames = -1; // -1: until quit
    uint64_t seed = 0;
    // Keeps "--seed 0" apart from no seed at all, which falls back to the clock.
    bool seeded = false;
    std::string screenshot; // write the last frame here
    bool fps = false;
    struct Tap
    {
        int frame;
        float x, y; // screen pixels, origin bottom left
    };
    std::vector<Tap> taps; // scripted taps for bots and checks
};

/// Feeds the scripted taps due at this frame (0-based).
void InjectTaps(const Options& o, int frame)
{
    // The whole list is searched each frame, so taps may be given in any order; those for the same
    // frame go in as they were listed.
    for (const Options::Tap& t : o.taps)
        if (t.frame == frame) Input::InjectTap({t.x, t.y});
}

void PrintUsage()
{
    std::printf("usage: sudsfire [--headless] [--frames N] [--seed S] [--screenshot FILE.png] [--fps] [--tap F:X:Y]\n"
                "  --headless        run without a window, sound device or GL context\n"
                "  --frames N        stop after N frames (headless runs default to 600)\n"
                "  --seed S          seed of the random source, for a reproducible run\n"
                "  --screenshot F    render the frames (with --headless: in a hidden window at 1/60 s a frame)\n"
                "                    and write the last one to F as PNG\n"
                "  --fps             show the frame-rate counter\n"
                "  --tap F:X:Y       tap at screen pixel X, Y (origin bottom left) before frame F (repeatable)\n");
}

bool ParseNumber(const char* text, long long& out)
{
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    // The whole text must be used up: "12x" stops at the x, and an empty text leaves end at its
    // start. strtoll accepts a minus sign, so Parse tests for n >= 0 itself.
    return end && *end == 0 && end != text;
}

// Returns false once the reason has been printed, and main then exits with 2.
bool Parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        long long n = 0;
        if (a == "--headless") {
            o.headless = true;
        } else if ((a == "--frames" || a == "--seed") && i + 1 < argc && ParseNumber(argv[i + 1], n) && n >= 0) {
            if (a == "--frames")
                o.frames = static_cast<int>(n);
            else {
                o.seed = static_cast<uint64_t>(n);
                o.seeded = true;
            }
            // The value was read by looking ahead at i + 1, so it is stepped over here.
            ++i;
        } else if (a == "--screenshot" && i + 1 < argc) {
            o.screenshot = argv[++i];
        } else if (a == "--fps") {
            o.fps = true;
        } else if (a == "--tap" && i + 1 < argc) {
            Options::Tap t{};
            // sscanf returns how many fields it filled: "10:5" gives 2 and is refused. The
            // increment has already happened, so argv[i] in the message is the value and not
            // "--tap".
            if (std::sscanf(argv[++i], "%d:%f:%f", &t.frame, &t.x, &t.y) != 3 || t.frame < 0) {
                std::fprintf(stderr, "sudsfire: --tap wants FRAME:X:Y, got '%s'\n", argv[i]);
                return false;
            }
            o.taps.push_back(t);
        } else if (a == "--help" || a == "-h") {
            PrintUsage();
            std::exit(0);
        } else {
            // A known option also lands here when its value is missing or refused, because those
            // tests are part of the conditions above: "--frames abc" is reported as '--frames'.
            std::fprintf(stderr, "sudsfire: unknown or incomplete option '%s'\n", a.c_str());
            PrintUsage();
            return false;
        }
    }
    return true;
}

void ReportScene(Scene&, Scene& now)
{
    Log::Info("Scene '" + now.name() + "' is active (build index " + std::to_string(now.buildIndex()) + ", " +
              std::to_string(now.GetRootGameObjects().size()) + " root objects)");
}

// Ctrl-C in a headless run (a window gets it from SDL as a quit event) ends the run through the quit path.
volatile std::sig_atomic_t interrupted = 0;
// Only sets a flag, as very little else is allowed inside a signal handler; the loop in
// RunHeadless turns it into a quit request.
void OnInterrupt(int) { interrupted = 1; }

int RunHeadless(const Options& o)
{
    std::signal(SIGINT, &OnInterrupt);
    // 600 steps of 1/60 s are 10 seconds. A given 0 is kept and runs no frames.
    const int frames = o.frames >= 0 ? o.frames : 600;
    Log::Info("Headless run: " + std::to_string(frames) + " frames of 1/60 s");
    Application::headless = true;
    for (int i = 0; i < frames && !Application::quitRequested(); ++i) {
        // The loop condition is not tested again until this frame has been stepped, so the frame
        // still runs to its end.
        if (interrupted) Application::Quit();
        InjectTaps(o, i);
        Application::Step(1.0f / 60.0f);
    }
    // From here on Ctrl-C has its default effect again and ends the process at once.
    std::signal(SIGINT, SIG_DFL);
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
    // A screenshot of a hidden window is a reproducible run: fixed steps, no sound.
    bool fixedStep = o.headless;
    if (!fixedStep) AudioMixer::Instance().OpenDevice();
    // -1 means no limit. A screenshot without --frames stops after 60 frames, so the picture is
    // written without anyone closing the window.
    int frames = o.frames >= 0 ? o.frames : (o.screenshot.empty() ? -1 : 60);
    auto last = std::chrono::steady_clock::now();
    for (int i = 0; (frames < 0 || i < frames) && !Application::quitRequested(); ++i) {
        auto now = std::chrono::steady_clock::now();
        // Real time since the previous pass; the first value is close to 0 because last is set
        // just before the loop.
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        InjectTaps(o, i);
        Application::Step(fixedStep ? 1.0f / 60.0f : dt);
    }
    int code = 0;
    // Capturing needs the renderer, so it comes before Uninstall. A failed capture changes the
    // exit code but does not skip the clean-up below.
    if (!o.screenshot.empty() && !renderer->CaptureScreenshot(o.screenshot)) code = 1;
    if (!fixedStep) AudioMixer::Instance().CloseDevice();
    // The hook holds a reference to the window, which main destroys later, so it is removed here.
    Application::pollEvents = nullptr;
    ForwardRenderer::Uninstall();
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, options)) return 2;
    // Seeding comes before any content is loaded, so random numbers drawn from then on follow the
    // given seed.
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
    std::vector<ContentError> contentErrors = CheckContent(Sudsfire::SceneContent(), true);
    if (!contentErrors.empty()) {
        std::fprintf(stderr, "sudsfire: %s\n", contentErrors.front().ToString().c_str());
        // No window has been opened yet, so content and application state are all there is to
        // release.
        Assets::UnloadAll();
        Application::Reset();
        return 1;
    }
    double checkMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - checkStart).count();
    Log::Info("Content checked in " + std::to_string(checkMs).substr(0, 6) + " ms");
    // Has to come before LoadScene(0), which picks a scene by its place in this list: 0 is
    // "Loading".
    Sudsfire::RegisterBuildList();
    // Added before the first load, so the listener is in place for the first scene too.
    SceneManager::activeSceneChanged.Add(&ReportScene);
    SceneManager::LoadScene(0);

    // A window with a GL context, unless headless; a screenshot of a headless run draws in a hidden one.
    std::unique_ptr<Window> window;
    if (!options.headless || !options.screenshot.empty()) {
        WindowSettings settings;
        settings.hidden = options.headless;
        window = Window::Open(settings);
    }
    int code = 0;
    // Without a window the game falls back to a headless run, even if --headless was not given. A
    // screenshot that was asked for then becomes an error, though the frames have been run.
    if (window) {
        code = RunWindowed(options, *window);
    } else {
        code = RunHeadless(options);
        if (!options.screenshot.empty()) {
            Log::Error("No screenshot: there is no display or GL 3.3 context to draw with");
            code = 1;
        }
    }
    // A failure, such as a scene prefab that did not spawn, makes the exit code 1 even when the
    // run itself returned 0.
    if (!Application::failure().empty()) {
        std::fprintf(stderr, "sudsfire: %s\n", Application::failure().c_str());
        code = 1;
    }
    // Quit handlers (save points) run while the scene is still there, however the run ended.
    Application::DeliverQuit();
    Application::Reset();
    // The window outlives the scene, so its context is still there during Reset, and it goes
    // before SDL_Quit shuts down the video system it depends on.
    window.reset();
    SDL_Quit();
    return code;
}
