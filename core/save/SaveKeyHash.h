#pragma once

#include <cstdint>
#include <string_view>

namespace Lumora {

/// The 32-bit hash that identifies a save object in the save file, from its key text ("level_index",
/// "currency:0" ...). The text is taken as UTF-16 code units; hashing stops at the first unit of value 0.
/// Stable across builds and platforms: it must never change, or saved progress is lost.
int32_t SaveKeyHash(std::string_view key);

} // namespace Lumora
