#pragma once

// Fields typed by a base class that hold subclasses: the start-up module list, an enemy's scenarios.
//
//     struct InitModule { virtual ~InitModule() = default; virtual void Fields(FieldVisitor& v); ... };
//     struct TweenInitModule : InitModule { ... };
//     REGISTER_SUBTYPE(InitModule, TweenInitModule);              // in TweenInitModule.cpp
//
//     std::vector<std::unique_ptr<InitModule>> initModules;       // v("initModules", initModules);
//     std::unique_ptr<InitModule> fallbackModule;                 // v("fallbackModule", fallbackModule);
//
// In content each element names its registered type:
//     "initModules": [{"$type": "TweenInitModule", "tweensUpdateCount": 300}, ...]
// The loader refuses an element without "$type", a type that is not registered, and a type that is not
// registered as deriving from the field's base. A copy (Instantiate, CopyFields) builds a new object of the
// same type and copies it through its own Fields list; writing emits "$type" beside the fields.

#include "engine/base/Log.h"
#include "engine/content/FieldVisitor.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Engine {

namespace Internal {

/// One (base, subtype) pair, registered by REGISTER_SUBTYPE.
struct SubtypeEntry
{
    std::type_index base;
    std::type_index type;
    std::string baseName;
    std::string typeName;
    /// A new default object of the subtype, as a pointer to the base (owned by the caller).
    void* (*create)();
};

struct SubtypeRegistrar
{
    SubtypeRegistrar(std::type_index base, std::type_index type, const char* baseName, const char* typeName,
                     void* (*create)());
};

/// The entry of typeName registered under base; null when there is none.
const SubtypeEntry* FindSubtype(std::type_index base, std::string_view typeName);
/// The entry of the dynamic type of an object registered under base; null when there is none.
const SubtypeEntry* FindSubtype(std::type_index base, std::type_index type);
/// Whether some base registered typeName (to tell "unknown" from "not derived").
bool IsKnownSubtypeName(std::string_view typeName);
/// The name of a base as its registrations give it ("" when nothing was registered under it).
std::string BaseTypeName(std::type_index base);

template <class Base, class Type> void* CreateSubtype()
{
    return static_cast<Base*>(new Type());
}

/// The "$type" key of an element.
inline constexpr const char* TYPE_KEY = "$type";

/// Reads one polymorphic element: an object with "$type" and the fields of that type.
template <class Base> std::unique_ptr<Base> ReadSubtype(const nlohmann::json& j, ReadContext& ctx)
{
    std::string baseName = BaseTypeName(typeid(Base));
    if (baseName.empty()) baseName = "its base type";
    if (!j.is_object()) FailType(ctx, ("an object with \"$type\" naming a kind of " + baseName).c_str(), j);
    auto typeIt = j.find(TYPE_KEY);
    if (typeIt == j.end() || !typeIt->is_string()) {
        ctx.Fail(std::string("missing \"$type\": each element names its type, a kind of ") + baseName);
    }
    const std::string typeName = typeIt->get<std::string>();
    const SubtypeEntry* entry = FindSubtype(typeid(Base), typeName);
    if (!entry) {
        ctx.path.emplace_back(TYPE_KEY);
        if (IsKnownSubtypeName(typeName)) ctx.Fail("type '" + typeName + "' is not a kind of " + baseName);
        ctx.Fail("unknown type '" + typeName + "' (expected a registered kind of " + baseName + ")");
    }
    std::unique_ptr<Base> value(static_cast<Base*>(entry->create()));
    JsonReadVisitor reader(j, ctx, {TYPE_KEY});
    value->Fields(reader);
    reader.Finish();
    return value;
}

template <class Base> nlohmann::json WriteSubtype(const Base& value, WriteContext& ctx)
{
    JsonWriteVisitor writer(ctx);
    const_cast<Base&>(value).Fields(writer);
    const SubtypeEntry* entry = FindSubtype(typeid(Base), typeid(value));
    writer.result[TYPE_KEY] = entry ? entry->typeName : std::string(typeid(value).name());
    return writer.result;
}

/// A deep copy through the object's own Fields list; null (with an error) for a type nobody registered.
template <class Base> std::unique_ptr<Base> CloneSubtype(const Base* source)
{
    if (!source) return nullptr;
    const SubtypeEntry* entry = FindSubtype(typeid(Base), typeid(*source));
    if (!entry) {
        Log::Error(std::string("[Content]: a ") + typeid(*source).name() +
                   " cannot be copied: register it with REGISTER_SUBTYPE");
        return nullptr;
    }
    std::unique_ptr<Base> copy(static_cast<Base*>(entry->create()));
    Base* from = const_cast<Base*>(source);
    CopyFieldsErased([from](FieldVisitor& v) { from->Fields(v); },
                     [&copy](FieldVisitor& v) { copy->Fields(v); });
    return copy;
}

template <class Base> void RemapSubtype(Base* value, const RemapTable& table)
{
    if (!value) return;
    RemapVisitor remap(table);
    value->Fields(remap);
}

template <class Base> std::string SubtypeFieldName()
{
    std::string baseName = BaseTypeName(typeid(Base));
    return (baseName.empty() ? std::string("polymorphic record") : baseName) + " (by \"$type\")";
}

} // namespace Internal

