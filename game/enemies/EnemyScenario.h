#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/scene/Object.h"

#include <memory>

namespace Engine {
class AnimatorController;
}

namespace Lumora::Sudsfire {

class CharacterEnemy;

/// What a character enemy does when its stage's combat starts.
enum class BehaviorType
{
    Standing = 0,
    Speeping = 1, // the sleeping enemy
};

/// One enemy's state in the scenario it plays.
class ScenarioCase
{
public:
    explicit ScenarioCase(Sudsfire::CharacterEnemy* characterEnemy);
    virtual ~ScenarioCase() = default;

    bool IsScenarioActive() const { return isScenarioActive; }
    bool IsScenarioFinished() const { return isScenarioFinished; }
    Sudsfire::CharacterEnemy* CharacterEnemy() const { return characterEnemy.Get(); }

    virtual void Reset() {}

protected:
    bool isScenarioActive = false;
    bool isScenarioFinished = false;
    Engine::Ref<Sudsfire::CharacterEnemy> characterEnemy;
};

/// A scenario asset, shared by every enemy that plays it: the animator controller it installs and its action
/// at combat start. Content names the kind with "$type" ("EnemyStandingScenario", "EnemySleepingScenario").
class EnemyBaseScenario
{
public:
    virtual ~EnemyBaseScenario() = default;

    BehaviorType type = BehaviorType::Standing;
    Engine::AnimatorController* enemyAnimatorController = nullptr;

    BehaviorType Type() const { return type; }
    Engine::AnimatorController* EnemyAnimatorController() const { return enemyAnimatorController; }

    virtual void Fields(Engine::FieldVisitor& v);

    /// Makes the enemy's case and installs this scenario's animator controller on it.
    virtual std::unique_ptr<ScenarioCase> Init(Sudsfire::CharacterEnemy* characterEnemy);
    virtual void InvokeScenario(ScenarioCase& scenarioCase) = 0;
};

/// An enemy that stands: nothing happens at combat start.
class EnemyStandingScenario : public EnemyBaseScenario
{
public:
    void InvokeScenario(ScenarioCase& scenarioCase) override;
};

/// An enemy that sleeps until combat starts, then wakes on the animator trigger "WakeUp".
class EnemySleepingScenario : public EnemyBaseScenario
{
public:
    static const int ANIMATOR_WAKEUP_TRIGGER_HASH;

    void InvokeScenario(ScenarioCase& scenarioCase) override;
};

} // namespace Lumora::Sudsfire

REGISTER_ENUM_NAMES(Lumora::Sudsfire::BehaviorType, "Standing", "Speeping")
