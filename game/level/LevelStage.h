#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Transform.h"

#include <vector>

namespace Lumora::Sudsfire {

class BaseEnemy;

/// The root of a stage template: a piece of the world with its enemies, where the player stands while
/// fighting there, where the next stage begins and the points the travel to it passes near. A stage is
/// reached at most once per build; between being reached and reporting itself clear it listens to its
/// living enemies' deaths.
class LevelStage : public Engine::Behaviour
{
public:
    Engine::Ref<Engine::Transform> playerStartPosition; // where the player stands: world position and facing
    Engine::Ref<Engine::Transform> nextStagePosition;   // where the next stage's template is placed
    /// Points the travel to the next stage passes near, authored as heights relative to the start point.
    std::vector<Engine::Ref<Engine::Transform>> extraPathPoints;
    /// Every enemy and obstacle that must die to clear the stage.
    std::vector<Engine::Ref<BaseEnemy>> enemies;
    /// Deaths counted since the stage was reached.
    int enemiesDiedAmount = 0;

    Engine::Transform* PlayerStartPosition() const { return playerStartPosition.Get(); }
    Engine::Transform* NextStagePosition() const { return nextStagePosition.Get(); }
    const std::vector<Engine::Ref<Engine::Transform>>& ExtraPathPoints() const { return extraPathPoints; }
    const std::vector<Engine::Ref<BaseEnemy>>& Enemies() const { return enemies; }

    void Fields(Engine::FieldVisitor& v) override;
    void Awake() override;

    /// The player is at this stage and play begins: starts every enemy's combat and reports the stage clear
    /// at once when they are all dead already (or there are none).
    void OnStageReached();
    /// World positions of the travel from this stage: the start point, then the extra points (their y raised
    /// by the start point's world y). The next stage's start point is not included.
    std::vector<Engine::Vector3> GetCameraPath() const;
    /// The handler the stage adds to its living enemies' death callbacks.
    void OnEnemyDied();
    /// Reports the stage clear, unconditionally.
    void OnAllEnemiesDied();

private:
    struct Subscription
    {
        Engine::Ref<BaseEnemy> enemy;
        Engine::Event<>::Token token;
    };
    void Unsubscribe();
    std::vector<Subscription> subscriptions;
};

} // namespace Lumora::Sudsfire
