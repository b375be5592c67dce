#pragma once

#include "engine/scene/Object.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <limits>
#include <string>
#include <unordered_map>

namespace Engine {

class FieldVisitor;

/// Authoring metadata of a field: its group in the authoring view, when it is shown, and the range of
/// values content may give it.
struct FieldMeta
{
    const char* group = nullptr;  // heading the field is listed under
    const char* showIf = nullptr; // condition on other fields, e.g. "behavior == Running"
    const char* help = nullptr;   // one line for the authoring view
    /// Inclusive bounds of a number field, or of every number of a vector or list field. Reading content
    /// refuses a value outside them; infinite bounds are open.
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();

    /// Only a range: `v("mass", mass_, FieldMeta::Range(0.0001))`.
    static constexpr FieldMeta Range(double min, double max = std::numeric_limits<double>::infinity())
    {
        FieldMeta m;
        m.min = min;
        m.max = max;
        return m;
    }
    bool HasRange() const
    {
        constexpr double INF = std::numeric_limits<double>::infinity();
        return min > -INF || max < INF;
    }
    bool InRange(double value) const { return value >= min && value <= max; }
    /// "[0, 1]", "[0.0001, inf)", "(-inf, 10]"; empty without a range.
    std::string RangeText() const;
};

/// Maps objects of a copied tree to their copies (Instantiate).
using RemapTable = std::unordered_map<const Object*, Object*>;

// Reading and writing content is engine/content's business; a field type only carries its entry points.
struct ReadContext;
struct WriteContext;

/// How one field type is read, written, copied and remapped. One instance per type.
struct FieldType
{
    std::string name;
    void (*read)(const nlohmann::json& json, void* value, ReadContext& ctx) = nullptr;
    nlohmann::json (*write)(const void* value, WriteContext& ctx) = nullptr;
    void (*assign)(void* dst, const void* src) = nullptr;
    /// Null for types that hold no references.
    void (*remap)(void* value, const RemapTable& table) = nullptr;
};

template <class T>
struct FieldTraits; // specialised for every supported field type (engine/content/FieldVisitor.h)

/// The field type of T, built from its traits (defined with them in engine/content/FieldVisitor.h).
template <class T>
const FieldType& FieldTypeOf();

/// Walks the fields a component or data asset lists in `Fields(FieldVisitor&)`:
///     void Fields(FieldVisitor& v) { v("hitsToKill", hitsToKill); v("behavior", behavior); }
/// One list serves loading, Instantiate, saving back, validation and describe. A file that writes a Fields
/// list includes engine/content/FieldVisitor.h, where the field types are defined; walking one through the
/// virtual `Fields` (as Instantiate does) needs only this header.
class FieldVisitor
{
public:
    virtual ~FieldVisitor() = default;

    template <class T>
    void operator()(const char* name, T& value, FieldMeta meta = {})
    {
        Visit(name, &value, FieldTypeOf<T>(), meta);
    }

    virtual void Visit(const char* name, void* value, const FieldType& type, const FieldMeta& meta) = 0;
};

/// Anything with a Fields list: nested records and data assets.
template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) { t.Fields(v); };

/// Names of an enum's values for content, in value order from 0: specialise with REGISTER_ENUM_NAMES.
template <class E>
struct EnumNames
{
    static constexpr const char* const* names = nullptr;
    static constexpr int count = 0;
};

#define REGISTER_ENUM_NAMES(Enum, ...)                                                                       \
    template <>                                                                                              \
    struct Engine::EnumNames<Enum>                                                                           \
    {                                                                                                        \
        static constexpr const char* list[] = {__VA_ARGS__};                                                 \
        static constexpr const char* const* names = list;                                                    \
        static constexpr int count = sizeof(list) / sizeof(list[0]);                                         \
    };

/// The values of an enum whose names are not numbered 0, 1, 2 ...: specialise with REGISTER_ENUM_VALUES
/// after REGISTER_ENUM_NAMES, one value for each name, in the names' order.
template <class E>
struct EnumValues
{
    static constexpr const int* values = nullptr;
    static constexpr int count = 0;
};

#define REGISTER_ENUM_VALUES(Enum, ...)                                                                      \
    template <>                                                                                              \
    struct Engine::EnumValues<Enum>                                                                          \
    {                                                                                                        \
        static constexpr int list[] = {__VA_ARGS__};                                                         \
        static constexpr const int* values = list;                                                           \
        static constexpr int count = sizeof(list) / sizeof(list[0]);                                         \
        static_assert(sizeof(list) / sizeof(list[0]) == Engine::EnumNames<Enum>::count,                      \
                      "REGISTER_ENUM_VALUES needs one value for each of the enum's names");                  \
    };

/// The value of an enum's name at `index` (the index itself for an enum numbered from 0).
template <class E>
constexpr int EnumValueAt(int index)
{
    if constexpr (EnumValues<E>::count > 0)
        return EnumValues<E>::values[index];
    else
        return index;
}

/// The index of an enum value's name, or -1 when the value has no name.
template <class E>
constexpr int EnumIndexOf(int value)
{
    for (int i = 0; i < EnumNames<E>::count; ++i)
        if (EnumValueAt<E>(i) == value) return i;
    return -1;
}

/// The name of an enum value, or null when it has none.
template <class E>
constexpr const char* EnumName(E value)
{
    int i = EnumIndexOf<E>(static_cast<int>(value));
    return i < 0 ? nullptr : EnumNames<E>::names[i];
}

/// Rewrites references that point into a copied tree.
class RemapVisitor : public FieldVisitor
{
public:
    explicit RemapVisitor(const RemapTable& table) : table_(table) {}
    void Visit(const char* name, void* value, const FieldType& type, const FieldMeta& meta) override;

private:
    const RemapTable& table_;
};

/// Copies every listed field of one object onto another of the same type (through both Fields lists).
template <class T>
void CopyFields(T& source, T& destination);
void CopyFieldsErased(const std::function<void(FieldVisitor&)>& sourceFields,
                      const std::function<void(FieldVisitor&)>& destinationFields);

template <class T>
void CopyFields(T& source, T& destination)
{
    CopyFieldsErased([&](FieldVisitor& v) { source.Fields(v); },
                     [&](FieldVisitor& v) { destination.Fields(v); });
}

} // namespace Engine
