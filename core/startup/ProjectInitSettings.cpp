/*
 * Registers the start-up module list as a data asset type.
 */
#include "core/startup/ProjectInitSettings.h"

#include "engine/content/Registry.h"

namespace Lumora {

REGISTER_DATA_ASSET(ProjectInitSettings);

} // namespace Lumora
