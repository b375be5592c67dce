#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Lumora {

/// Visits the stored fields of a save object, by name, in their declared order. The JSON snapshot of a
/// save object is written and read through it.
class SaveFields
{
public:
    virtual ~SaveFields() = default;
    virtual void operator()(const char* name, int32_t& value) = 0;
    virtual void operator()(const char* name, int64_t& value) = 0;
    virtual void operator()(const char* name, float& value) = 0;
    virtual void operator()(const char* name, double& value) = 0;
    virtual void operator()(const char* name, bool& value) = 0;
    virtual void operator()(const char* name, std::string& value) = 0;
    /// A text that can be none (JSON null).
    virtual void operator()(const char* name, std::optional<std::string>& value) = 0;
};

/// A save object: a small plain record kept in the save file as the JSON snapshot of its stored fields.
/// Obtained from SaveController::GetSaveObject and changed in place.
class ISaveObject
{
public:
    virtual ~ISaveObject() = default;

    /// Called on every save just before the snapshot is taken, to copy live state into stored fields.
    virtual void Flush() = 0;

    /// Lists the stored fields: `fields("value", value);` Names are the JSON member names.
    virtual void Fields(SaveFields& fields) = 0;

    /// The text form shown by SaveController::Info: the JSON snapshot unless a type says otherwise.
    virtual std::string ToString() const;
};

/// A type GetSaveObject can hand out: a save object with a default state.
template <typename T>
concept SaveObjectType = std::derived_from<T, ISaveObject> && std::default_initializable<T>;

/// The compact JSON snapshot of the object's stored fields, members in field order: {"value":0}.
std::string ToSaveJson(const ISaveObject& object);

/// Overwrites the fields named in the JSON object; missing members keep their values. Returns false with
/// a reason when the text is not a JSON object or a member has the wrong type (the other members are read).
bool FromSaveJson(ISaveObject& object, std::string_view json, std::string* error = nullptr);

} // namespace Lumora
