#pragma once

#include "game/bot/BotVision.h"

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace Lumora::Sudsfire {

/// Plays the game as a person with one finger does, to prove that levels can be cleared. Before every
/// frame it looks at the screen (BotVision for the level, the pages' own buttons for the menus) and taps
/// through the input layer, at a human pace: a reaction delay after something appears, a limited tap rate
/// and a little seeded jitter in time and place. It goes through the real pages: the consent panel, a tap
/// on the menu, continue on the complete page, the interstitial's close button, replay on the game-over
/// page; a try in which nothing can be tapped for a long while is given up through the pause menu's
/// restart. Each level gets up to `maxTries` tries.
///
/// It plays as one of two players. The skilled one taps the point of a target that its shot can reach
/// (BotVision::AimFor) within a pixel or two. The casual one taps as a person does, on what they see: the
/// middle of an enemy's visible body or of a lit spot, spout or button, missed by a fingertip's normal error;
/// it reacts later and now and then hesitates before a tap.
///
/// It draws from its own random source, never from the game's, so a recording of its taps replays exactly.
class Bot
{
public:
    enum class Player
    {
        Skilled,
        Casual
    };

    struct Settings
    {
        int firstLevel = 1; // level numbers as the game page shows them (level index + 1)
        int lastLevel = 1;
        uint64_t seed = 0;
        float reactionSeconds = 0.25f;  // from something appearing to the tap on it
        float minTapInterval = 0.25f;   // at most four taps a second
        float retapSeconds = 0.6f;      // waits this long to see whether a shot worked before tapping again
        float stallSeconds = 15.0f;     // on the game page with nothing to tap: the try is lost
        float tryLimitSeconds = 120.0f; // game seconds one try may take
        int maxTries = 3;
        Player player = Player::Skilled;
        // The casual player's hand (Settings::For sets its slower reaction); the skilled one ignores these.
        float aimErrorMillimetres = 4.0f; // standard deviation of a tap's miss on each axis, on the screen
        float hesitateChance = 0.2f;      // 0 to 1: after a tap, the chance of a pause before the next one
        float hesitateMinSeconds = 0.4f;  // such a pause, drawn evenly between these
        float hesitateMaxSeconds = 1.5f;
        /// Where a tap goes; empty: straight into the input layer. A window can route it through its own
        /// touch events instead (Engine::TouchRelay), which then arrive a frame or two later.
        std::function<void(Engine::Vector2)> tap;

        /// The defaults of a player: Skilled is a plain Settings; Casual reacts in 0.45 s instead of 0.25 s.
        static Settings For(Player player);
    };

    /// "skilled", "casual".
    static const char* PlayerName(Player player);

    /// How one level went.
    struct LevelResult
    {
        int level = 0;
        bool cleared = false;
        int tries = 0;
        int taps = 0;        // over every try
        int stages = 0;      // of the level
        int failedStage = 0; // 1-based stage of the last lost try, 0 when none was lost
        std::string failure; // why the last lost try was lost
        double gameSeconds = 0;
        double wallSeconds = 0;
    };

    /// `print` gets one line per level and the bot's notes.
    Bot(const Settings& settings, std::function<void(const std::string&)> print);

    /// Looks and taps; call before every frame.
    void BeforeFrame();

    bool Finished() const { return finished; }
    /// 0 when every level was cleared, 1 when one could not be.
    int ExitCode() const { return exitCode; }
    const std::vector<LevelResult>& Results() const { return results; }
    /// Every tap made, on pages and in levels.
    int TapCount() const { return tapCount; }

    /// "level 3: cleared, 7 taps, 2 stages, 1 try, 21.4 s game, 0.12 s wall"
    static std::string FormatLine(const LevelResult& result);

private:
    enum class Screen
    {
        Loading,
        Consent,
        Menu,
        Playing,
        Complete,
        GameOver,
        Paused,
        Interstitial
    };

    Screen LookAtScreen() const;
    void Play(double now);
    void StartTry(double now);
    void LoseTry(const std::string& why, bool restartThroughPause);
    void EndLevel(bool cleared);
    /// Taps the centre of a UI element once it has been in view for a reaction time.
    void TapWidget(const void* widget, Engine::Vector2 centre, double now);
    void Tap(Engine::Vector2 screenPoint);
    /// A tap exactly at `screenPoint`, kept on the screen.
    void TapAt(Engine::Vector2 screenPoint);
    float Jitter(float low, float high);
    bool Casual() const { return settings.player == Player::Casual; }
    /// When the bot has reacted to something that came into view now.
    double ReadyAfterSight(double now);
    /// The casual player's tap on `target`, seen through `camera`.
    void TapAsPerson(const Engine::Camera& camera, const BotVision::Target& target);

    Settings settings;
    std::function<void(const std::string&)> print;
    std::mt19937_64 random;

    std::vector<LevelResult> results;
    LevelResult current;
    int levelNumber = 0;
    bool finished = false;
    int exitCode = 0;

    Screen lastScreen = Screen::Loading;
    bool tryRunning = false;
    bool levelReported = false;
    double tryStartGame = 0;
    double levelStartWall = 0;
    double levelGameSeconds = 0;
    double lastTargetSeen = 0;
    double nextTapAllowed = 0;
    int framesSinceLook = 0;
    bool pauseRequested = false;

    const void* widgetInView = nullptr;
    double widgetReadyAt = 0;

    Engine::Vector3 lastCameraPosition;
    bool cameraStill = false;
    std::vector<BotVision::Target> seen;
    std::map<int, double> readyAt;      // target id -> when the bot has reacted to it
    std::map<int, double> lastTappedAt; // target id -> last tap on it
    int tapCount = 0;
};

} // namespace Lumora::Sudsfire
