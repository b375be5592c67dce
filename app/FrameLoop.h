#pragma once

#include "app/CommandLine.h"
#include "engine/platform/FramePacer.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Engine {
class ForwardRenderer;
class Window;
} // namespace Engine

namespace Lumora::Sudsfire {

class Bot;
struct Recording;

/// What a run plays besides the options: the bot, a recording being made or played back.
struct Play
{
    std::unique_ptr<Bot> bot;
    std::unique_ptr<Recording> recording; // being written (--record) or played (--replay)
    bool replaying = false;

    Play();
    ~Play();
    Play(Play&&) noexcept;
    Play& operator=(Play&&) noexcept;
};

/// Reads the recording or sets up the bot, and puts the save on the level to start from; the bot without a
/// data folder of its own gets a scratch one. Call before the first scene loads, while the data folder is as
/// the run finds it. Also points the ads clock at the run's own clock and seeds the random source, so that a
/// seeded run does not depend on the machine. The exit code when the run cannot start.
std::optional<int> PreparePlay(const Options& options, uint64_t seed, Play& play);

/// How the loop is driven.
struct FrameLoopSettings
{
    /// The loop sleeps before a frame to hold the frame rate (the desktop). Off where the caller's main loop
    /// is paced already (the browser calls once per animation frame).
    bool pace = true;
    /// Frames of 1/60 s in a visible window too, for a run that must replay exactly. Headless runs and
    /// hidden-window screenshots always step 1/60 s.
    bool fixedStep = false;
};

/// The game's frame loop, one frame per call on every platform: the desktop loops `while (loop.Tick()) {}`,
/// the browser calls Tick from its main-loop callback. A frame: pacing (windowed, unless fixed-step), the
/// frame time (measured, or 1/60 s), the input of this frame (the recording's events, or the scripted taps
/// and the bot's look and tap), then Engine::Application::Step.
///
/// The caller must:
///  1. start the game first (content checked, build list registered, PreparePlay when the bot or a
///     recording plays, SceneManager::LoadScene(0)) and open the window, or pass none for a headless run;
///  2. construct the loop (it installs the renderer and opens the sound device for a window) and call Tick
///     until it returns false: the frames ran out, the bot is done, or the game asked to quit;
///  3. call Finish once (the destructor does if nobody did) and use its exit code.
/// Keep the loop, the options, the play and the window alive from construction to Finish.
class FrameLoop
{
public:
    static constexpr float FIXED_FRAME = 1.0f / 60.0f; // seconds a frame of a reproducible run

    /// Sets the run up; `window` null for a headless run.
    FrameLoop(const Options& options, Play& play, Engine::Window* window, FrameLoopSettings settings = {});
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    /// Runs one frame; false (without running one) once the run is over.
    bool Tick();
    /// Ends the run: the game's quit path, the bot's lines and the state hash, the recording written, the
    /// screenshot, the renderer and the sound device released. The exit code: 0, or 1 when the bot failed or
    /// ran out of frames, or a file could not be written. Calling it again returns the same code.
    int Finish();

    /// Frames run so far.
    int frame() const { return frame_; }
    /// Frames the run may take, -1 for no limit.
    int frameBudget() const { return frames_; }
    bool fixedStep() const { return fixedStep_; }
    /// Milliseconds of wall time since the process started (near enough: since its static objects were made).
    static double MillisecondsSinceStart();

private:
    const Options& options_;
    Play& play_;
    Engine::Window* window_;
    Engine::ForwardRenderer* renderer_ = nullptr;
    FrameLoopSettings settings_;
    bool fixedStep_ = true;
    bool openAudio_ = false; // the sound device opens after the first frame
    int frames_ = 0;
    int frame_ = 0;
    bool over_ = false;
    bool finished_ = false;
    int code_ = 0;
    Engine::FramePacer pacer_;
    double last_ = 0; // seconds of the steady clock at the start of the last frame
    // Real frame times in a window (after the first second), for the --fps summary at the end.
    double frameSeconds_ = 0, slowestFrame_ = 0;
    int timedFrames_ = 0;
};

} // namespace Lumora::Sudsfire
