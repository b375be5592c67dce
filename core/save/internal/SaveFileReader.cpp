#include "core/save/internal/SaveFileReader.h"

#include "core/save/SaveFileFormat.h"
#include "core/save/internal/SaveFileRecords.h"
#include "core/save/internal/Utf.h"

#include <array>
#include <bit>
#include <map>
#include <unordered_map>
#include <variant>
#include <vector>

namespace Lumora::Internal::SaveFile {

namespace {

const char* RecordName(uint8_t type)
{
    switch (type) {
    case HEADER: return "SerializationHeader";
    case CLASS_WITH_ID: return "ClassWithId";
    case SYSTEM_CLASS_WITH_MEMBERS: return "SystemClassWithMembers";
    case CLASS_WITH_MEMBERS: return "ClassWithMembers";
    case SYSTEM_CLASS_WITH_MEMBERS_AND_TYPES: return "SystemClassWithMembersAndTypes";
    case CLASS_WITH_MEMBERS_AND_TYPES: return "ClassWithMembersAndTypes";
    case OBJECT_STRING: return "BinaryObjectString";
    case ARRAY: return "BinaryArray";
    case MEMBER_PRIMITIVE_TYPED: return "MemberPrimitiveTyped";
    case MEMBER_REFERENCE: return "MemberReference";
    case OBJECT_NULL: return "ObjectNull";
    case MESSAGE_END: return "MessageEnd";
    case LIBRARY: return "BinaryLibrary";
    case OBJECT_NULL_MULTIPLE_256: return "ObjectNullMultiple256";
    case OBJECT_NULL_MULTIPLE: return "ObjectNullMultiple";
    case ARRAY_SINGLE_PRIMITIVE: return "ArraySinglePrimitive";
    case ARRAY_SINGLE_OBJECT: return "ArraySingleObject";
    case ARRAY_SINGLE_STRING: return "ArraySingleString";
    case METHOD_CALL: return "MethodCall";
    case METHOD_RETURN: return "MethodReturn";
    default: return nullptr;
    }
}

// A member or array entry that holds an object: none, or the id of the object it refers to. Objects
// written in place are registered under their own id and referred to the same way.
struct ObjectRef
{
    int32_t id = 0; // 0: none
};

struct PrimitiveValue
{
    uint64_t bits = 0;
};

using MemberValue = std::variant<PrimitiveValue, ObjectRef>;

struct ClassObject
{
    ClassKind kind;
    std::array<MemberValue, 8> slots; // by slot of the class's member list
};

struct ArrayObject
{
    int32_t length = 0;
    std::vector<std::pair<int32_t, int32_t>> entries; // (index, object id) of the entries that are not none
};

struct StringObject
{
    std::string value;
};

using Object = std::variant<ClassObject, ArrayObject, StringObject>;

// The member layout a class record declared, reused by later ClassWithId records of the same class.
struct ClassLayout
{
    ClassKind kind;
    std::vector<int> slotOfMember; // member position in the record -> slot
};

class Reader
{
public:
    explicit Reader(std::span<const uint8_t> bytes) : data(bytes) {}

    GlobalSave Read()
    {
        ReadHeader();
        for (;;) {
            size_t at = pos;
            uint8_t type = U8();
            if (type == MESSAGE_END) break;
            if (type == LIBRARY) {
                ReadLibrary();
                continue;
            }
            if (!IsObjectRecord(type)) Fail(at, UnexpectedRecord(type, "an object record or the end of the message"));
            ReadObjectRecord(type, at, 0);
        }
        if (pos != data.size())
            Fail(pos, std::to_string(data.size() - pos) + " bytes of data after the end of the message");
        return Resolve();
    }

private:
    // --- primitive reads -------------------------------------------------------------------------------

    [[noreturn]] void Fail(size_t at, const std::string& what)
    {
        throw DecodeError{what + " (at byte " + std::to_string(at) + ")"};
    }

    void Need(size_t count, const char* what)
    {
        if (data.size() - pos < count)
            Fail(pos, std::string("unexpected end of data in ") + what + " (" + std::to_string(count) +
                          " bytes needed, " + std::to_string(data.size() - pos) + " left)");
    }

    uint8_t U8(const char* what = "a record")
    {
        Need(1, what);
        return data[pos++];
    }

    uint32_t U32(const char* what)
    {
        Need(4, what);
        uint32_t v = uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 | uint32_t(data[pos + 2]) << 16 |
                     uint32_t(data[pos + 3]) << 24;
        pos += 4;
        return v;
    }

    int32_t I32(const char* what) { return static_cast<int32_t>(U32(what)); }

