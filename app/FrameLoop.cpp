#include "app/FrameLoop.h"

#include "core/ads/AdsManager.h"
#include "core/save/SaveController.h"
#include "core/save/SimpleSaveObjects.h"
#include "engine/audio/AudioMixer.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/content/Assets.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/TouchRelay.h"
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
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

using namespace Engine;

namespace Lumora::Sudsfire {

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// Feeds the scripted taps due at this frame (0-based).
void InjectTaps(const Options& o, int frame)
{
    for (const Options::Tap& t : o.taps)
        if (t.frame == frame) Input::InjectTap({t.x, t.y});
}

/// Why `path` cannot be written, or nothing when it can: opened for writing without truncating, and taken
/// away again if it was not there before.
std::string CannotWrite(const std::string& path)
{
    std::error_code ec;
    const bool existed = std::filesystem::exists(path, ec);
    if (existed && !std::filesystem::is_regular_file(path, ec)) return "not a regular file";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    if (!existed) std::filesystem::remove(path, ec);
    return {};
}

/// Frames the run may take: a replay as long as the recorded run, the bot until it is done; otherwise what
/// --frames says, HEADLESS_FRAMES headless, 60 for a screenshot, no limit in a window.
int FrameBudget(const Options& o, const Play& play, bool windowed)
{
    if (play.replaying) return play.recording->frames;
    if (o.frames >= 0) return o.frames;
    if (play.bot) return windowed ? -1 : std::numeric_limits<int>::max();
    if (!windowed) return Options::HEADLESS_FRAMES;
    return o.screenshot.empty() ? -1 : 60;
}

/// 0 when the replay ended as the recorded run did; otherwise 1, naming the first part that differs.
int CompareHash(const StateHashParts& recorded, const StateHashParts& replayed)
{
    if (recorded == replayed) {
        std::printf("Replay: the state hash is the recorded one\n");
        return 0;
    }
    int part = 0;
    for (int p = 1; p < StateHashParts::COUNT && part == 0; ++p)
        if (recorded[p] != replayed[p]) part = p;
    std::fprintf(stderr,
                 "sudsfire: --replay: the run ends in another state than the recorded one, first in %s (%s: "
                 "recorded %s, replayed %s)\n",
                 StateHashParts::Description(part), StateHashParts::Name(part),
                 StateHashText(recorded[part]).c_str(), StateHashText(replayed[part]).c_str());
    return 1;
}

} // namespace

Play::Play() = default;
Play::~Play() = default;
Play::Play(Play&&) noexcept = default;
Play& Play::operator=(Play&&) noexcept = default;

std::optional<int> PreparePlay(const Options& o, uint64_t seed, Play& play)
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
    // Found out now rather than when the run is over and its input would be lost.
    if (!o.record.empty())
        if (std::string error = CannotWrite(o.record); !error.empty()) {
            std::fprintf(stderr, "sudsfire: --record: cannot write %s: %s\n", o.record.c_str(),
                         error.c_str());
            return 2;
        }
    int startLevel = 0;
    std::string digest = DataFolderDigest();
    auto levels = Assets::Load<LevelsDatabase>("databases/levels");
    const int levelCount = levels ? static_cast<int>(levels.value()->Levels().size()) : 0;
    if (!o.replay.empty()) {
        std::string error;
        Recording::Limits limits;
        // Pointer positions keep the default bound, the largest screen: the bot's jittered taps at an
        // enemy on the screen's edge can land a few pixels past it.
        limits.levelCount = levelCount;
        std::optional<Recording> read = Recording::Read(o.replay, error, limits);
        if (!read) {
            std::fprintf(stderr, "sudsfire: --replay: %s\n", error.c_str());
            return 2;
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
        const int count = levelCount;
        Bot::Settings settings = Bot::Settings::For(
            o.player == Options::Player::Casual ? Bot::Player::Casual : Bot::Player::Skilled);
        settings.seed = seed;
        if (o.tries > 0) settings.maxTries = o.tries;
        if (o.botTouch) settings.tap = [](Vector2 p) { TouchRelay::Tap(p); };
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
        std::printf("bot: levels %d-%d, seed %llu, %s player\n", settings.firstLevel, settings.lastLevel,
                    static_cast<unsigned long long>(seed), Bot::PlayerName(settings.player));
    }
    if (!o.record.empty()) {
        play.recording = std::make_unique<Recording>();
        play.recording->seed = seed;
        play.recording->startLevel = startLevel;
        play.recording->dataDigest = digest;
    }
    if (startLevel > 0) {
        // The save is read once per process; the game session finds it loaded and starts on this level.
        SaveController::Initialise(false, false, -1.0f);
        SaveController::GetSaveObject<SimpleIntSave>(GameController::LEVEL_INDEX_HASH)
            ->SetValue(startLevel - 1);
    }
    // The interstitial's pacing follows the run's own clock, so a seeded run does not depend on the machine.
    AdsManager::SetClock([] { return Time::unscaledTime; });
    // The run's random draws start here in the recorded run and in its replay alike.
    Random::InitState(play.replaying ? play.recording->seed : seed);
    return std::nullopt;
}

