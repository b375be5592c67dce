/*
 * Sets up the scene for hit and foam tests: the shooting world with a live LevelController, and an
 * enemy that only counts. SetUp assigns the templates while the holder is inactive and activates
 * it last, because the controller needs them when it wakes and sets up its pools. Tests then read
 * the outcome from the enemy's counter and from ActiveFoams.
 */
#pragma once

#include "engine/content/Assets.h"
#include "game/hits/FoamBehaviour.h"
#include "game/level/BaseEnemy.h"
#include "game/level/LevelController.h"
#include "tests/game/shooting/ShootingFixture.h"

namespace Lumora::Sudsfire::Testing {

/// Counts the hits its hit points report.
class CountingEnemy : public BaseEnemy
{
public:
    int hits = 0;
    // Sets the flag without raising OnEnemyDied, so listeners hear nothing of this death.
    void Die() override { isDead = true; }
    void OnCombatStart() override {}
    void OnHitPointTriggered(Engine::Vector3, Engine::Vector3, const BulletData&) override { ++hits; }
};

/// The shooting scene plus a level controller whose foam pool holds the game's own foam blob.
class HitsFixture : public ShootingFixture
{
protected:
    void SetUp() override
    {
        ShootingFixture::SetUp();
        Engine::GameObject* holder = Engine::GameObject::Create("Level Controller");
        holder->SetActive(false);
        level = holder->AddComponent<LevelController>();
        level->foamTemplate = Engine::Assets::GetPrefab("prefabs/effects/foam_blob");
        ASSERT_NE(level->foamTemplate, nullptr);
        level->foamSplashTemplate = Template("Plain Effect");
        level->targetTemplate = Engine::Assets::GetPrefab("prefabs/markers/target");
        level->warningTemplate = Engine::Assets::GetPrefab("prefabs/markers/warning");
        level->tutorialHandTemplate = Engine::Assets::GetPrefab("prefabs/markers/tutorial_hand");
        holder->SetActive(true);
        ASSERT_NE(LevelController::foamPool, nullptr);
    }

    /// Foam blobs out of the level's pool now.
    static std::vector<FoamBehaviour*> ActiveFoams()
    {
        std::vector<FoamBehaviour*> result;
        // Released blobs stay in the pool as inactive objects, so the pool's size says nothing
        // about how many are showing. Empty entries are passed over.
        for (const auto& o : LevelController::foamPool->PooledObjects())
            if (o && o->activeSelf()) result.push_back(o->GetComponent<FoamBehaviour>());
        return result;
    }

    CountingEnemy* MakeEnemy() { return Engine::GameObject::Create("Owner")->AddComponent<CountingEnemy>(); }

    LevelController* level = nullptr;
};

} // namespace Lumora::Sudsfire::Testing
