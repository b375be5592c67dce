#pragma once

#include "core/save/GlobalSave.h"

#include <cstdint>
#include <span>
#include <string>

namespace Lumora::Internal::SaveFile {

struct DecodeError
{
    std::string message;
};

/// Reads one GlobalSave graph, strictly (see SaveFileFormat); throws DecodeError when the data is rejected.
GlobalSave Read(std::span<const uint8_t> bytes);

} // namespace Lumora::Internal::SaveFile
