/*
 * Maps a level number onto the authored list and checks that the list can be played. GetLevel
 * wraps the number, while Validate reports through the read context, with a path such as
 * levels[2].stages[0] to find the faulty entry.
 */
#include "game/level/LevelsDatabase.h"

#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "game/level/LevelStage.h"

namespace Lumora::Sudsfire {

REGISTER_DATA_ASSET(LevelsDatabase);

const LevelData* LevelsDatabase::GetLevel(int levelNumber) const
{
    if (levels.empty()) return nullptr;
    int count = static_cast<int>(levels.size());
    int index = levelNumber % count;
    // The C++ remainder keeps the sign of the dividend: with 5 levels, 7 gives 2, but -1 gives -1
    // and is lifted to 4.
    if (index < 0) index += count;
    // Points into the vector, so the result holds only while the list is unchanged.
    return &levels[index];
}

void LevelsDatabase::Validate(Engine::ReadContext& ctx) const
{
    if (levels.empty()) ctx.Fail("levels: the list is empty; the game needs at least one level");
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::string at = "levels[" + std::to_string(i) + "].stages";
        if (levels[i].stages.empty()) ctx.Fail(at + ": a level needs at least one stage");
        for (size_t s = 0; s < levels[i].stages.size(); ++s) {
            const Engine::GameObject* stage = levels[i].stages[s];
            const std::string entry = at + "[" + std::to_string(s) + "]";
            if (!stage) ctx.Fail(entry + ": empty stage entry");
            if (!stage->GetComponent<LevelStage>()) ctx.Fail(entry + ": the prefab's root has no LevelStage");
        }
    }
}

} // namespace Lumora::Sudsfire
