// Layer names live in the physics settings; they are loaded before anything looks a layer up by name.
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/scene/Layers.h"

namespace Engine {
namespace {
struct LayerNameLoader
{
    // The world loads the settings once when it is first used; settings applied since then stay.
    LayerNameLoader()
    {
        LayerMask::SetNameLoader([] { Internal::PhysicsWorld::Get(); });
    }
} layerNameLoader;
} // namespace
} // namespace Engine
