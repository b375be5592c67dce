#pragma once

// The physics settings the benches compare the shipped ones with: content's, with the sleeping and solver
// settings the game had before bodies at rest were frozen.

#include "engine/content/Assets.h"
#include "engine/physics/Physics.h"

namespace Bench {

/// Content's physics settings, or (baseline) those of the game before freezing.
inline Engine::PhysicsSettings PhysicsSettingsFor(bool baseline)
{
    Engine::PhysicsSettings settings;
    if (auto loaded = Engine::Assets::Load<Engine::PhysicsSettings>("physics")) settings = *loaded.value();
    if (baseline) {
        settings.sleepLinearThreshold = 0.2f;
        settings.sleepAngularThreshold = 0.4f;
        settings.sleepTime = 1.0f;
        settings.solverIterations = 10;
        settings.freezeTime = 0.0f;
    }
    return settings;
}

} // namespace Bench
