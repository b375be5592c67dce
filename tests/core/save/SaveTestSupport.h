/*
 * Supplies the save tests with input: files read from disk, a small two-field save object, and a
 * builder that writes a save graph byte by byte. PeerSave is filled in through its public fields,
 * then Build appends header, library, root, array, list, backing array and containers to one
 * buffer. Objects are referred to by id before their records appear, so ids are handed out ahead
 * of the writing, and containers get theirs when first met in a slot.
 */
#pragma once

#include "core/save/ISaveObject.h"
#include "core/save/SaveFileFormat.h"
#include "engine/platform/DataFolder.h"

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Lumora::Testing {

/// A fixture file of tests/fixtures/save, written by the Mono binary formatter (tools/nrbf-fixtures).
inline std::vector<uint8_t> Fixture(const std::string& name)
{
    // A file that cannot be read gives empty bytes rather than an error, so it shows up as a
    // failed decode in the test.
    auto bytes = Engine::DataFolder::ReadFile(std::string(SUDSFIRE_SOURCE_DIR) + "/tests/fixtures/save/" + name);
    return bytes ? *bytes : std::vector<uint8_t>{};
}

/// A store product's save object, as the store declares it: two fields.
class ProductSave : public ISaveObject
{
public:
    bool isUnlocked = false;
    int32_t rewardedVideoWatchedAmount = 0;

    void Flush() override {}
    void Fields(SaveFields& fields) override
    {
        fields("isUnlocked", isUnlocked);
        fields("rewardedVideoWatchedAmount", rewardedVideoWatchedAmount);
    }
};

// A save graph as the other runtime writes it when its container lists hold empty slots: the records in
// its order, empty slots as ObjectNull, runs of them as ObjectNullMultiple256 or ObjectNullMultiple.
class PeerSave
{
public:
    // Zero stands for the gap, so a container whose hash is 0 cannot be described.
    static constexpr int32_t NONE = 0; // an empty slot

    std::vector<int32_t> saveObjects; // container hashes, NONE for an empty slot
    std::vector<int32_t> listItems;   // the list's first _size slots
    int32_t listCapacity = 0;         // the list's backing array length
    int32_t listVersion = 0;
    int64_t exitTime = 0; // DateTime::ToBinaryRaw of the last exit

    std::vector<uint8_t> Build()
    {
        // Starting afresh lets Build be called again on the same object or on a copy of it.
        out.clear();
        nextId = 1;
        ids.clear();
        const int32_t root = nextId++;
        U8(0x00), I32(root), I32(-1), I32(1), I32(0);
        const int32_t library = nextId++;
        U8(0x0C), I32(library), Str(std::string(Lumora::SaveFileFormat::DEFAULT_LIBRARY_NAME));
        const std::string listClass = "System.Collections.Generic.List`1[[Lumora.SavedDataContainer, " +
                                      std::string(Lumora::SaveFileFormat::DEFAULT_LIBRARY_NAME) + "]]";

        U8(0x05), I32(root), Str("Lumora.GlobalSave"), I32(8);
        for (const char* member : {"buildId", "levelId", "saveObjects", "saveObjectsList", "gameTime",
                                   "lastExitTime", "lastFlushTime", "<Time>k__BackingField"})
            Str(member);
        // All eight type codes come first; the extra information follows in member order for those
        // that need it, which buildId does not.
        for (uint8_t type : {1, 0, 4, 3, 0, 0, 0, 0})
            U8(type);
        U8(8), Str("Lumora.SavedDataContainer[]"), I32(library), Str(listClass), U8(11), U8(13), U8(11),
            U8(11);
        I32(library);
        const int32_t arrayId = nextId++, listId = nextId++;
        U8(0x0A), I32(4), U8(0x09), I32(arrayId), U8(0x09), I32(listId);
        F32(10.0f), I64(exitTime), F32(2.0f), F32(3.0f);

        const int32_t itemsId = nextId++;
        Array(arrayId, saveObjects, static_cast<int32_t>(saveObjects.size()), library);
        U8(0x04), I32(listId), Str(listClass), I32(3), Str("_items"), Str("_size"), Str("_version");
        U8(4), U8(0), U8(0), Str("Lumora.SavedDataContainer[]"), I32(library), U8(8), U8(8);
        U8(0x09), I32(itemsId), I32(static_cast<int32_t>(listItems.size())), I32(listVersion);
        Array(itemsId, listItems, listCapacity, library);

        int32_t metadata = 0;
        for (const auto& [hash, id] : ids) {
            // The first container carries the full class description. Later ones only name its id,
            // so the description must come first; 0 can mean none yet because ids start at 1.
            if (!metadata) {
                metadata = id;
                U8(0x05), I32(id), Str("Lumora.SavedDataContainer"), I32(3), Str("hash"), Str("json"),
                    Str("<Restored>k__BackingField"), U8(0), U8(1), U8(0), U8(8), U8(1), I32(library);
            } else {
                U8(0x01), I32(id), I32(metadata);
            }
            I32(hash), U8(0x06), I32(nextId++), Str("{\"value\":" + std::to_string(hash) + "}"), U8(1);
        }
        U8(0x0B);
        return out;
    }

private:
    void U8(uint8_t v) { out.push_back(v); }
    void I32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    void I64(int64_t v)
    {
        I32(static_cast<int32_t>(v)), I32(static_cast<int32_t>(static_cast<uint64_t>(v) >> 32));
    }
    void F32(float v) { I32(std::bit_cast<int32_t>(v)); }
    void Str(const std::string& text)
    {
        // The length goes out seven bits at a time, lowest first, with the top bit set while more
        // follow: 300 becomes AC 02. An empty text still writes one zero byte.
        for (uint32_t n = static_cast<uint32_t>(text.size());; n >>= 7) {
            U8(n >= 0x80 ? static_cast<uint8_t>((n & 0x7F) | 0x80) : static_cast<uint8_t>(n));
            if (n < 0x80) break;
        }
        out.insert(out.end(), text.begin(), text.end());
    }
    // One hash gives one id, so the array and the list refer to the same object.
    int32_t IdOf(int32_t hash)
    {
        for (const auto& [h, id] : ids)
            if (h == hash) return id;
        ids.emplace_back(hash, nextId++);
        return ids.back().second;
    }
    void Nones(int32_t n)
    {
        if (n == 1) U8(0x0A);
        if (n > 1 && n < 256) U8(0x0D), U8(static_cast<uint8_t>(n));
        if (n >= 256) U8(0x0E), I32(n);
    }
    void Array(int32_t id, const std::vector<int32_t>& slots, int32_t length, int32_t library)
    {
        U8(0x07), I32(id), U8(0), I32(1), I32(length), U8(4), Str("Lumora.SavedDataContainer"), I32(library);
        int32_t nones = 0;
        for (int32_t hash : slots) {
            if (hash == NONE) {
                ++nones;
                continue;
            }
            Nones(nones);
            nones = 0;
            U8(0x09), I32(IdOf(hash));
        }
        // Slots past the end of the list are empty too, and join any gap still open: {NONE, 11,
        // 12, NONE} with length 8 ends in a run of 1 + 8 - 4 = 5. The length must not be below
        // slots.size().
        Nones(nones + length - static_cast<int32_t>(slots.size()));
    }

    std::vector<uint8_t> out;
    int32_t nextId = 1;
    std::vector<std::pair<int32_t, int32_t>> ids; // (hash, object id) in the order first met
};

} // namespace Lumora::Testing
