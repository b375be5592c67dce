/*
 * Initialises the preference settings in the first half of start-up, so modules later in the list
 * can read the stored values.
 */
#include "core/startup/PrefsInitModule.h"

#include "engine/base/Log.h"

namespace Lumora {

REGISTER_SUBTYPE(InitModule, PrefsInitModule);

void PrefsInitModule::CreateComponent(Initialiser&)
{
    if (!prefsSettings) {
        Engine::Log::Error(
            "[Initialiser]: The Prefs Settings module has no settings asset: set prefsSettings "
            "(databases/prefs_settings).");
        return;
    }
    prefsSettings->Init();
}

} // namespace Lumora
