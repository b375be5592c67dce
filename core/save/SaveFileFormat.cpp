/*
 * Turns GlobalSave records into bytes and back through the internal writer and reader, converting
 * the reader's exceptions into an error text so that callers test `save` and need not catch.
 */
#include "core/save/SaveFileFormat.h"

#include "core/save/internal/SaveFileReader.h"
#include "core/save/internal/SaveFileWriter.h"

#include <new>

namespace Lumora {

SaveFileFormat::DecodeResult SaveFileFormat::Decode(std::span<const uint8_t> bytes)
{
    DecodeResult result;
    try {
        result.save = Internal::SaveFile::Read(bytes);
    } catch (const Internal::SaveFile::DecodeError& error) {
        result.error = error.message;
    } catch (const std::bad_alloc&) {
        result.error = "out of memory";
    }
    return result;
}

bool SaveFileFormat::IsNewerVersion(std::span<const uint8_t> header)
{
    if (header.size() < HEADER_SIZE || header[0] != 0x00) return false;
    auto i32 = [&](size_t at) {
        return static_cast<int32_t>(uint32_t(header[at]) | uint32_t(header[at + 1]) << 8 |
                                    uint32_t(header[at + 2]) << 16 | uint32_t(header[at + 3]) << 24);
    };
    // The header record: type, root id, header id, then the major and minor version.
    const int32_t major = i32(9), minor = i32(13);
    // The numbers are read low byte first: 01 00 00 00 at offset 9 is major 1. Version 1.0 is not
    // newer, while 1.1 and 2.0 are.
    return major > 1 || (major == 1 && minor > 0);
}

std::vector<uint8_t> SaveFileFormat::Encode(const GlobalSave& save, std::string_view libraryName)
{
    return Internal::SaveFile::Write(save, libraryName);
}

} // namespace Lumora
