// The game: a window when a display is there (the mouse acts as the finger), otherwise a headless run.
#include "app/BuildList.h"
#include "app/CommandLine.h"
#include "app/LinkCheck.h"
#include "core/ads/AdsManager.h"
#include "core/save/SaveController.h"
#include "core/save/SimpleSaveObjects.h"
#include "engine/audio/AudioMixer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/content/Assets.h"
#include "engine/content/ContentCheck.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FramePacer.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/Window.h"
#include "engine/scene/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "game/bot/Bot.h"
#include "game/bot/Recording.h"
#include "game/bot/StateHash.h"
#include "game/level/LevelsDatabase.h"
#include "game/session/GameController.h"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>

using namespace Engine;
using Lumora::Sudsfire::Bot;
using Lumora::Sudsfire::CommandLine;
using Lumora::Sudsfire::Options;
using Lumora::Sudsfire::Recording;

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

/// What a headless run needs besides the options: the bot, a recording being made or played back.
struct HeadlessPlay
{
    std::unique_ptr<Bot> bot;
    std::unique_ptr<Recording> recording; // being written (--record) or played (--replay)
    bool replaying = false;
};

int RunHeadless(const Options& o, HeadlessPlay& play)
{
    // The bot plays until it is done; a replay as long as the recorded run.
    int frames = o.frames >= 0 ? o.frames : Options::HEADLESS_FRAMES;
    if (play.replaying)
        frames = play.recording->frames;
    else if (play.bot && o.frames < 0)
        frames = std::numeric_limits<int>::max();
    Log::Info("Headless run: " + std::to_string(frames) + " frames of 1/60 s");
    Application::headless = true;
    if (play.recording && !play.replaying) play.recording->StartRecording();
    for (int i = 0; i < frames && !Application::quitRequested(); ++i) {
        if (play.replaying) {
            play.recording->FeedFrame(Time::frameCount);
        } else {
            InjectTaps(o, i);
            if (play.bot) {
                play.bot->BeforeFrame();
                if (play.bot->Finished()) break;
            }
        }
        Application::Step(FIXED_FRAME);
    }
    if (play.recording && !play.replaying) {
        Recording::StopRecording();
        play.recording->frames = Time::frameCount;
    }
    Application::QuitNow();
    Log::Info("Headless run done: " + std::to_string(Time::frameCount) + " frames, " +
              std::to_string(Time::time).substr(0, 5) + " s of game time, active scene '" +
              SceneManager::GetActiveScene().name() + "'");
    int code = 0;
    if (play.bot && !play.bot->Finished()) {
        std::fprintf(stderr, "sudsfire: the bot ran out of frames before it was done\n");
        code = 1;
    } else if (play.bot && play.bot->ExitCode() != 0) {
        const Bot::LevelResult& last = play.bot->Results().back();
        std::fprintf(stderr, "sudsfire: level %d could not be cleared in %d tries: stage %d (%s)\n",
                     last.level, last.tries, last.failedStage, last.failure.c_str());
        code = play.bot->ExitCode();
    }
    if (play.bot || play.recording) {
        std::printf("State hash: %s\n",
                    Lumora::Sudsfire::StateHashText(Lumora::Sudsfire::StateHash()).c_str());
        std::fflush(stdout);
    }
    if (play.recording && !play.replaying) {
        std::string error;
        if (!play.recording->Write(o.record, error)) {
            std::fprintf(stderr, "sudsfire: --record: %s\n", error.c_str());
            code = 1;
        }
    }
    return code;
}

/// Reads the recording, or sets up the bot, and puts the save on the level to start from. Before the first
/// scene: the data folder is as the run finds it. Exit code on failure.
std::optional<int> PrepareHeadlessPlay(const Options& o, uint64_t seed, HeadlessPlay& play)
{
    // The bot moves the save to its levels and spends and earns coins: without a data folder of its own it
    // plays in a scratch one, never in the player's.
    const char* dataDir = std::getenv("SUDSFIRE_DATA_DIR");
    if (o.bot && (!dataDir || !*dataDir)) {
        std::error_code ec;
        std::filesystem::path scratch =
            std::filesystem::temp_directory_path(ec) / ("sudsfire-bot-" + std::to_string(::getpid()));
        std::filesystem::remove_all(scratch, ec);
        std::filesystem::create_directories(scratch, ec);
        ::setenv("SUDSFIRE_DATA_DIR", scratch.c_str(), 1);
        Log::Info("Bot data folder: " + scratch.string());
    }
    int startLevel = 0;
    std::string digest = Lumora::Sudsfire::DataFolderDigest();
    if (!o.replay.empty()) {
        std::string error;
        std::optional<Recording> read = Recording::Read(o.replay, error);
        if (!read) {
            std::fprintf(stderr, "sudsfire: --replay: %s\n", error.c_str());
            return 1;
        }
        if (read->dataDigest != digest) {
            std::fprintf(
                stderr,
                "sudsfire: --replay: the data folder %s is not as it was when %s was recorded (start "
                "from a copy of that folder, or an empty one if it was empty)\n",
                DataFolder::Path().c_str(), o.replay.c_str());
            return 1;
        }
        play.recording = std::make_unique<Recording>(std::move(*read));
        play.replaying = true;
        startLevel = play.recording->startLevel;
    }
    if (o.bot) {
        auto levels = Assets::Load<Lumora::Sudsfire::LevelsDatabase>("databases/levels");
        const int count = levels ? static_cast<int>(levels.value()->Levels().size()) : 0;
        Bot::Settings settings;
        settings.seed = seed;
        settings.firstLevel = o.firstLevel > 0 ? o.firstLevel : 1;
        settings.lastLevel = o.firstLevel > 0 ? o.lastLevel : count;
        if (settings.lastLevel > count) {
            std::fprintf(stderr, "sudsfire: --levels %d-%d: the game has %d levels\n", settings.firstLevel,
                         settings.lastLevel, count);
            return 2;
        }
        play.bot = std::make_unique<Bot>(settings, [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });
        startLevel = settings.firstLevel;
        std::printf("bot: levels %d-%d, seed %llu\n", settings.firstLevel, settings.lastLevel,
                    static_cast<unsigned long long>(seed));
    }
    if (!o.record.empty()) {
        play.recording = std::make_unique<Recording>();
        play.recording->seed = seed;
        play.recording->startLevel = startLevel;
        play.recording->dataDigest = digest;
    }
    if (startLevel > 0) {
        // The save is read once per process; the game session finds it loaded and starts on this level.
        Lumora::SaveController::Initialise(false, false, -1.0f);
        Lumora::SaveController::GetSaveObject<Lumora::SimpleIntSave>(
            Lumora::Sudsfire::GameController::LEVEL_INDEX_HASH)
            ->SetValue(startLevel - 1);
    }
    // The interstitial's pacing follows the run's own clock, so a seeded run does not depend on the machine.
    Lumora::AdsManager::SetClock([] { return Time::unscaledTime; });
    // The run's random draws start here in the recorded run and in its replay alike.
    Random::InitState(play.replaying ? play.recording->seed : seed);
    return std::nullopt;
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
    std::vector<ContentError> contentErrors = CheckContent(Lumora::Sudsfire::SceneContent(), true);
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
    Lumora::Sudsfire::RegisterBuildList();
    SceneManager::activeSceneChanged.Add(&ReportScene);
    HeadlessPlay play;
    if (options.headless && options.screenshot.empty())
        if (std::optional<int> failed = PrepareHeadlessPlay(options, seed, play)) {
            Assets::UnloadAll();
            Application::Reset();
            return *failed;
        }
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
        code = RunHeadless(options, play);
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
