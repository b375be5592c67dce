#pragma once

#include "core/save/GlobalSave.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Lumora::Internal::SaveFile {

/// Writes the record's graph (live objects are never written) under the given library name.
std::vector<uint8_t> Write(const GlobalSave& save, std::string_view libraryName);

} // namespace Lumora::Internal::SaveFile
