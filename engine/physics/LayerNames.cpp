// Layer names live in the physics settings; they are loaded before anything looks a layer up by name.
#include "engine/physics/Physics.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/scene/Layers.h"

namespace Engine {

void Physics::RegisterLayerNames()
{
    // The world loads the settings once when it is first used; settings applied since then stay.
    LayerMask::SetNameLoader([] { Internal::PhysicsWorld::Get(); });
}

} // namespace Engine
