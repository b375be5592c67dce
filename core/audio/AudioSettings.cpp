/*
 * Registers the AudioSettings data asset type with the content registry.
 */
#include "core/audio/AudioSettings.h"

#include "engine/content/Registry.h"

namespace Lumora {

REGISTER_DATA_ASSET(AudioSettings);

} // namespace Lumora
