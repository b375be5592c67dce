/*
 * Builds a small game in code so that the flow of levels can be tested without stage assets. A
 * test describes its stages as StageLayout values, turns them into templates with AddLevel and
 * then calls BuildGame, which wires the controllers to the database and starts the session. From
 * then on Stage and EnemyOf look into the running level, and TravelTo steps frames until the
 * player arrives. Restart begins again from an empty world, so levels have to be added and the
 * game built anew after it.
 */
#pragma once

#include "core/pool/PoolManager.h"
#include "core/save/SaveController.h"
#include "core/startup/TweenInitModule.h"
#include "core/tween/Tween.h"
#include "engine/content/Registry.h"
#include "engine/platform/DataFolder.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/level/BaseEnemy.h"
#include "game/level/LevelController.h"
#include "game/level/LevelStage.h"
#include "game/level/LevelsDatabase.h"
#include "game/player/PlayerController.h"
#include "game/session/GameController.h"
#include "tests/support/HeadlessFixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Lumora::Sudsfire::Testing {

/// An enemy that dies when told to; counts its combat starts.
class TestEnemy : public BaseEnemy
{
public:
    bool deadOnArrival = false;
    int combatStarts = 0;

    void Fields(Engine::FieldVisitor& v) override { v("deadOnArrival", deadOnArrival); }
    void Die() override
    {
        // A second call must not raise OnEnemyDied again: one death, one event.
        if (isDead) return;
        isDead = true;
        OnEnemyDied.Invoke();
    }
    void OnCombatStart() override
    {
        ++combatStarts;
        // Unlike Die, this sets the flag without raising OnEnemyDied, so whoever starts the combat
        // notices the death only by looking at isDead.
        if (deadOnArrival) isDead = true;
    }
    void OnHitPointTriggered(Engine::Vector3, Engine::Vector3, const BulletData&) override {}
};

/// A headless game scene built by hand: pool registry, player, level and session controllers, over a
/// levels database of stage templates made in code.
class LevelFixture : public Engine::Testing::HeadlessFixture
{
protected:
    // All positions are local to the stage root. The defaults describe a stage without enemies
    // that starts at its own origin and puts the next one 10 units further along z.
    struct StageLayout
    {
        int enemies = 0;
        std::vector<bool> deadOnArrival = {}; // per enemy
        Engine::Vector3 nextStage = {0, 0, 10};
        Engine::Vector3 nextStageRotation = {}; // Euler degrees
        std::vector<Engine::Vector3> extraPoints = {};
        Engine::Vector3 start = {};
    };

    // The game controller holds a pointer to this member, so it has to live as long as the
    // session. StartWorld assigns a fresh value to it, which leaves its address unchanged.
    LevelsDatabase database;
    Engine::GameObject* game = nullptr;
    Engine::Ref<PlayerController> player;
    Engine::Ref<LevelController> level;
    Engine::Ref<GameController> session;

    void SetUp() override
    {
        HeadlessFixture::SetUp();
        StartWorld();
    }
    void TearDown() override
    {
        HeadlessFixture::TearDown();
        Tween::Init(0, 0, 0);
        SaveController::Unload();
    }
    /// A fresh world inside one test (for tables of cases): no scene objects, no save, no levels.
    void Restart()
    {
        Engine::Application::Reset();
        StartWorld();
    }

    void StartWorld()
    {
        database = LevelsDatabase();
        // The save has to go from memory and from disk: a loaded copy would carry over, and a file
        // left behind could be read into the next world. Removing a file that does not exist only
        // returns false.
        SaveController::Unload();
        std::filesystem::remove(Engine::DataFolder::Path() + "/" + SaveController::SAVE_FILE_NAME);
        TweenInitModule tweens;
        Engine::GameObject* runner = Engine::GameObject::Create("Initialiser");
        Engine::Object::DontDestroyOnLoad(runner);
        tweens.CreateComponent(*runner);
    }

