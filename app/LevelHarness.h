#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Scene;
} // namespace Engine

namespace Lumora::Sudsfire {

class LevelStage;

/// The game started for a content tool: a scratch data folder (the player's own save and consent stay
/// untouched), consent given, the save on a level, the build list's first scene loaded and run until the
/// game scene's level controller and player are up. Quits the game and removes the folder when it goes.
class LevelHarness
{
public:
    static constexpr float FRAME = 1.0f / 60.0f;
    static constexpr int START_FRAMES = 1200; // the loading screen and the game scene take a few seconds

    /// `tool` names the data folder ("sudsfire-check-PID"); `level` is from 1.
    LevelHarness(const std::string& tool, int level);
    ~LevelHarness();
    LevelHarness(const LevelHarness&) = delete;
    LevelHarness& operator=(const LevelHarness&) = delete;

    /// Runs frames until the game scene is up; false when it is not within START_FRAMES.
    bool Start();

    /// Builds a level (from 1) afresh and puts the player at a stage (from 0) in play, out of harm's way
    /// (not active: runners and shots do not end the run), the stages before it with their enemies out of
    /// the way, the pages hidden; then `settleFrames` frames. The stage, or none when it is not there.
    static LevelStage* ArriveAt(int level, int stageIndex, int settleFrames);
    /// Hits change nothing: every hit point refuses them and every button counts as pressed.
    static void RefuseHits(Engine::GameObject& levelRoot);
    static void HideCanvases(Engine::Scene& scene);
    /// Both scenes' pages hidden.
    static void HidePages();
    /// Level numbers and ranges ("3", "2-5", numbers from 1, at most `count`) into `levels`, in order; none
    /// given: every level. False with the reason in `error`.
    static bool ParseLevelList(const std::vector<std::string>& args, int count, std::vector<int>& levels,
                               std::string& error);

private:
    std::filesystem::path data;
};

} // namespace Lumora::Sudsfire
