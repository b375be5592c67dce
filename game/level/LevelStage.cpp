/*
 * Runs the fight at one stage. When the stage is reached, it starts combat for every listed enemy
 * that still exists, counts those already dead and subscribes to the deaths of the rest. Once the
 * count equals the size of the list, the stage reports itself complete to LevelController.
 * OnStageReached has to come first, since it resets the count that OnEnemyDied raises.
 * GetCameraPath stands apart from the fight and only reads positions for the travel.
 */
#include "game/level/LevelStage.h"

#include "engine/content/Registry.h"
#include "engine/scene/GameObject.h"
#include "game/level/BaseEnemy.h"
#include "game/level/LevelController.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_COMPONENT(LevelStage);

void LevelStage::Fields(FieldVisitor& v)
{
    v("playerStartPosition", playerStartPosition);
    v("nextStagePosition", nextStagePosition);
    v("extraPathPoints", extraPathPoints);
    v("enemies", enemies);
}

void LevelStage::Awake()
{
    // The anchor's first child marks the next stage in the authoring view only.
    if (nextStagePosition && nextStagePosition->childCount() > 0)
        nextStagePosition->GetChild(0)->gameObject()->SetActive(false);
}

void LevelStage::OnStageReached()
{
    if (!enemies.empty()) {
        enemiesDiedAmount = 0;
        // Drops handlers left by an earlier call, so that one death is not counted twice.
        Unsubscribe();
        for (const Ref<BaseEnemy>& ref : enemies) {
            BaseEnemy* enemy = ref.Get();
            // A destroyed enemy can no longer die: it counts as dead.
            if (!enemy) {
                ++enemiesDiedAmount;
                continue;
            }
            enemy->OnCombatStart();
            // Tested after OnCombatStart, so an enemy that is dead by then is counted here and not
            // waited for.
            if (enemy->IsDead()) {
                ++enemiesDiedAmount;
            } else {
                // The handler holds a Ref and tests it, so a death that comes after the stage is
                // destroyed does nothing.
                Ref<LevelStage> self(this);
                Event<>::Token token = enemy->OnEnemyDied.Add([self] {
                    if (self) self->OnEnemyDied();
                });
                subscriptions.push_back({Ref<BaseEnemy>(enemy), token});
            }
        }
    }
    if (enemiesDiedAmount >= static_cast<int>(enemies.size())) LevelController::OnStageCompleted();
}

void LevelStage::OnEnemyDied()
{
    ++enemiesDiedAmount;
    // With three enemies, one of them dead at the start, the count begins at 1 and the second
    // death here makes it 3 and reports.
    if (enemiesDiedAmount != static_cast<int>(enemies.size())) return;
    Unsubscribe();
    LevelController::OnStageCompleted();
}

void LevelStage::OnAllEnemiesDied()
{
    LevelController::OnStageCompleted();
}

std::vector<Vector3> LevelStage::GetCameraPath() const
{
    std::vector<Vector3> path;
    if (!playerStartPosition) return path;
    Vector3 start = playerStartPosition->position();
    path.push_back(start);
    for (const Ref<Transform>& point : extraPathPoints) {
        if (!point) continue;
        Vector3 p = point->position();
        // Only y is relative: a start at y 2 and a point at (5, 1, 8) give (5, 3, 8).
        path.push_back({p.x, p.y + start.y, p.z});
    }
    return path;
}

void LevelStage::Unsubscribe()
{
    for (const Subscription& s : subscriptions)
        if (s.enemy) s.enemy->OnEnemyDied.Remove(s.token);
    subscriptions.clear();
}

} // namespace Lumora::Sudsfire