    uint64_t U64(const char* what)
    {
        uint64_t low = U32(what);
        uint64_t high = U32(what);
        return low | high << 32;
    }

    // A 7-bit length prefix followed by that many bytes of UTF-8.
    std::string String(const char* what)
    {
        size_t at = pos;
        uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t b = U8(what);
            if (shift == 28 && (b & 0xF8)) Fail(at, std::string("length of ") + what + " is out of range");
            length |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (length > data.size() - pos)
            Fail(at, std::string("length of ") + what + " (" + std::to_string(length) + " bytes) runs past the end of the data");
        std::string text(reinterpret_cast<const char*>(data.data() + pos), length);
        if (!Internal::IsValidUtf8(text)) Fail(at, std::string(what) + " is not valid UTF-8");
        pos += length;
        return text;
    }

    static bool IsObjectRecord(uint8_t type)
    {
        return type == CLASS_WITH_ID || type == SYSTEM_CLASS_WITH_MEMBERS_AND_TYPES ||
               type == CLASS_WITH_MEMBERS_AND_TYPES || type == ARRAY;
    }

    static std::string UnexpectedRecord(uint8_t type, const char* expected)
    {
        const char* name = RecordName(type);
        if (!name) return "unknown record type " + std::to_string(type) + " where " + expected + " was expected";
        return std::string(name) + " record where " + expected + " was expected";
    }

    // --- records ---------------------------------------------------------------------------------------