FrameLoop::FrameLoop(const Options& options, Play& play, Window* window, FrameLoopSettings settings)
    : options_(options), play_(play), window_(window), settings_(settings)
{
    frames_ = FrameBudget(options, play, window != nullptr);
    if (window) {
        Application::headless = false;
        SDL_Window* sdlWindow = static_cast<SDL_Window*>(window->nativeHandle());
        Application::pollEvents = [sdlWindow, window] {
            SdlInput::Pump(sdlWindow);
            window->Refresh();
        };
        renderer_ = ForwardRenderer::Install();
        renderer_->showFps = options.fps;
        // A screenshot of a hidden window is a reproducible run: fixed steps, no sound, no waiting.
        fixedStep_ = options.headless || settings.fixedStep;
        if (!fixedStep_) AudioMixer::Instance().OpenDevice();
    } else {
        Log::Info("Headless run: " + std::to_string(frames_) + " frames of 1/60 s");
        Application::headless = true;
        fixedStep_ = true;
    }
    if (play.recording && !play.replaying) play.recording->StartRecording();
    last_ = Now();
}

FrameLoop::~FrameLoop()
{
    Finish();
}

bool FrameLoop::Tick()
{
    if (over_) return false;
    if ((frames_ >= 0 && frame_ >= frames_) || Application::quitRequested()) {
        over_ = true;
        return false;
    }
    if (window_ && !fixedStep_ && settings_.pace) {
        int cap =
            FramePacer::CapFrameRate(Application::isFocused(), window_->vsync(), window_->refreshRate());
        FramePacer::Wait(pacer_.NextFrame(Now(), cap));
    }
    const double now = Now();
    const float measured = static_cast<float>(now - last_);
    last_ = now;
    if (play_.replaying) {
        play_.recording->FeedFrame(Time::frameCount);
    } else {
        InjectTaps(options_, frame_);
        if (play_.bot) {
            play_.bot->BeforeFrame();
            if (play_.bot->Finished()) {
                over_ = true;
                return false;
            }
        }
    }
    Application::Step(fixedStep_ ? FIXED_FRAME : measured);
    ++frame_;
    // Set, every frame's body poses go to stdout: two runs' traces diff to the first frame and body apart.
    static const bool traceBodies = std::getenv("SUDSFIRE_TRACE_BODIES") != nullptr;
    if (traceBodies && (play_.bot || play_.recording))
        std::fputs(BodyTrace(Time::frameCount).c_str(), stdout);
    return true;
}

int FrameLoop::Finish()
{
    if (finished_) return code_;
    finished_ = over_ = true;
    if (play_.recording && !play_.replaying) {
        Recording::StopRecording();
        play_.recording->frames = Time::frameCount;
    }
    Application::QuitNow();
    if (!window_)
        Log::Info("Headless run done: " + std::to_string(Time::frameCount) + " frames, " +
                  std::to_string(Time::time).substr(0, 5) + " s of game time, active scene '" +
                  SceneManager::GetActiveScene().name() + "'");
    int code = 0;
    if (play_.bot && !play_.bot->Finished()) {
        const bool ranOut = frames_ >= 0 && frame_ >= frames_;
        std::fprintf(stderr, "sudsfire: %s before the bot was done\n",
                     ranOut ? "the bot ran out of frames" : "the game quit");
        code = 1;
    } else if (play_.bot && play_.bot->ExitCode() != 0) {
        const Bot::LevelResult& last = play_.bot->Results().back();
        std::fprintf(stderr, "sudsfire: level %d could not be cleared in %d %s: stage %d (%s)\n", last.level,
                     last.tries, last.tries == 1 ? "try" : "tries", last.failedStage, last.failure.c_str());
        code = play_.bot->ExitCode();
    }
    if (play_.bot && options_.botTouch)
        std::printf("bot: %d taps sent as touches, %d presses seen\n", play_.bot->TapCount(), Input::pressCount());
    if (play_.bot || play_.recording) {
        const StateHashParts hash = StateHashOfParts();
        std::printf("State hash: %s\n", StateHashText(hash.state).c_str());
        std::fflush(stdout);
        if (play_.recording && !play_.replaying) play_.recording->hash = hash;
        if (play_.replaying && play_.recording->hash && code == 0)
            code = CompareHash(*play_.recording->hash, hash);
    }
    if (play_.recording && !play_.replaying) {
        std::string error;
        if (!play_.recording->Write(options_.record, error)) {
            std::fprintf(stderr, "sudsfire: --record: %s\n", error.c_str());
            code = 1;
        }
    }
    if (window_) {
        if (!options_.screenshot.empty() && !renderer_->CaptureScreenshot(options_.screenshot)) code = 1;
        if (!fixedStep_) AudioMixer::Instance().CloseDevice();
        Application::pollEvents = nullptr;
        ForwardRenderer::Uninstall();
        renderer_ = nullptr;
    }
    code_ = code;
    return code_;
}

} // namespace Lumora::Sudsfire
