/*
 * Reads typed fields from JSON and writes them back, and words the errors when content does not
 * fit. A reader pushes a key or index on the context's path before going into a value and pops it
 * afterwards, so a failure at any depth can say where it happened; a failure throws, which ends
 * the read at once. JsonReadVisitor collects the name of each visited field, and its Finish then
 * rejects keys that matched none, so Finish has to come after the last visit.
 */
#include "engine/content/FieldVisitor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Engine {

std::string ContentError::ToString() const
{
    std::string text = file.empty() ? std::string("content") : file;
    if (!path.empty()) text += ": " + path;
    return text + ": " + message;
}

// The keys are joined with dots, but an index goes straight on to its key: "children", "[0]",
// "position" gives children[0].position.
std::string ReadContext::PathText() const
{
    std::string text;
    for (const std::string& p : path) {
        if (!text.empty() && (p.empty() || p[0] != '[')) text += '.';
        text += p;
    }
    return text;
}

// Nothing pops the path while the exception unwinds, so it still names the failing place for
// whoever catches.
void ReadContext::Fail(const std::string& message) const { throw ContentException({file, PathText(), message}); }

namespace Internal {

std::string JsonTypeName(const nlohmann::json& j)
{
    switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "an integer";
    case nlohmann::json::value_t::number_float: return "a number";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::object: return "an object";
    default: return "something else";
    }
}

void FailType(ReadContext& ctx, const char* expected, const nlohmann::json& got)
{
    ctx.Fail(std::string("expected ") + expected + ", got " + JsonTypeName(got));
}

namespace {
template <class List>
std::string UnknownKeyIn(const nlohmann::json& object, const List& known)
{
    // A value that is no object yields no error here, so the caller has to check the type itself.
    if (!object.is_object()) return {};
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) != known.end()) continue;
        std::string list;
        for (const auto& k : known)
            list += (list.empty() ? "" : ", ") + std::string(k);
        return "unknown key '" + it.key() + "' (keys: " + list + ")";
    }
    return {};
}
} // namespace

std::string UnknownKeyError(const nlohmann::json& object, std::initializer_list<std::string_view> known)
{
    return UnknownKeyIn(object, known);
}

std::string UnknownKeyError(const nlohmann::json& object, const std::vector<std::string>& known)
{
    return UnknownKeyIn(object, known);
}

void FailIntegerRange(ReadContext& ctx, const nlohmann::json& got, long double min, long double max)
{
    char text[96];
    std::snprintf(text, sizeof(text), " does not fit the field (%.0Lf to %.0Lf)", min, max);
    ctx.Fail(got.dump() + text);
}

float ReadFloat(const nlohmann::json& j, ReadContext& ctx)
{
    if (!j.is_number()) FailType(ctx, "a number", j);
    // Past the float range a value turns into infinity, and one infinite position or angle spreads NaN
    // through everything it touches.
    double d = j.get<double>();
    // Tested as a double before the cast, because converting a double beyond the float range is
    // undefined: 1e39 is a finite double but fails here.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        ctx.Fail(j.dump() + " is too large for a float (at most about 3.4e38 either way)");
    return static_cast<float>(d);
}

// out needs room for maxCount floats. Elements the list does not give are left alone, so a caller
// can fill in defaults first, as the colour reader does with alpha 1.
void ReadFloats(const nlohmann::json& j, float* out, int minCount, int maxCount, ReadContext& ctx, const char* what)
{
    if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > maxCount) {
        ctx.Fail(std::string("expected ") + what + ", got " + JsonTypeName(j) +
                 (j.is_array() ? " of " + std::to_string(j.size()) : std::string()));
    }
    for (size_t i = 0; i < j.size(); ++i) {
        ctx.path.push_back("[" + std::to_string(i) + "]");
        out[i] = ReadFloat(j[i], ctx);
        ctx.path.pop_back();
    }
}

// Returns an object or throws, never null, so the caller can go on to look for a component on it.
// A leading '@' always means a prefab by name; everything else is a path for findObject.
Object* ResolveObjectReference(const nlohmann::json& j, ReadContext& ctx)
{
    if (!j.is_string()) FailType(ctx, "a path string", j);
    std::string text = j.get<std::string>();
    if (!text.empty() && text[0] == '@') {
        if (!ctx.findPrefab) ctx.Fail("prefab references are not allowed here");
        std::string error;
        GameObject* prefab = ctx.findPrefab(std::string_view(text).substr(1), error);
        if (!prefab) ctx.Fail("prefab '" + text.substr(1) + "' could not be loaded: " + error);
        return prefab;
    }
    if (!ctx.findObject) ctx.Fail("object references are not allowed here");
    Object* o = ctx.findObject(text);
    if (!o) ctx.Fail("no object at path '" + text + "'");
    return o;
}

