#include "core/save/SaveKeyHash.h"

#include "core/save/internal/Utf.h"

namespace Lumora {

int32_t SaveKeyHash(std::string_view key)
{
    const std::u16string units = Internal::Utf8ToUtf16(key);
    // Two interleaved djb2-xor hashes over the even and the odd units, in wrapping 32-bit arithmetic.
    uint32_t h1 = 5381;
    uint32_t h2 = 5381;
    for (size_t i = 0; i < units.size(); i += 2) {
        if (units[i] == 0) break;
        h1 = (h1 * 33u) ^ units[i];
        if (i + 1 >= units.size() || units[i + 1] == 0) break;
        h2 = (h2 * 33u) ^ units[i + 1];
    }
    return static_cast<int32_t>(h1 + h2 * 1566083941u);
}

} // namespace Lumora
