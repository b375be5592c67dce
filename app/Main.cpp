// The game: a window when a display is there (the mouse acts as the finger), otherwise a headless run.
#include "app/BuildList.h"
#include "engine/audio/AudioMixer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/content/Assets.h"
#include "engine/input/SdlInput.h"
#include "engine/scene/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <string>

using namespace Engine;

namespace {

struct Options
{
    bool headless = false;
    int frames = -1; // -1: until quit
    uint64_t seed = 0;
    bool seeded = false;
};

void PrintUsage()
{
    std::printf("usage: sudsfire [--headless] [--frames N] [--seed S]\n"
                "  --headless   run without a window, sound device or GL context\n"
                "  --frames N   stop after N frames (headless runs default to 600)\n"
                "  --seed S     seed of the random source, for a reproducible run\n");
}

bool ParseNumber(const char* text, long long& out)
{
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    return end && *end == 0 && end != text;
}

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
            ++i;
        } else if (a == "--help" || a == "-h") {
            PrintUsage();
            std::exit(0);
        } else {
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

int RunHeadless(const Options& o)
{
    const int frames = o.frames >= 0 ? o.frames : 600;
    Log::Info("Headless run: " + std::to_string(frames) + " frames of 1/60 s");
    Application::headless = true;
    for (int i = 0; i < frames && !Application::quitRequested(); ++i) Application::Step(1.0f / 60.0f);
    Log::Info("Headless run done: " + std::to_string(Time::frameCount) + " frames, " +
              std::to_string(Time::time).substr(0, 5) + " s of game time, active scene '" +
              SceneManager::GetActiveScene().name() + "'");
    return 0;
}

int RunWindowed(const Options& o, SDL_Window* window)
{
    Application::headless = false;
    Application::pollEvents = [window] { SdlInput::Pump(window); };
    // Sound only in a window; without a sound card the mixer plays on silently.
    AudioMixer::Instance().OpenDevice();
    auto last = std::chrono::steady_clock::now();
    for (int i = 0; (o.frames < 0 || i < o.frames) && !Application::quitRequested(); ++i) {
        auto now = std::chrono::steady_clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        Application::Step(dt);
        SDL_Delay(1); // no vsync without a GL context yet
    }
    AudioMixer::Instance().CloseDevice();
    Application::pollEvents = nullptr;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!Parse(argc, argv, options)) return 2;
    Random::InitState(options.seeded ? options.seed : static_cast<uint64_t>(std::time(nullptr)));

    auto content = Assets::root();
    if (!std::filesystem::is_directory(content / "databases")) {
        Log::Error("The game's content was not found at " + content.string() +
                   " (set SUDSFIRE_CONTENT_DIR to the content folder)");
        return 1;
    }
    Log::Info("Content folder: " + content.string());
    Sudsfire::RegisterBuildList();
    SceneManager::activeSceneChanged.Add(&ReportScene);
    SceneManager::LoadScene(0);

    SDL_Window* window = nullptr;
    if (!options.headless) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            Log::Warning(std::string("No display could be opened (") + SDL_GetError() + "); running headless");
            options.headless = true;
        } else {
            window = SDL_CreateWindow("Sudsfire", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
            if (!window) {
                Log::Warning(std::string("No window could be created (") + SDL_GetError() + "); running headless");
                options.headless = true;
            }
        }
    }
    int code = options.headless ? RunHeadless(options) : RunWindowed(options, window);
    if (!Application::failure().empty()) {
        std::fprintf(stderr, "sudsfire: %s\n", Application::failure().c_str());
        code = 1;
    }
    Application::Reset();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return code;
}
