#include "app/LinkCheck.h"

#include "engine/base/Log.h"
#include "engine/content/Registry.h"

#include <string>

namespace Lumora::Sudsfire {

bool CheckComponentsRegistered()
{
    // One component of each library linked whole: a plain link still keeps the object files something
    // refers to, so some registrations survive it and an empty registry alone would not show the fault. The
    // content tool's enemy commands reach far into the game, so the game's sentinel is one nothing calls.
    for (const char* name : {"Camera", "PoolManager", "GameController", "StartPointHandles"}) {
        if (!Engine::ComponentRegistry::Find(name)) {
            Engine::Log::Error(std::string(NO_COMPONENTS_REGISTERED) + " ('" + name + "' is missing)");
            return false;
        }
    }
    return true;
}

} // namespace Lumora::Sudsfire