    /// A stage template in the template scene: start point, next-stage anchor with a marker, extra points
    /// and enemies.
    Engine::GameObject* MakeStage(const StageLayout& layout)
    {
        using namespace Engine;
        Scene& templates = SceneManager::templateScene();
        GameObject* root = GameObject::CreateIn(templates, "Stage");
        GameObject* start = GameObject::CreateIn(templates, "Player Start", root->transform());
        start->transform()->SetLocalPosition(layout.start);
        GameObject* next = GameObject::CreateIn(templates, "Next Stage", root->transform());
        next->transform()->SetLocalPosition(layout.nextStage);
        next->transform()->SetLocalRotation(
            Quaternion::Euler(layout.nextStageRotation.x, layout.nextStageRotation.y, layout.nextStageRotation.z));
        GameObject::CreateIn(templates, "Marker", next->transform());
        auto* stage = root->AddComponent<LevelStage>();
        stage->playerStartPosition = start->transform();
        stage->nextStagePosition = next->transform();
        for (size_t i = 0; i < layout.extraPoints.size(); ++i) {
            GameObject* p = GameObject::CreateIn(templates, "Point " + std::to_string(i), root->transform());
            p->transform()->SetLocalPosition(layout.extraPoints[i]);
            stage->extraPathPoints.push_back(p->transform());
        }
        for (int i = 0; i < layout.enemies; ++i) {
            GameObject* e = GameObject::CreateIn(templates, "Enemy " + std::to_string(i), root->transform());
            auto* enemy = e->AddComponent<TestEnemy>();
            // The list may be shorter than the number of enemies, and those beyond its end arrive
            // alive. With 3 enemies and {false, true} only the second is dead on arrival; the size
            // check keeps the third from reading past the end.
            enemy->deadOnArrival = i < static_cast<int>(layout.deadOnArrival.size()) && layout.deadOnArrival[i];
            stage->enemies.push_back(enemy);
        }
        return root;
    }

    // Each call appends one level, so the order of calls gives the level indices. It belongs
    // before BuildGame, which already runs the session's first frame on what the database holds.
    void AddLevel(const std::vector<StageLayout>& stages)
    {
        LevelData data;
        for (const StageLayout& s : stages)
            data.stages.push_back(MakeStage(s));
        database.levels.push_back(data);
    }

    /// The session objects, wired as the game scene wires them, then awoken and started.
    void BuildGame()
    {
        using namespace Engine;
        game = GameObject::Create("Game");
        // Inactive while the controllers receive their references, so that none of them wakes half
        // wired.
        game->SetActive(false);
        game->AddComponent<PoolManager>();
        GameObject* avatar = GameObject::Create("Player", game->transform());
        player = avatar->AddComponent<PlayerController>();
        GameObject* levelObject = GameObject::Create("Level Controller", game->transform());
        level = levelObject->AddComponent<LevelController>();
        auto* controller = game->AddComponent<GameController>();
        controller->levelsDatabase = &database;
        controller->playerController = player.Get();
        controller->levelController = level.Get();
        session = controller;
        game->SetActive(true);
        StepFrames(1);
    }

    LevelStage* Stage(int i) const { return level->levelStages[i].Get(); }
    // The cast holds because MakeStage puts nothing but TestEnemy objects into a stage. Neither
    // index is checked, so both must exist in the running level.
    TestEnemy* EnemyOf(int stage, int i) const
    {
        return static_cast<TestEnemy*>(Stage(stage)->enemies[i].Get());
    }
    /// Steps until the player stands at the given stage (or a time limit passes).
    bool TravelTo(int stageIndex, float limitSeconds = 30.0f)
    {
        for (float t = 0; t < limitSeconds; t += FRAME) {
            // The stage index alone is not enough; movement has to be off as well, which tells
            // that the player has come to a stop there. The test comes before the step, so a
            // player who is already there costs no frame, and the limit turns a journey that never
            // ends into false instead of a hang.
            if (level->CurrentStageIndex == stageIndex && !PlayerController::IsMovementEnabled()) return true;
            StepFrames(1);
        }
        return false;
    }
};

} // namespace Lumora::Sudsfire::Testing
