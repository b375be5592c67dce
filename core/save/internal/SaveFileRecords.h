#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The records and classes of the save file's object graph, shared by its reader and writer.
namespace Lumora::Internal::SaveFile {

// Record types of the format, as far as this graph needs them; the others are named for error messages.
enum Record : uint8_t
{
    HEADER = 0,
    CLASS_WITH_ID = 1,
    SYSTEM_CLASS_WITH_MEMBERS = 2,
    CLASS_WITH_MEMBERS = 3,
    SYSTEM_CLASS_WITH_MEMBERS_AND_TYPES = 4,
    CLASS_WITH_MEMBERS_AND_TYPES = 5,
    OBJECT_STRING = 6,
    ARRAY = 7,
    MEMBER_PRIMITIVE_TYPED = 8,
    MEMBER_REFERENCE = 9,
    OBJECT_NULL = 10,
    MESSAGE_END = 11,
    LIBRARY = 12,
    OBJECT_NULL_MULTIPLE_256 = 13,
    OBJECT_NULL_MULTIPLE = 14,
    ARRAY_SINGLE_PRIMITIVE = 15,
    ARRAY_SINGLE_OBJECT = 16,
    ARRAY_SINGLE_STRING = 17,
    METHOD_CALL = 21,
    METHOD_RETURN = 22,
};

enum BinaryType : uint8_t
{
    TYPE_PRIMITIVE = 0,
    TYPE_STRING = 1,
    TYPE_OBJECT = 2,
    TYPE_SYSTEM_CLASS = 3,
    TYPE_CLASS = 4,
};

enum Primitive : uint8_t
{
    BOOLEAN = 1,
    INT32 = 8,
    SINGLE = 11,
    DATE_TIME = 13,
};

inline constexpr uint8_t ARRAY_SINGLE = 0;

inline constexpr std::string_view GLOBAL_SAVE_CLASS = "Lumora.GlobalSave";
inline constexpr std::string_view CONTAINER_CLASS = "Lumora.SavedDataContainer";
inline constexpr std::string_view CONTAINER_ARRAY_CLASS = "Lumora.SavedDataContainer[]";
inline constexpr std::string_view LIST_PREFIX = "System.Collections.Generic.List`1[[Lumora.SavedDataContainer, ";
inline constexpr std::string_view LIST_SUFFIX = "]]";

inline std::string ListClassName(std::string_view libraryName)
{
    return std::string(LIST_PREFIX) + std::string(libraryName) + std::string(LIST_SUFFIX);
}

// The classes of the graph and their members.

enum class ClassKind { GlobalSave, Container, List };

// What a member holds: a primitive of the given type, a text, or an object of the given class.
struct MemberType
{
    uint8_t binaryType;
    uint8_t primitive = 0;            // for TYPE_PRIMITIVE
    std::string_view className = {};  // for TYPE_CLASS (the list's class name depends on the library)
};

struct MemberSpec
{
    std::string_view name;
    MemberType type;
};

// Members in the order the formatters write them; the reader accepts any order.
inline constexpr std::array<MemberSpec, 8> GLOBAL_SAVE_MEMBERS = {{
    {"buildId", {TYPE_STRING}},
    {"levelId", {TYPE_PRIMITIVE, INT32}},
    {"saveObjects", {TYPE_CLASS, 0, CONTAINER_ARRAY_CLASS}},
    {"saveObjectsList", {TYPE_SYSTEM_CLASS}},
    {"gameTime", {TYPE_PRIMITIVE, SINGLE}},
    {"lastExitTime", {TYPE_PRIMITIVE, DATE_TIME}},
    {"lastFlushTime", {TYPE_PRIMITIVE, SINGLE}},
    {"<Time>k__BackingField", {TYPE_PRIMITIVE, SINGLE}},
}};
enum GlobalSaveSlot { BUILD_ID, LEVEL_ID, SAVE_OBJECTS, SAVE_OBJECTS_LIST, GAME_TIME, LAST_EXIT_TIME, LAST_FLUSH_TIME, TIME };

inline constexpr std::array<MemberSpec, 3> CONTAINER_MEMBERS = {{
    {"hash", {TYPE_PRIMITIVE, INT32}},
    {"json", {TYPE_STRING}},
    {"<Restored>k__BackingField", {TYPE_PRIMITIVE, BOOLEAN}},
}};
enum ContainerSlot { HASH, JSON, RESTORED };

inline constexpr std::array<MemberSpec, 3> LIST_MEMBERS = {{
    {"_items", {TYPE_CLASS, 0, CONTAINER_ARRAY_CLASS}},
    {"_size", {TYPE_PRIMITIVE, INT32}},
    {"_version", {TYPE_PRIMITIVE, INT32}},
}};
enum ListSlot { ITEMS, SIZE, VERSION };

inline std::span<const MemberSpec> MembersOf(ClassKind kind)
{
    switch (kind) {
    case ClassKind::GlobalSave: return GLOBAL_SAVE_MEMBERS;
    case ClassKind::Container: return CONTAINER_MEMBERS;
    case ClassKind::List: return LIST_MEMBERS;
    }
    return {};
}

} // namespace Lumora::Internal::SaveFile
