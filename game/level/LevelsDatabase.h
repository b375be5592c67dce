#pragma once

#include "engine/content/FieldVisitor.h"

#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Lumora::Sudsfire {

/// One authored level: its stage templates in play order (prefabs whose root carries a LevelStage).
struct LevelData
{
    std::vector<Engine::GameObject*> stages;

    const std::vector<Engine::GameObject*>& Stages() const { return stages; }
    void Fields(Engine::FieldVisitor& v) { v("stages", stages); }
};

/// Every authored level, in play order (content/databases/levels.json).
struct LevelsDatabase
{
    static constexpr const char* ASSET_NAME = "databases/levels";

    std::vector<LevelData> levels;
    /// Stage templates offered to level tools; the running game never reads them.
    std::vector<Engine::GameObject*> stagesForGeneration;

    const std::vector<LevelData>& Levels() const { return levels; }
    const std::vector<Engine::GameObject*>& StagesForGeneration() const { return stagesForGeneration; }

    /// The level for a level number: the numbers cycle through the authored levels, so the index may grow
    /// past their count. Negative numbers count back from the end. None when there are no levels.
    const LevelData* GetLevel(int levelNumber) const;

    void Fields(Engine::FieldVisitor& v)
    {
        v("levels", levels);
        v("stagesForGeneration", stagesForGeneration);
    }
    /// Refuses what cannot be played: no levels, a level without stages, an empty stage entry.
    void Validate(Engine::ReadContext& ctx) const;
};

} // namespace Lumora::Sudsfire