/// Makes Type loadable wherever a field holds a Base: content names it as "$type": "Type". Put it in the
/// type's .cpp file; a type may be registered under several bases.
#define REGISTER_SUBTYPE(Base, Type)                                                                         \
    static_assert(std::is_base_of_v<Base, Type>, #Type " must derive from " #Base);                          \
    static ::Engine::Internal::SubtypeRegistrar sudsfireSubtype_##Base##_##Type(                             \
        typeid(Base), typeid(Type), #Base, #Type, &::Engine::Internal::CreateSubtype<Base, Type>)

/// One owned object of a registered subtype, or none (null in content).
template <class Base>
requires(HasFields<Base>&& std::has_virtual_destructor_v<Base>) struct FieldTraits<std::unique_ptr<Base>>
{
    static std::string Name() { return Internal::SubtypeFieldName<Base>(); }
    static void Read(const nlohmann::json& j, std::unique_ptr<Base>& v, ReadContext& ctx)
    {
        if (j.is_null()) {
            v.reset();
            return;
        }
        v = Internal::ReadSubtype<Base>(j, ctx);
    }
    static nlohmann::json Write(const std::unique_ptr<Base>& v, WriteContext& ctx)
    {
        if (!v) return nullptr;
        return Internal::WriteSubtype<Base>(*v, ctx);
    }
    static void Assign(std::unique_ptr<Base>& destination, const std::unique_ptr<Base>& source)
    {
        if (&destination == &source) return;
        destination = Internal::CloneSubtype<Base>(source.get());
    }
    static void Remap(std::unique_ptr<Base>& v, const RemapTable& table)
    {
        Internal::RemapSubtype(v.get(), table);
    }
};

/// An ordered list of owned objects of registered subtypes; every element names its type.
template <class Base>
requires(HasFields<Base>&&
             std::has_virtual_destructor_v<Base>) struct FieldTraits<std::vector<std::unique_ptr<Base>>>
{
    static std::string Name() { return "list of " + Internal::SubtypeFieldName<Base>(); }
    static void Read(const nlohmann::json& j, std::vector<std::unique_ptr<Base>>& v, ReadContext& ctx)
    {
        if (!j.is_array()) Internal::FailType(ctx, "a list", j);
        std::vector<std::unique_ptr<Base>> result;
        result.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.path.push_back("[" + std::to_string(i) + "]");
            result.push_back(Internal::ReadSubtype<Base>(j[i], ctx));
            ctx.path.pop_back();
        }
        v = std::move(result);
    }
    static nlohmann::json Write(const std::vector<std::unique_ptr<Base>>& v, WriteContext& ctx)
    {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& e : v)
            a.push_back(e ? Internal::WriteSubtype<Base>(*e, ctx) : nlohmann::json());
        return a;
    }
    static void Assign(std::vector<std::unique_ptr<Base>>& destination,
                       const std::vector<std::unique_ptr<Base>>& source)
    {
        if (&destination == &source) return;
        std::vector<std::unique_ptr<Base>> copy;
        copy.reserve(source.size());
        for (const auto& e : source)
            copy.push_back(Internal::CloneSubtype<Base>(e.get()));
        destination = std::move(copy);
    }
    static void Remap(std::vector<std::unique_ptr<Base>>& v, const RemapTable& table)
    {
        for (auto& e : v)
            Internal::RemapSubtype(e.get(), table);
    }
};

} // namespace Engine
