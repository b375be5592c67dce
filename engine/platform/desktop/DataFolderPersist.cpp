#include "engine/platform/internal/PlatformDefaults.h"

namespace Engine::PlatformDefaults {

// WriteFileAtomic has made the file durable already (fsync of the file and of its folder).
void DataFileWritten(const std::string&) {}

} // namespace Engine::PlatformDefaults
