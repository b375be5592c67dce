#pragma once

#include "engine/base/Math.h"
#include "engine/content/ContentError.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Object.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Engine {

class GameObject;

/// Resolves references while reading: paths inside the prefab being read, prefabs and assets by name.
struct ReadContext
{
    std::string file;
    std::vector<std::string> path;
    /// Object at a path below the root of the prefab being read ("" is the root); null when absent.
    std::function<Object*(std::string_view path)> findObject;
    /// A prefab template by name; null when it cannot be loaded (the reason goes to error).
    std::function<GameObject*(std::string_view name, std::string& error)> findPrefab;

    std::string PathText() const;
    [[noreturn]] void Fail(const std::string& message) const;
};

/// Names objects while writing: the path of a referenced object below the root of what is being written.
struct WriteContext
{
    std::function<std::string(const Object* object)> pathOf;
};

// ---- visitors used by the engine ----

/// Reads fields from a JSON object; unknown keys are an error (typos in content must not pass silently),
/// and so is a number outside its field's range.
class JsonReadVisitor : public FieldVisitor
{
public:
    JsonReadVisitor(const nlohmann::json& object, ReadContext& ctx, std::vector<std::string> ignoredKeys = {});
    void Visit(const char* name, void* value, const FieldType& type, const FieldMeta& meta) override;
    /// Fails on keys that named no field.
    void Finish();

private:
    const nlohmann::json& object_;
    ReadContext& ctx_;
    std::vector<std::string> seen_;
};

class JsonWriteVisitor : public FieldVisitor
{
public:
    explicit JsonWriteVisitor(WriteContext& ctx) : ctx_(ctx) {}
    void Visit(const char* name, void* value, const FieldType& type, const FieldMeta& meta) override;
    nlohmann::json result = nlohmann::json::object();

private:
    WriteContext& ctx_;
};

/// Lists field names, types and metadata.
class DescribeVisitor : public FieldVisitor
{
public:
    struct Entry
    {
        std::string name, type, group, showIf, help;
        /// The values content may give the field, as FieldMeta::RangeText writes it ("[0, 1]"); empty when
        /// any value goes.
        std::string range;
        double min = -std::numeric_limits<double>::infinity(); // inclusive; -inf when unbounded
        double max = std::numeric_limits<double>::infinity();  // inclusive; inf when unbounded
    };
    void Visit(const char* name, void* value, const FieldType& type, const FieldMeta& meta) override;
    std::vector<Entry> entries;
};

// ---- field traits ----

namespace Internal {
[[noreturn]] void FailType(ReadContext& ctx, const char* expected, const nlohmann::json& got);
[[noreturn]] void FailIntegerRange(ReadContext& ctx, const nlohmann::json& got, long double min, long double max);
std::string DemangledName(const std::type_info& info); // engine/scene/GameObject.h
/// For readers of hand-written descriptions: "unknown key 'x' (keys: a, b)" for the first key of an object
/// that is not among `known`, empty when there is none (or it is no object). A typo must not pass silently.
std::string UnknownKeyError(const nlohmann::json& object, std::initializer_list<std::string_view> known);
std::string UnknownKeyError(const nlohmann::json& object, const std::vector<std::string>& known);
float ReadFloat(const nlohmann::json& j, ReadContext& ctx);
std::string JsonTypeName(const nlohmann::json& j);

template <class T>
void AssignDefault(void* dst, const void* src)
{
    *static_cast<T*>(dst) = *static_cast<const T*>(src);
}

template <class T>
FieldType MakeFieldType(std::string name)
{
    FieldType t;
    t.name = std::move(name);
    t.read = [](const nlohmann::json& j, void* v, ReadContext& ctx) { FieldTraits<T>::Read(j, *static_cast<T*>(v), ctx); };
    t.write = [](const void* v, WriteContext& ctx) { return FieldTraits<T>::Write(*static_cast<const T*>(v), ctx); };
    // Types that cannot be assigned plainly (owned polymorphic records) bring their own deep copy.
    if constexpr (requires(T& d, const T& s) { FieldTraits<T>::Assign(d, s); }) {
        t.assign = [](void* d, const void* s) {
            FieldTraits<T>::Assign(*static_cast<T*>(d), *static_cast<const T*>(s));
        };
    } else {
        t.assign = &AssignDefault<T>;
    }
    if constexpr (requires(T& x, const RemapTable& r) { FieldTraits<T>::Remap(x, r); }) {
        t.remap = [](void* v, const RemapTable& r) { FieldTraits<T>::Remap(*static_cast<T*>(v), r); };
    }
    return t;
}
} // namespace Internal

