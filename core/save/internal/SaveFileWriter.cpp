/*
 * Serialises one save snapshot into the record stream of the .NET binary formatter. The root goes
 * first; each array, list or container it refers to gets an id at once but waits in a queue for
 * its own record. Draining that queue can schedule more records, so objects come out
 * breadth-first. The record methods share the id counter, the output and the queue, so moving one
 * call changes the ids and bytes after it.
 */
#include "core/save/internal/SaveFileWriter.h"

#include "core/save/internal/SaveFileRecords.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

namespace Lumora::Internal::SaveFile {

namespace {

// Writing: the records in the order and with the ids the .NET formatter gives them. Ids are handed out as
// objects are first met; objects met as members are written after the current one, first met first written.

class Writer
{
public:
    // Empty slots are never written: a reader that refuses them would lose the whole save.
    Writer(const GlobalSave& save, std::string_view libraryName)
        : save(save), libraryName(libraryName), items(NonEmpty(save.saveObjectsList.items))
    {
        // A save without the array stays without one and is written as null, while an array whose
        // slots are all empty becomes an array of length 0.
        if (save.saveObjects) saveObjects = NonEmpty(*save.saveObjects);
    }

    // Works once per Writer: the buffer is moved out at the end and the id counters are not reset.
    // Ids for a save with a build id and two containers with json in saveObjects: root 1, library
    // 2, build id text 3, array 4, list 5, containers 6 and 7, the list's items array 8, then the
    // json texts 9 and 10.
    std::vector<uint8_t> Write()
    {
        const int32_t rootId = nextId++;
        U8(HEADER);
        I32(rootId);
        I32(-1);
        I32(1);
        I32(0);
        libraryId = nextId++;
        U8(LIBRARY);
        I32(libraryId);
        String(libraryName);
        WriteRoot(rootId);

        while (!queue.empty()) {
            // Copied out before the pop, because the record written next may push onto the queue.
            Pending next = queue.front();
            queue.pop_front();
            switch (next.what) {
            case Pending::SAVE_OBJECTS:
                WriteArray(next.id, *saveObjects, static_cast<int32_t>(saveObjects->size()));
                break;
            case Pending::LIST: WriteList(next.id); break;
            case Pending::ITEMS:
                // The array is as long as the list's capacity, but never shorter than its items:
                // capacity 8 with 3 items gives length 8, and WriteArray fills the last 5 slots
                // with nulls.
                WriteArray(next.id, items,
                           std::max(save.saveObjectsList.capacity, static_cast<int32_t>(items.size())));
                break;
            case Pending::CONTAINER: WriteContainer(next.id, *next.container); break;
            }
        }
        U8(MESSAGE_END);
        return std::move(out);
    }

private:
    struct Pending
    {
        enum What { SAVE_OBJECTS, LIST, ITEMS, CONTAINER } what;
        int32_t id;
        // Set only for CONTAINER; the pointer is borrowed from the arrays the Writer holds.
        const SavedDataContainer* container = nullptr;
    };

    static GlobalSave::ContainerArray NonEmpty(const GlobalSave::ContainerArray& containers)
    {
        GlobalSave::ContainerArray result;
        for (const auto& container : containers)
            if (container) result.push_back(container);
        return result;
    }