    void ReadHeader()
    {
        uint8_t type = U8("the header");
        if (type != HEADER) Fail(0, "not a save file: it does not begin with a serialization header");
        rootId = I32("the header");
        I32("the header"); // header id, unused
        int32_t major = I32("the header");
        int32_t minor = I32("the header");
        if (major != 1 || minor != 0)
            Fail(1, "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        if (rootId <= 0) Fail(1, "root object id " + std::to_string(rootId) + " is not valid");
    }

    void ReadLibrary()
    {
        size_t at = pos - 1;
        int32_t id = I32("a library record");
        std::string name = String("a library name");
        if (id <= 0) Fail(at, "library id " + std::to_string(id) + " is not valid");
        if (!libraries.emplace(id, std::move(name)).second)
            Fail(at, "library id " + std::to_string(id) + " is defined twice");
    }

    int32_t ReadLibraryId(const char* what)
    {
        size_t at = pos;
        int32_t id = I32(what);
        if (!libraries.count(id)) Fail(at, "library id " + std::to_string(id) + " is not defined");
        return id;
    }

    void Define(size_t at, int32_t id, Object object)
    {
        if (id <= 0) Fail(at, "object id " + std::to_string(id) + " is not valid");
        if (!objects.emplace(id, std::move(object)).second)
            Fail(at, "object id " + std::to_string(id) + " is defined twice");
    }

    // Reads the record of the given type (its type byte already read) and returns the object's id.
    int32_t ReadObjectRecord(uint8_t type, size_t at, int depth)
    {
        if (depth > SaveFileFormat::MAX_DEPTH)
            Fail(at, "records nested deeper than " + std::to_string(SaveFileFormat::MAX_DEPTH));
        switch (type) {
        case CLASS_WITH_MEMBERS_AND_TYPES: return ReadClassWithMembersAndTypes(at, false, depth);
        case SYSTEM_CLASS_WITH_MEMBERS_AND_TYPES: return ReadClassWithMembersAndTypes(at, true, depth);
        case CLASS_WITH_ID: return ReadClassWithId(at, depth);
        case ARRAY: return ReadArray(at, depth);
        default: Fail(at, UnexpectedRecord(type, "an object record"));
        }
    }

    int32_t ReadClassWithMembersAndTypes(size_t at, bool system, int depth)
    {
        int32_t id = I32("a class record");
        size_t nameAt = pos;
        std::string name = String("a class name");
        ClassKind kind;
        if (!system && name == GLOBAL_SAVE_CLASS)
            kind = ClassKind::GlobalSave;
        else if (!system && name == CONTAINER_CLASS)
            kind = ClassKind::Container;
        else if (system && IsListClass(name))
            kind = ClassKind::List;
        else
            Fail(nameAt, "unexpected class \"" + name + "\"");

        std::span<const MemberSpec> members = MembersOf(kind);
        size_t countAt = pos;
        int32_t count = I32("a class record");
        if (count != static_cast<int32_t>(members.size()))
            Fail(countAt, "class \"" + name + "\" has " + std::to_string(count) + " members, expected " +
                              std::to_string(members.size()));

        ClassLayout layout{kind, std::vector<int>(members.size(), -1)};
        std::vector<bool> seen(members.size(), false);
        for (size_t i = 0; i < members.size(); ++i) {
            size_t memberAt = pos;
            std::string member = String("a member name");
            int slot = -1;
            for (size_t s = 0; s < members.size(); ++s)
                if (members[s].name == member) slot = static_cast<int>(s);
            if (slot < 0) Fail(memberAt, "class \"" + name + "\" has an unexpected member \"" + member + "\"");
            if (seen[static_cast<size_t>(slot)]) Fail(memberAt, "member \"" + member + "\" is listed twice");
            seen[static_cast<size_t>(slot)] = true;
            layout.slotOfMember[i] = slot;
        }
        std::vector<uint8_t> binaryTypes(members.size());
        for (size_t i = 0; i < members.size(); ++i)
            binaryTypes[i] = U8("member types");
        for (size_t i = 0; i < members.size(); ++i) {
            const MemberSpec& member = members[static_cast<size_t>(layout.slotOfMember[i])];
            size_t typeAt = pos;
            auto wrongType = [&]() { Fail(typeAt, "member \"" + std::string(member.name) + "\" has an unexpected type"); };
            if (binaryTypes[i] != member.type.binaryType) wrongType();
            switch (member.type.binaryType) {
            case TYPE_PRIMITIVE:
                if (U8("member types") != member.type.primitive) wrongType();
                break;
            case TYPE_STRING: break;
            case TYPE_SYSTEM_CLASS:
                if (!IsListClass(String("a member class name"))) wrongType();
                break;
            case TYPE_CLASS:
                if (String("a member class name") != member.type.className) wrongType();
                ReadLibraryId("a member's library id");
                break;
            }
        }
        if (!system) ReadLibraryId("a class record's library id");

        // Later records of the class may refer to this one for their layout.
        layouts[id] = layout;
        ClassObject object = ReadMembers(layout, depth);
        Define(at, id, std::move(object));
        return id;
    }

    int32_t ReadClassWithId(size_t at, int depth)
    {
        int32_t id = I32("a class record");
        size_t metaAt = pos;
        int32_t metadataId = I32("a class record");
        auto it = layouts.find(metadataId);
        if (it == layouts.end()) Fail(metaAt, "class record refers to undefined class metadata " + std::to_string(metadataId));
        ClassLayout layout = it->second;
        ClassObject object = ReadMembers(layout, depth);
        Define(at, id, std::move(object));
        return id;
    }

    bool IsListClass(const std::string& name) const
    {
        if (name.size() <= LIST_PREFIX.size() + LIST_SUFFIX.size()) return false;
        if (name.compare(0, LIST_PREFIX.size(), LIST_PREFIX) != 0) return false;
        if (name.compare(name.size() - LIST_SUFFIX.size(), LIST_SUFFIX.size(), LIST_SUFFIX) != 0) return false;
        std::string library = name.substr(LIST_PREFIX.size(), name.size() - LIST_PREFIX.size() - LIST_SUFFIX.size());
        for (const auto& [id, known] : libraries)
            if (known == library) return true;
        return false;
    }

    ClassObject ReadMembers(const ClassLayout& layout, int depth)
    {
        std::span<const MemberSpec> members = MembersOf(layout.kind);
        ClassObject object{layout.kind, {}};
        for (int slot : layout.slotOfMember) {
            const MemberType& type = members[static_cast<size_t>(slot)].type;
            switch (type.binaryType) {
            case TYPE_PRIMITIVE: object.slots[static_cast<size_t>(slot)] = ReadPrimitive(type.primitive); break;
            case TYPE_STRING: object.slots[static_cast<size_t>(slot)] = ReadStringValue(depth); break;
            default: object.slots[static_cast<size_t>(slot)] = ReadObjectValue(depth); break;
            }
        }
        return object;
    }

    PrimitiveValue ReadPrimitive(uint8_t primitive)
    {
        switch (primitive) {
        case BOOLEAN: {
            size_t at = pos;
            uint8_t b = U8("a bool");
            if (b > 1) Fail(at, "bool value " + std::to_string(b) + " is neither 0 nor 1");
            return {b};
        }
        case INT32:
        case SINGLE: return {U32("a member value")};
        case DATE_TIME: {
            size_t at = pos;
            uint64_t raw = U64("a date");
            if (!DateTime::FromBinaryRaw(static_cast<int64_t>(raw))) Fail(at, "date is out of range");
            return {raw};
        }
        }
        return {};
    }

    ObjectRef ReadStringValue(int depth)
    {
        size_t at = pos;
        uint8_t type = U8("a text value");
        switch (type) {
        case OBJECT_NULL: return {};
        case MEMBER_REFERENCE: return ReadReference(at);
        case OBJECT_STRING: {
            if (depth + 1 > SaveFileFormat::MAX_DEPTH)
                Fail(at, "records nested deeper than " + std::to_string(SaveFileFormat::MAX_DEPTH));
            int32_t id = I32("a text record");
            std::string value = String("a text");
            Define(at, id, StringObject{std::move(value)});
            return {id};
        }
        default: Fail(at, UnexpectedRecord(type, "a text"));
        }
    }

    ObjectRef ReadReference(size_t at)
    {
        int32_t id = I32("a reference");
        if (id <= 0) Fail(at, "reference to object id " + std::to_string(id) + ", which is not valid");
        references.emplace_back(id, at);
        return {id};
    }

    ObjectRef ReadObjectValue(int depth)
    {
        for (;;) {
            size_t at = pos;
            uint8_t type = U8("a member value");
            if (type == OBJECT_NULL) return {};
            if (type == MEMBER_REFERENCE) return ReadReference(at);
            if (type == LIBRARY) {
                ReadLibrary();
                continue;
            }
            if (!IsObjectRecord(type)) Fail(at, UnexpectedRecord(type, "an object"));
            return {ReadObjectRecord(type, at, depth + 1)};
        }
    }

    int32_t ReadArray(size_t at, int depth)
    {
        int32_t id = I32("an array record");
        size_t kindAt = pos;
        uint8_t arrayType = U8("an array record");
        if (arrayType != ARRAY_SINGLE) Fail(kindAt, "array of kind " + std::to_string(arrayType) + " (only single-dimension arrays are expected)");
        size_t rankAt = pos;
        int32_t rank = I32("an array record");
        if (rank != 1) Fail(rankAt, "array of rank " + std::to_string(rank) + " (only rank 1 is expected)");
        size_t lengthAt = pos;
        int32_t length = I32("an array record");
        if (length < 0) Fail(lengthAt, "array length " + std::to_string(length) + " is negative");
        size_t typeAt = pos;
        if (U8("an array record") != TYPE_CLASS) Fail(typeAt, "array of an unexpected element type");
        size_t classAt = pos;
        std::string element = String("an array element class name");
        if (element != CONTAINER_CLASS) Fail(classAt, "array of unexpected class \"" + element + "\"");
        ReadLibraryId("an array's library id");

        ArrayObject array;
        array.length = length;
        // Entries cost at least a byte each, except runs of nones; nothing is reserved up front.
        int32_t index = 0;
        while (index < length) {
            size_t entryAt = pos;
            uint8_t type = U8("an array entry");
            switch (type) {
            case OBJECT_NULL: ++index; break;
            case OBJECT_NULL_MULTIPLE_256:
            case OBJECT_NULL_MULTIPLE: {
                int64_t count = type == OBJECT_NULL_MULTIPLE_256 ? U8("a run of nones") : I32("a run of nones");
                if (count < 1 || count > length - index)
                    Fail(entryAt, "run of " + std::to_string(count) + " nones does not fit the array (" +
                                      std::to_string(length - index) + " entries left)");
                index += static_cast<int32_t>(count);
                break;
            }
            case MEMBER_REFERENCE: array.entries.emplace_back(index++, ReadReference(entryAt).id); break;
            case LIBRARY: ReadLibrary(); break;
            default:
                if (!IsObjectRecord(type)) Fail(entryAt, UnexpectedRecord(type, "an array entry"));
                array.entries.emplace_back(index++, ReadObjectRecord(type, entryAt, depth + 1));
                break;
            }
        }
        Define(at, id, std::move(array));
        return id;
    }

    // --- building the record ---------------------------------------------------------------------------

    template <typename T>
    const T& Lookup(int32_t id, const char* expected, const char* where)
    {
        auto it = objects.find(id);
        if (it == objects.end())
            throw DecodeError{std::string(where) + " refers to object " + std::to_string(id) + ", which is not defined"};
        if (const T* value = std::get_if<T>(&it->second)) return *value;
        throw DecodeError{std::string(where) + " refers to object " + std::to_string(id) + ", which is not " + expected};
    }

    const ClassObject& LookupClass(int32_t id, ClassKind kind, const char* expected, const char* where)
    {
        const ClassObject& object = Lookup<ClassObject>(id, expected, where);
        if (object.kind != kind)
            throw DecodeError{std::string(where) + " refers to object " + std::to_string(id) + ", which is not " + expected};
        return object;
    }

    static uint64_t Bits(const MemberValue& value) { return std::get<PrimitiveValue>(value).bits; }
    static int32_t Ref(const MemberValue& value) { return std::get<ObjectRef>(value).id; }

    std::optional<std::string> Text(const MemberValue& value, const char* where)
    {
        int32_t id = Ref(value);
        if (id == 0) return std::nullopt;
        return Lookup<StringObject>(id, "a text", where).value;
    }

    std::shared_ptr<SavedDataContainer> Container(int32_t id, const char* where)
    {
        if (auto it = containers.find(id); it != containers.end()) return it->second;
        const ClassObject& object = LookupClass(id, ClassKind::Container, "a Lumora.SavedDataContainer", where);
        auto container = std::make_shared<SavedDataContainer>();
        container->hash = static_cast<int32_t>(Bits(object.slots[HASH]));
        container->json = Text(object.slots[JSON], "a container's json");
        container->SetRestored(Bits(object.slots[RESTORED]) != 0);
        containers.emplace(id, container);
        return container;
    }

    // The containers among the array's first `count` entries, in order. Empty slots are skipped: the other
    // runtime leaves them where a container was dropped, and refusing them would throw the player's
    // progress away with them.
    GlobalSave::ContainerArray Containers(const ArrayObject& array, int32_t count, const char* where)
    {
        GlobalSave::ContainerArray result;
        for (const auto& [index, id] : array.entries) {
            if (index >= count) break;
            result.push_back(Container(id, where));
        }
        return result;
    }

    GlobalSave Resolve()
    {
        // Every reference must name an object of the file, whatever it is used for.
        for (const auto& [id, at] : references)
            if (!objects.count(id))
                Fail(at, "reference to object " + std::to_string(id) + ", which is not defined");

        const ClassObject& root = LookupClass(rootId, ClassKind::GlobalSave, "a Lumora.GlobalSave", "the root");
        GlobalSave save;
        save.buildId = Text(root.slots[BUILD_ID], "buildId");
        save.levelId = static_cast<int32_t>(Bits(root.slots[LEVEL_ID]));
        save.gameTime = std::bit_cast<float>(static_cast<uint32_t>(Bits(root.slots[GAME_TIME])));
        save.lastExitTime = *DateTime::FromBinaryRaw(static_cast<int64_t>(Bits(root.slots[LAST_EXIT_TIME])));
        save.lastFlushTime = std::bit_cast<float>(static_cast<uint32_t>(Bits(root.slots[LAST_FLUSH_TIME])));
        save.SetTime(std::bit_cast<float>(static_cast<uint32_t>(Bits(root.slots[TIME]))));

        if (int32_t arrayId = Ref(root.slots[SAVE_OBJECTS])) {
            const ArrayObject& array = Lookup<ArrayObject>(arrayId, "an array", "saveObjects");
            save.saveObjects = Containers(array, array.length, "saveObjects");
        }
        if (int32_t listId = Ref(root.slots[SAVE_OBJECTS_LIST])) {
            const ClassObject& list = LookupClass(listId, ClassKind::List, "a list of containers", "saveObjectsList");
            int32_t size = static_cast<int32_t>(Bits(list.slots[SIZE]));
            int32_t itemsId = Ref(list.slots[ITEMS]);
            int32_t capacity = 0;
            GlobalSave::ContainerArray items;
            if (itemsId) {
                const ArrayObject& array = Lookup<ArrayObject>(itemsId, "an array", "saveObjectsList._items");
                capacity = array.length;
                if (size < 0 || size > capacity)
                    throw DecodeError{"saveObjectsList has size " + std::to_string(size) + " but room for " +
                                      std::to_string(capacity)};
                items = Containers(array, size, "saveObjectsList._items");
            } else if (size != 0) {
                throw DecodeError{"saveObjectsList has size " + std::to_string(size) + " but no items"};
            }
            save.saveObjectsList.items = std::move(items);
            save.saveObjectsList.capacity = capacity;
            save.saveObjectsList.version = static_cast<int32_t>(Bits(list.slots[VERSION]));
        }
        return save;
    }

    std::span<const uint8_t> data;
    size_t pos = 0;
    int32_t rootId = 0;
    std::map<int32_t, std::string> libraries;
    std::unordered_map<int32_t, Object> objects;
    std::unordered_map<int32_t, ClassLayout> layouts;
    std::vector<std::pair<int32_t, size_t>> references; // (id, offset) of every reference
    std::unordered_map<int32_t, std::shared_ptr<SavedDataContainer>> containers;
};

} // namespace

GlobalSave Read(std::span<const uint8_t> bytes)
{
    return Reader(bytes).Read();
}

} // namespace Lumora::Internal::SaveFile