nlohmann::json WriteObjectReference(const Object* object, WriteContext& ctx)
{
    if (!object) return nullptr;
    if (ctx.pathOf) return ctx.pathOf(object);
    return nullptr;
}

} // namespace Internal

// The number of elements picks the meaning: three are Euler degrees, four are the quaternion
// itself, normalized because typed-in components need not have length one.
void FieldTraits<Quaternion>::Read(const nlohmann::json& j, Quaternion& q, ReadContext& ctx)
{
    float v[4] = {0, 0, 0, 1};
    Internal::ReadFloats(j, v, 3, 4, ctx, "[x, y, z] Euler degrees or [x, y, z, w]");
    q = j.size() == 3 ? Quaternion::Euler(v[0], v[1], v[2]) : Quaternion(v[0], v[1], v[2], v[3]).normalized();
}

nlohmann::json FieldTraits<Quaternion>::Write(Quaternion q, WriteContext&)
{
    Vector3 e = q.eulerAngles();
    // Brings 350 down to -10 but leaves 180 as it is.
    auto tidy = [](float a) { return a > 180.0f ? a - 360.0f : a; };
    return {tidy(e.x), tidy(e.y), tidy(e.z)};
}

void FieldTraits<Color>::Read(const nlohmann::json& j, Color& c, ReadContext& ctx)
{
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        unsigned r = 0, g = 0, b = 0, a = 255;
        // The length is tested along with the digits, since sscanf alone would ignore extra text
        // after them. "#FF8000" gives 255, 128, 0 and keeps alpha 255.
        bool ok = s.size() >= 7 && s[0] == '#' &&
                  ((s.size() == 7 && std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3) ||
                   (s.size() == 9 && std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a) == 4));
        if (!ok) ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
        c = Color::FromBytes(r, g, b, a);
        return;
    }
    float v[4] = {0, 0, 0, 1};
    Internal::ReadFloats(j, v, 3, 4, ctx, "a colour [r, g, b, a] or \"#RRGGBB\"");
    c = {v[0], v[1], v[2], v[3]};
}

nlohmann::json FieldTraits<Color>::Write(Color c, WriteContext&) { return {c.r, c.g, c.b, c.a}; }

// ---- visitors ----

JsonReadVisitor::JsonReadVisitor(const nlohmann::json& object, ReadContext& ctx, std::vector<std::string> ignoredKeys)
    : object_(object), ctx_(ctx), seen_(std::move(ignoredKeys))
{
}

namespace {
// A range applies to a number, or to every number of a vector or list (sizes, cell sizes, weights).
void CheckRange(const nlohmann::json& j, const FieldMeta& meta, ReadContext& ctx)
{
    // Strings and objects pass through unchecked: a nested record checks its own fields when its
    // reader visits them.
    if (j.is_number()) {
        if (!meta.InRange(j.get<double>())) ctx.Fail(j.dump() + " is out of range " + meta.RangeText());
        return;
    }
    if (!j.is_array()) return;
    for (size_t i = 0; i < j.size(); ++i) {
        ctx.path.push_back("[" + std::to_string(i) + "]");
        CheckRange(j[i], meta, ctx);
        ctx.path.pop_back();
    }
}
} // namespace

void JsonReadVisitor::Visit(const char* name, void* value, const FieldType& type, const FieldMeta& meta)
{
    // Noted before the lookup, so a field the content leaves out still counts as known and is
    // listed in Finish's message.
    seen_.emplace_back(name);
    auto it = object_.find(name);
    if (it == object_.end()) return; // absent fields keep their defaults
    ctx_.path.emplace_back(name);
    // Checked before the read, so an out-of-range number never reaches the field.
    if (meta.HasRange()) CheckRange(*it, meta, ctx_);
    type.read(*it, value, ctx_);
    ctx_.path.pop_back();
}

// Stops at the first key that no visit and no ignored key accounts for. The ignored keys were put
// in seen_ at construction, so they are listed too.
void JsonReadVisitor::Finish()
{
    for (auto it = object_.begin(); it != object_.end(); ++it) {
        if (std::find(seen_.begin(), seen_.end(), it.key()) == seen_.end()) {
            std::string known;
            for (const std::string& s : seen_) known += (known.empty() ? "" : ", ") + s;
            ctx_.Fail("unknown field '" + it.key() + "'" + (known.empty() ? "" : " (fields: " + known + ")"));
        }
    }
}

void JsonWriteVisitor::Visit(const char* name, void* value, const FieldType& type, const FieldMeta&)
{
    result[name] = type.write(value, ctx_);
}

void DescribeVisitor::Visit(const char* name, void*, const FieldType& type, const FieldMeta& meta)
{
    // The metadata texts may be null, and a std::string cannot be made from a null pointer.
    entries.push_back({name, type.name, meta.group ? meta.group : "", meta.showIf ? meta.showIf : "",
                       meta.help ? meta.help : "", meta.RangeText(), meta.min, meta.max});
}

} // namespace Engine
