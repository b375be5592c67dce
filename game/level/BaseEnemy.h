#pragma once

#include "engine/base/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "game/shooting/BulletData.h"

namespace Lumora::Sudsfire {

/// Everything a stage must see dead: character enemies and the barrier and fluid obstacles. A stage calls
/// OnCombatStart on each of its enemies when the player arrives, reads IsDead right after, and listens to
/// OnEnemyDied, which a subclass invokes once, when it dies.
class BaseEnemy : public Engine::Behaviour
{
public:
    /// Invoked once, when the enemy dies, in the order the callbacks were added.
    Engine::Event<> OnEnemyDied;

    /// The stage it stands on, in play order (-1: none); set when the level is built.
    int stageIndex = -1;

    bool IsDead() const { return isDead; }

    /// Makes the enemy die.
    virtual void Die() = 0;
    /// The player has reached the enemy's stage; may reset isDead (an obstacle can count as dead until then).
    virtual void OnCombatStart() = 0;
    /// One of the enemy's hit points was hit; the arguments are those the hit point received.
    virtual void OnHitPointTriggered(Engine::Vector3 direction, Engine::Vector3 hitPosition,
                                     const BulletData& bulletData) = 0;

protected:
    bool isDead = false;
};

} // namespace Lumora::Sudsfire