template <class T>
const FieldType& FieldTypeOf()
{
    static const FieldType type = Internal::MakeFieldType<T>(FieldTraits<T>::Name());
    return type;
}

template <>
struct FieldTraits<bool>
{
    static std::string Name() { return "bool"; }
    static void Read(const nlohmann::json& j, bool& v, ReadContext& ctx)
    {
        if (!j.is_boolean()) Internal::FailType(ctx, "a boolean", j);
        v = j.get<bool>();
    }
    static nlohmann::json Write(bool v, WriteContext&) { return v; }
};

template <std::integral T>
    requires(!std::is_same_v<T, bool>)
struct FieldTraits<T>
{
    static std::string Name() { return "int"; }
    static void Read(const nlohmann::json& j, T& v, ReadContext& ctx)
    {
        // The value must fit the field: a wrapped number is a different number.
        if (j.is_number_unsigned()) {
            if (j.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<T>::max()))
                Internal::FailIntegerRange(ctx, j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
            v = static_cast<T>(j.get<unsigned long long>());
            return;
        }
        if (j.is_number_integer()) {
            long long n = j.get<long long>();
            if ((std::is_unsigned_v<T> && n < 0) ||
                (std::is_signed_v<T> && (n < static_cast<long long>(std::numeric_limits<T>::min()) ||
                                         n > static_cast<long long>(std::numeric_limits<T>::max()))))
                Internal::FailIntegerRange(ctx, j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
            v = static_cast<T>(n);
            return;
        }
        if (j.is_number_float() && std::trunc(j.get<double>()) == j.get<double>()) {
            double d = j.get<double>();
            if (!(d >= static_cast<double>(std::numeric_limits<T>::min()) &&
                  d <= static_cast<double>(std::numeric_limits<T>::max())))
                Internal::FailIntegerRange(ctx, j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
            v = static_cast<T>(d);
            return;
        }
        Internal::FailType(ctx, "an integer", j);
    }
    static nlohmann::json Write(T v, WriteContext&) { return v; }
};

template <std::floating_point T>
struct FieldTraits<T>
{
    static std::string Name() { return "float"; }
    static void Read(const nlohmann::json& j, T& v, ReadContext& ctx) { v = static_cast<T>(Internal::ReadFloat(j, ctx)); }
    static nlohmann::json Write(T v, WriteContext&) { return v; }
};

template <>
struct FieldTraits<std::string>
{
    static std::string Name() { return "string"; }
    static void Read(const nlohmann::json& j, std::string& v, ReadContext& ctx)
    {
        if (!j.is_string()) Internal::FailType(ctx, "a string", j);
        v = j.get<std::string>();
    }
    static nlohmann::json Write(const std::string& v, WriteContext&) { return v; }
};

template <class E>
    requires std::is_enum_v<E>
struct FieldTraits<E>
{
    static std::string Name()
    {
        std::string n = "enum";
        if (EnumNames<E>::count > 0) {
            n += " (";
            for (int i = 0; i < EnumNames<E>::count; ++i) n += (i ? ", " : "") + std::string(EnumNames<E>::names[i]);
            n += ")";
        }
        return n;
    }
    static void Read(const nlohmann::json& j, E& v, ReadContext& ctx)
    {
        if (j.is_number_integer()) {
            // A named enum takes only the numbers of its names.
            long long n = j.get<long long>();
            if (EnumNames<E>::count > 0 &&
                (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max() ||
                 EnumIndexOf<E>(static_cast<int>(n)) < 0))
                ctx.Fail(j.dump() + " is not a value of " + Name());
            v = static_cast<E>(n);
            return;
        }
        if (j.is_string() && EnumNames<E>::count > 0) {
            std::string s = j.get<std::string>();
            for (int i = 0; i < EnumNames<E>::count; ++i) {
                if (s == EnumNames<E>::names[i]) {
                    v = static_cast<E>(EnumValueAt<E>(i));
                    return;
                }
            }
            ctx.Fail("unknown value '" + s + "', expected one of " + Name());
        }
        Internal::FailType(ctx, EnumNames<E>::count > 0 ? "an enum name or number" : "an enum number", j);
    }
    static nlohmann::json Write(E v, WriteContext&)
    {
        if (const char* name = EnumName(v)) return name;
        return static_cast<int>(v);
    }
};

namespace Internal {
void ReadFloats(const nlohmann::json& j, float* out, int minCount, int maxCount, ReadContext& ctx, const char* what);
}

template <>
struct FieldTraits<Vector2>
{
    static std::string Name() { return "Vector2"; }
    static void Read(const nlohmann::json& j, Vector2& v, ReadContext& ctx)
    {
        Internal::ReadFloats(j, &v.x, 2, 2, ctx, "[x, y]");
    }
    static nlohmann::json Write(Vector2 v, WriteContext&) { return {v.x, v.y}; }
};
template <>
struct FieldTraits<Vector3>
{
    static std::string Name() { return "Vector3"; }
    static void Read(const nlohmann::json& j, Vector3& v, ReadContext& ctx)
    {
        Internal::ReadFloats(j, &v.x, 3, 3, ctx, "[x, y, z]");
    }
    static nlohmann::json Write(Vector3 v, WriteContext&) { return {v.x, v.y, v.z}; }
};
template <>
struct FieldTraits<Vector4>
{
    static std::string Name() { return "Vector4"; }
    static void Read(const nlohmann::json& j, Vector4& v, ReadContext& ctx)
    {
        Internal::ReadFloats(j, &v.x, 4, 4, ctx, "[x, y, z, w]");
    }
    static nlohmann::json Write(Vector4 v, WriteContext&) { return {v.x, v.y, v.z, v.w}; }
};
/// Rotations are written as Euler angles in degrees; four numbers read as x, y, z, w.
template <>
struct FieldTraits<Quaternion>
{
    static std::string Name() { return "rotation (Euler degrees)"; }
    static void Read(const nlohmann::json& j, Quaternion& q, ReadContext& ctx);
    static nlohmann::json Write(Quaternion q, WriteContext&);
};
/// Colours as [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldTraits<Color>
{
    static std::string Name() { return "Color"; }
    static void Read(const nlohmann::json& j, Color& c, ReadContext& ctx);
    static nlohmann::json Write(Color c, WriteContext&);
};
template <>
struct FieldTraits<Rect>
{
    static std::string Name() { return "Rect"; }
    static void Read(const nlohmann::json& j, Rect& r, ReadContext& ctx)
    {
        Internal::ReadFloats(j, &r.x, 4, 4, ctx, "[x, y, width, height]");
    }
    static nlohmann::json Write(Rect r, WriteContext&) { return {r.x, r.y, r.width, r.height}; }
};

template <class T>
struct FieldTraits<std::vector<T>>
{
    static std::string Name() { return "list of " + FieldTraits<T>::Name(); }
    static void Read(const nlohmann::json& j, std::vector<T>& v, ReadContext& ctx)
    {
        if (!j.is_array()) Internal::FailType(ctx, "a list", j);
        std::vector<T> result(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.path.push_back("[" + std::to_string(i) + "]");
            FieldTraits<T>::Read(j[i], result[i], ctx);
            ctx.path.pop_back();
        }
        v = std::move(result);
    }
    static nlohmann::json Write(const std::vector<T>& v, WriteContext& ctx)
    {
        nlohmann::json a = nlohmann::json::array();
        for (const T& e : v) a.push_back(FieldTraits<T>::Write(e, ctx));
        return a;
    }
    static void Remap(std::vector<T>& v, const RemapTable& table)
        requires requires(T& x, const RemapTable& r) { FieldTraits<T>::Remap(x, r); }
    {
        for (T& e : v) FieldTraits<T>::Remap(e, table);
    }
};

/// A nested record (or data asset value) with its own Fields list, as a JSON object.
template <HasFields T>
struct FieldTraits<T>
{
    static std::string Name() { return "record"; }
    static void Read(const nlohmann::json& j, T& v, ReadContext& ctx)
    {
        if (!j.is_object()) Internal::FailType(ctx, "an object", j);
        JsonReadVisitor reader(j, ctx);
        v.Fields(reader);
        reader.Finish();
    }
    static nlohmann::json Write(const T& v, WriteContext& ctx)
    {
        JsonWriteVisitor writer(ctx);
        const_cast<T&>(v).Fields(writer);
        return writer.result;
    }
    static void Remap(T& v, const RemapTable& table)
    {
        RemapVisitor remap(table);
        v.Fields(remap);
    }
};

namespace Internal {
Object* ResolveObjectReference(const nlohmann::json& j, ReadContext& ctx);
nlohmann::json WriteObjectReference(const Object* object, WriteContext& ctx);
/// The component of a referenced object that a typed reference wants (the object itself for GameObject).
template <class T>
T* Narrow(Object* o)
{
    if (!o) return nullptr;
    if (T* t = dynamic_cast<T*>(o)) return t;
    return nullptr;
}
Object* OwnerGameObject(Object* o);
template <class T>
T* FindOn(Object* o);
} // namespace Internal

/// A reference to an object in the same prefab (a path from its root: "Rig/Left Hand IK", "" for the root)
/// or to another prefab ("@prefabs/projectile"). For a component type, the first such component of the
/// object at that path.
template <class T>
struct FieldTraits<Ref<T>>
{
    static std::string Name() { return "reference"; }
    static void Read(const nlohmann::json& j, Ref<T>& v, ReadContext& ctx)
    {
        if (j.is_null()) {
            v.Reset();
            return;
        }
        Object* o = Internal::ResolveObjectReference(j, ctx);
        T* t = Internal::FindOn<T>(o);
        if (!t)
            ctx.Fail("the object at '" + j.get<std::string>() + "' has no " + Internal::DemangledName(typeid(T)) +
                     (std::is_same_v<T, GameObject> ? "" : " component"));
        v.Reset(t);
    }
    static nlohmann::json Write(const Ref<T>& v, WriteContext& ctx)
    {
        return Internal::WriteObjectReference(v ? Internal::AsObject(v.Get()) : nullptr, ctx);
    }
    static void Remap(Ref<T>& v, const RemapTable& table)
    {
        if (!v) return;
        auto it = table.find(Internal::AsObject(v.Get()));
        if (it != table.end()) v.Reset(dynamic_cast<T*>(it->second));
    }
};

namespace Internal {
/// Asset lookup behind pointer fields (engine/content/Assets).
void* FindAssetErased(std::type_index type, const std::string& name, std::string& error);
std::string AssetNameErased(std::type_index type, const void* asset);
} // namespace Internal

/// A pointer field names an asset (clip, mesh, data asset ...) by its content name: "databases/audio_settings".
/// A GameObject pointer names a prefab template.
template <class T>
struct FieldTraits<T*>
{
    static std::string Name() { return "asset name"; }
    static void Read(const nlohmann::json& j, T*& v, ReadContext& ctx)
    {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) Internal::FailType(ctx, "an asset name", j);
        std::string error;
        void* asset = Internal::FindAssetErased(typeid(std::remove_const_t<T>), j.get<std::string>(), error);
        if (!asset) ctx.Fail("asset '" + j.get<std::string>() + "' could not be loaded: " + error);
        v = static_cast<T*>(asset);
    }
    static nlohmann::json Write(T* v, WriteContext&)
    {
        if (!v) return nullptr;
        std::string name = Internal::AssetNameErased(typeid(std::remove_const_t<T>), v);
        if (name.empty()) return nullptr;
        return name;
    }
};

} // namespace Engine

#include "engine/content/FieldVisitorImpl.h"
