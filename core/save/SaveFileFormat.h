#pragma once

#include "core/save/GlobalSave.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Lumora {

/// The save file's binary form: the GlobalSave object graph in the .NET binary serialization format
/// [MS-NRBF], exactly as the .NET and Mono binary formatters write it, so that files pass both ways
/// between this game and builds on those runtimes.
///
/// The graph: a library record, the `Lumora.GlobalSave` class record with member type information, the
/// `saveObjects` array of `Lumora.SavedDataContainer`, the generic list with `_items`, `_size` and
/// `_version`, the containers (`hash`, `json`, `<Restored>k__BackingField`) and their texts.
///
/// The reader is strict, since the file comes from outside: it accepts only the records and classes of this
/// graph and rejects anything else (unknown record types or classes, lengths past the end of the data,
/// nesting deeper than MAX_DEPTH, references to undefined or wrongly typed objects, trailing data), and
/// allocates no more than the size of the data justifies. Empty (null) slots in the container array or
/// the list, which the other runtime writes where a container was dropped, are skipped on reading and
/// never written.
class SaveFileFormat
{
public:
    /// The library (assembly) name the records of the game's classes belong to.
    static constexpr std::string_view DEFAULT_LIBRARY_NAME =
        "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    /// Deepest nesting of records written inside other records that the reader accepts.
    static constexpr int MAX_DEPTH = 16;

    struct DecodeResult
    {
        std::optional<GlobalSave> save; // the record, or nothing when the data was rejected
        std::string error;              // why it was rejected, with the byte offset
    };

    /// Reads one GlobalSave graph.
    static DecodeResult Decode(std::span<const uint8_t> bytes);
    /// Bytes at the start of the data that hold the format version.
    static constexpr size_t HEADER_SIZE = 17;
    /// The data begins with a header of a later format version than this reader knows (written by a newer
    /// build): not damage, and not to be replaced.
    static bool IsNewerVersion(std::span<const uint8_t> header);

    /// Writes the record's graph (live objects are never written). `libraryName`: see DEFAULT_LIBRARY_NAME.
    static std::vector<uint8_t> Encode(const GlobalSave& save,
                                       std::string_view libraryName = DEFAULT_LIBRARY_NAME);
};

} // namespace Lumora
