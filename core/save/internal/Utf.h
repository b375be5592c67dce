#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Lumora::Internal {

/// UTF-8 to UTF-16 code units; bytes that are not valid UTF-8 become U+FFFD each, as .NET decodes them.
std::u16string Utf8ToUtf16(std::string_view text);
/// UTF-16 code units to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
/// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsValidUtf8(std::string_view text);

} // namespace Lumora::Internal
