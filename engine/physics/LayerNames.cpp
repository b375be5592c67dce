// Layer names live in the physics settings; they are loaded before anything looks a layer up by name.
#include "engine/base/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Layers.h"

namespace Engine {
namespace {
struct LayerNameLoader
{
    LayerNameLoader()
    {
        LayerMask::SetNameLoader([] {
            if (auto error = Physics::LoadSettings()) Log::Error(error->ToString());
        });
    }
} layerNameLoader;
} // namespace
} // namespace Engine
