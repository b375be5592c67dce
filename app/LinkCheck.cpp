#include "app/LinkCheck.h"

#include "engine/base/Log.h"
#include "engine/content/Registry.h"

namespace Sudsfire {

bool CheckComponentsRegistered()
{
    if (!Engine::ComponentRegistry::Names().empty()) return true;
    Engine::Log::Error(NO_COMPONENTS_REGISTERED);
    return false;
}

} // namespace Sudsfire
