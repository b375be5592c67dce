#include "game/session/PhysicsHelper.h"

#include "engine/scene/Application.h"
#include "engine/scene/Layers.h"

namespace Lumora::Sudsfire {

namespace {
// Layer names come from content, which a new run (a test) may change: look them up again after a reset.
const bool RESET_REGISTERED =
    (Engine::Application::AddResetHook("PhysicsHelper", 0, [] { PhysicsHelper::Reset(); }), true);
} // namespace

void PhysicsHelper::Reset()
{
    isInitialised = false;
    LAYER_INTERACTABLE = LAYER_ENVIRONMENT = LAYER_FLOOR = LAYER_ENEMY = LAYER_DEFAULT = -1;
}

void PhysicsHelper::Init()
{
    if (isInitialised) return;
    isInitialised = true;
    LAYER_INTERACTABLE = Lookup("Interactable");
    LAYER_ENVIRONMENT = Lookup("Environment");
    LAYER_FLOOR = Lookup("Floor");
    LAYER_ENEMY = Lookup("Enemy");
    LAYER_DEFAULT = Lookup("Default");
}

int PhysicsHelper::Lookup(const std::string& name)
{
    int layer = Engine::LayerMask::NameToLayer(name);
    if (layer < 0) {
        Engine::Application::Fail("The physics layer '" + name +
                                  "' is not defined: add it to the layers of content/physics.json");
        // Layer 0 keeps the rest of this frame from indexing with -1 before the game stops.
        isInitialised = false;
        return 0;
    }
    return layer;
}

} // namespace Lumora::Sudsfire
