/*
 * Loads enemy scenarios from JSON and applies them to enemies. The loader registered at start-up
 * builds the concrete kind behind a base-class pointer. Init then installs the animator controller
 * and hands back a case for one enemy, which InvokeScenario later needs to reach that enemy.
 * Scenario objects are shared, so anything belonging to a single enemy goes in its case.
 */
#include "game/enemies/EnemyScenario.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/content/Assets.h"
#include "engine/content/Registry.h"
#include "engine/content/Subtypes.h"
#include "game/enemies/CharacterEnemy.h"

namespace Lumora::Sudsfire {

using namespace Engine;

REGISTER_SUBTYPE(EnemyBaseScenario, EnemyStandingScenario);
REGISTER_SUBTYPE(EnemyBaseScenario, EnemySleepingScenario);
REGISTER_DATA_ASSET(EnemyStandingScenario);
REGISTER_DATA_ASSET(EnemySleepingScenario);

namespace {
// An enemy's `scenarios` name assets of the base type; the file's "$type" says which kind to build.
const bool scenarioLoaderRegistered = [] {
    // The base class is abstract and can't be built directly, hence a loader of its own. The
    // surrounding lambda runs during static initialization, and its bool exists only to make that
    // happen.
    Assets::RegisterLoader<EnemyBaseScenario>(
        [](const std::string& name) -> Result<std::unique_ptr<EnemyBaseScenario>> {
            const std::string file = name + ".json";
            auto json = Assets::ReadJson(file);
            if (!json) return json.error();
            ReadContext ctx;
            ctx.file = Assets::PathOf(file).string();
            // Reading a subtype reports bad content by throwing, while a loader returns a Result,
            // so the error is converted here.
            try {
                return Engine::Internal::ReadSubtype<EnemyBaseScenario>(json.value(), ctx);
            } catch (const ContentException& e) {
                return e.error;
            }
        });
    return true;
}();
} // namespace

const int EnemySleepingScenario::ANIMATOR_WAKEUP_TRIGGER_HASH = Animator::StringToHash("WakeUp");

ScenarioCase::ScenarioCase(Sudsfire::CharacterEnemy* enemy) : characterEnemy(enemy) {}

void EnemyBaseScenario::Fields(FieldVisitor& v)
{
    // This value is plain data: "$type" alone decides which InvokeScenario runs.
    v("type", type);
    v("enemyAnimatorController", enemyAnimatorController);
}

std::unique_ptr<ScenarioCase> EnemyBaseScenario::Init(CharacterEnemy* characterEnemy)
{
    // The caller owns the case, and the scenario keeps no pointer to it.
    auto scenarioCase = std::make_unique<ScenarioCase>(characterEnemy);
    characterEnemy->SetRuntimeAnimatorController(enemyAnimatorController);
    return scenarioCase;
}

void EnemyStandingScenario::InvokeScenario(ScenarioCase&) {}

void EnemySleepingScenario::InvokeScenario(ScenarioCase& scenarioCase)
{
    CharacterEnemy* enemy = scenarioCase.CharacterEnemy();
    // The case refers to its enemy without owning it, so an enemy that is gone is simply skipped.
    if (!enemy) return;
    if (Animator* animator = enemy->CharacterAnimator()) animator->SetTrigger(ANIMATOR_WAKEUP_TRIGGER_HASH);
}

} // namespace Lumora::Sudsfire