    void U8(uint8_t v) { out.push_back(v); }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void I64(int64_t v)
    {
        U32(static_cast<uint32_t>(static_cast<uint64_t>(v)));
        U32(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
    }
    // The length prefix counts bytes, not characters, seven bits at a time from the low end, with
    // the high bit set while more follow: 300 becomes AC 02. The loop tests at its end, so an
    // empty text still gets its one length byte, 0.
    void String(std::string_view text)
    {
        uint32_t length = static_cast<uint32_t>(text.size());
        do {
            uint8_t b = length & 0x7F;
            length >>= 7;
            U8(length ? (b | 0x80) : b);
        } while (length);
        out.insert(out.end(), text.begin(), text.end());
    }

    // Three passes, since the layout groups all names, then all type bytes, then the extra details
    // that only some types have. listClass is used just for system class members.
    void MemberHeader(std::span<const MemberSpec> members, const std::string& listClass)
    {
        I32(static_cast<int32_t>(members.size()));
        for (const MemberSpec& member : members)
            String(member.name);
        for (const MemberSpec& member : members)
            U8(member.type.binaryType);
        for (const MemberSpec& member : members) {
            switch (member.type.binaryType) {
            case TYPE_PRIMITIVE: U8(member.type.primitive); break;
            case TYPE_SYSTEM_CLASS: String(listClass); break;
            case TYPE_CLASS:
                String(member.type.className);
                I32(libraryId);
                break;
            default: break;
            }
        }
    }

    void Text(const std::optional<std::string>& text)
    {
        if (!text) {
            U8(OBJECT_NULL);
            return;
        }
        // The same text in two places is written twice: the formatter shares only one text object, which
        // separate snapshots never are.
        U8(OBJECT_STRING);
        I32(nextId++);
        String(*text);
    }

    // Hands out the id now and leaves the record for the main loop. A container met again, say in
    // both arrays, returns its first id and is not queued twice, so it is written once and stays
    // one object.
    int32_t Schedule(Pending::What what, const SavedDataContainer* container = nullptr)
    {
        if (container) {
            if (auto it = containerIds.find(container); it != containerIds.end()) return it->second;
        }
        int32_t id = nextId++;
        if (container) containerIds.emplace(container, id);
        queue.push_back({what, id, container});
        return id;
    }

    void Reference(int32_t id)
    {
        U8(MEMBER_REFERENCE);
        I32(id);
    }

    void WriteRoot(int32_t id)
    {
        U8(CLASS_WITH_MEMBERS_AND_TYPES);
        I32(id);
        String(GLOBAL_SAVE_CLASS);
        MemberHeader(GLOBAL_SAVE_MEMBERS, ListClassName(libraryName));
        I32(libraryId);

        Text(save.buildId);
        I32(save.levelId);
        if (saveObjects)
            Reference(saveObjectsId = Schedule(Pending::SAVE_OBJECTS));
        else
            U8(OBJECT_NULL);
        Reference(Schedule(Pending::LIST));
        F32(save.gameTime);
        I64(save.lastExitTime.ToBinaryRaw());
        F32(save.lastFlushTime);
        F32(save.Time());
    }

    void WriteList(int32_t id)
    {
        U8(SYSTEM_CLASS_WITH_MEMBERS_AND_TYPES);
        I32(id);
        String(ListClassName(libraryName));
        MemberHeader(LIST_MEMBERS, {});
        // An empty list and the empty array copied from it are one shared empty array in the runtime.
        const SavedDataList& list = save.saveObjectsList;
        // WriteRoot sets saveObjectsId before the list's record is reached; 0 means the array was
        // null, with nothing to share.
        if (saveObjectsId && saveObjects->empty() && items.empty() && list.capacity == 0)
            Reference(saveObjectsId);
        else
            Reference(Schedule(Pending::ITEMS));
        I32(static_cast<int32_t>(items.size()));
        I32(save.saveObjectsList.version);
    }

    void WriteArray(int32_t id, const GlobalSave::ContainerArray& containers, int32_t length)
    {
        U8(ARRAY);
        I32(id);
        U8(ARRAY_SINGLE);
        I32(1);
        I32(length);
        U8(TYPE_CLASS);
        String(CONTAINER_CLASS);
        I32(libraryId);

        const int32_t used = std::min(length, static_cast<int32_t>(containers.size()));
        for (int32_t i = 0; i < used; ++i)
            Reference(Schedule(Pending::CONTAINER, containers[static_cast<size_t>(i)].get()));
        // The spare room of a list's backing array: one run, however long.
        const int32_t nones = length - used;
        // The shortest form for each run: 1 null takes one byte, 5 take two, 300 take five.
        if (nones == 1) {
            U8(OBJECT_NULL);
        } else if (nones > 1 && nones < 256) {
            U8(OBJECT_NULL_MULTIPLE_256);
            U8(static_cast<uint8_t>(nones));
        } else if (nones >= 256) {
            U8(OBJECT_NULL_MULTIPLE);
            I32(nones);
        }
    }

    void WriteContainer(int32_t id, const SavedDataContainer& container)
    {
        // Ids start at 1, so 0 means no container has been written yet. The first one carries the
        // class description; later ones name its id instead of repeating it.
        if (containerMetadataId == 0) {
            containerMetadataId = id;
            U8(CLASS_WITH_MEMBERS_AND_TYPES);
            I32(id);
            String(CONTAINER_CLASS);
            MemberHeader(CONTAINER_MEMBERS, {});
            I32(libraryId);
        } else {
            U8(CLASS_WITH_ID);
            I32(id);
            I32(containerMetadataId);
        }
        I32(container.hash);
        Text(container.json);
        U8(container.Restored() ? 1 : 0);
    }

    const GlobalSave& save;
    std::string_view libraryName;
    std::optional<GlobalSave::ContainerArray> saveObjects; // the record's, without empty slots
    GlobalSave::ContainerArray items;                      // the live list's, without empty slots
    std::vector<uint8_t> out;
    int32_t nextId = 1;
    int32_t libraryId = 0;
    int32_t containerMetadataId = 0;
    int32_t saveObjectsId = 0;
    std::deque<Pending> queue;
    std::unordered_map<const SavedDataContainer*, int32_t> containerIds;
};

} // namespace

std::vector<uint8_t> Write(const GlobalSave& save, std::string_view libraryName)
{
    return Writer(save, libraryName).Write();
}

} // namespace Lumora::Internal::SaveFile
