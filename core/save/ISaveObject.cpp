/*
 * Converts a save object to compact JSON text and back. Both directions hand a field visitor to
 * the object's own Fields method, which calls the visitor with a name and a reference for each
 * field, so one list defines the format both ways. The writer appends members to a string in the
 * order of those calls. The reader looks each name up in a parsed document and assigns the field,
 * so member order in the text does not matter when loading. Type mismatches are gathered in the
 * reader and reported once Fields has returned.
 */
#include "core/save/ISaveObject.h"

#include "engine/platform/CharConv.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace Lumora {

namespace {

using Json = nlohmann::ordered_json;

// The float as the shortest decimal that reads back to the same float: 0.1f is written 0.1.
Json FloatJson(float value)
{
    // JSON has no notation for NaN or infinity, so such values become null.
    if (!std::isfinite(value)) return Json(nullptr);
    char text[32];
    auto [end, ec] = Engine::ToChars(text, text + sizeof text, value);
    // Widening 0.1f directly would give the double 0.10000000149011612, and dump() would print all
    // those digits. Parsing the short text "0.1" gives the double 0.1 instead. The widened value
    // stays as the fallback if formatting fails.
    double shortest = value;
    if (ec == std::errc()) Engine::FromChars(text, end, shortest);
    return Json(shortest);
}

Json DoubleJson(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// Writes the compact JSON text directly: one member per field, in field order. Text that needs more than
// plain copying, and floats, go through the JSON library so that the output is the same as its dump().
class JsonWriter final : public SaveFields
{
public:
    // Holds the opening brace from the start, so a length above 1 means that a member has already
    // been written and a comma is due. An object without fields ends as "{}".
    std::string text = "{";

    void operator()(const char* name, int32_t& value) override { Number(name, value); }
    void operator()(const char* name, int64_t& value) override { Number(name, value); }
    void operator()(const char* name, float& value) override { Raw(name, FloatJson(value).dump()); }
    void operator()(const char* name, double& value) override { Raw(name, DoubleJson(value).dump()); }
    void operator()(const char* name, bool& value) override { Raw(name, value ? "true" : "false"); }
    void operator()(const char* name, std::string& value) override { Text(name, value); }
    void operator()(const char* name, std::optional<std::string>& value) override
    {
        if (value)
            Text(name, *value);
        else
            Raw(name, "null");
    }

    std::string Finish() { return text + "}"; }

private:
    void Name(const char* name)
    {
        if (text.size() > 1) text += ',';
        AppendString(name);
        text += ':';
    }
    // The value goes in unescaped, so it must already be valid JSON.
    void Raw(const char* name, std::string_view value)
    {
        Name(name);
        text += value;
    }
    template <class Integer>
    void Number(const char* name, Integer value)
    {
        Name(name);
        // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion
        // cannot run out of room.
        char digits[24];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        text.append(digits, end);
    }
    void Text(const char* name, std::string_view value)
    {
        Name(name);
        AppendString(value);
    }
    void AppendString(std::string_view value)
    {
        bool plain = true;
        for (char c : value)
            if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80)
                plain = false;
        if (plain) {
            text += '"';
            text += value;
            text += '"';
        } else {
            text += Json(std::string(value)).dump(-1, ' ', false, Json::error_handler_t::replace);
        }
    }
};

class JsonReader final : public SaveFields
{
public:
    explicit JsonReader(const nlohmann::json& object) : object(object) {}

    // Only a reference, so the parsed document must outlive the reader.
    const nlohmann::json& object;
    std::string problem;

    void operator()(const char* name, int32_t& value) override
    {
        if (const nlohmann::json* m = Member(name)) {
            if (m->is_number_integer() && m->get<int64_t>() >= INT32_MIN && m->get<int64_t>() <= INT32_MAX)
                value = static_cast<int32_t>(m->get<int64_t>());
            else
                Wrong(name, "a 32-bit integer");
        }
    }
    void operator()(const char* name, int64_t& value) override
    {
        if (const nlohmann::json* m = Member(name)) {
            // The parser stores non-negative integers as unsigned, so they are checked before the
            // signed conversion: 9223372036854775808 is refused instead of turning negative. A
            // number written as 3.0 is a floating-point value and is refused too.
            if (m->is_number_integer() && (m->is_number_unsigned() ? m->get<uint64_t>() <= INT64_MAX : true))
                value = m->get<int64_t>();
            else
                Wrong(name, "a 64-bit integer");
        }
    }
    void operator()(const char* name, float& value) override
    {
        if (const nlohmann::json* m = Member(name)) {
            if (m->is_number())
                value = static_cast<float>(m->get<double>());
            else
                Wrong(name, "a number");
        }
    }
    void operator()(const char* name, double& value) override
    {
        if (const nlohmann::json* m = Member(name)) {
            if (m->is_number())
                value = m->get<double>();
            else
                Wrong(name, "a number");
        }
    }
    void operator()(const char* name, bool& value) override
    {
        if (const nlohmann::json* m = Member(name)) {
            if (m->is_boolean())
                value = m->get<bool>();
            else
                Wrong(name, "true or false");
        }
    }
    void operator()(const char* name, std::string& value) override
    {
        if (const nlohmann::json* m = Member(name)) {
            if (m->is_string())
                value = m->get<std::string>();
            else if (m->is_null())
                value.clear();
            else
                Wrong(name, "a text");
        }
    }
    void operator()(const char* name, std::optional<std::string>& value) override
    {
        if (const nlohmann::json* m = Member(name)) {
            if (m->is_string())
                value = m->get<std::string>();
            else if (m->is_null())
                value.reset();
            else
                Wrong(name, "a text or null");
        }
    }

private:
    // A missing member is no error: the callers skip the assignment and the field keeps the value
    // it had before loading.
    const nlohmann::json* Member(const char* name) const
    {
        auto it = object.find(name);
        return it == object.end() ? nullptr : &*it;
    }
    void Wrong(const char* name, const char* expected)
    {
        // Keeps the first mismatch only. Reading goes on, so later fields are still assigned.
        if (problem.empty()) problem = std::string("member \"") + name + "\" is not " + expected;
    }
};

} // namespace

std::string ISaveObject::ToString() const { return ToSaveJson(*this); }

std::string ToSaveJson(const ISaveObject& object)
{
    JsonWriter writer;
    // Fields is one list for reading and writing; writing only reads the fields.
    const_cast<ISaveObject&>(object).Fields(writer);
    return writer.Finish();
}

// Fields are assigned as they are visited, so after a mismatch the object may be partly updated:
// with a bad second member of three, the first and third still take their new values. The error
// pointer may be null.
bool FromSaveJson(ISaveObject& object, std::string_view json, std::string* error)
{
    // The last argument turns exceptions off; malformed text yields a discarded value, tested
    // next.
    nlohmann::json parsed = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        if (error) *error = "not a JSON object";
        return false;
    }
    JsonReader reader(parsed);
    object.Fields(reader);
    if (!reader.problem.empty()) {
        if (error) *error = reader.problem;
        return false;
    }
    return true;
}

} // namespace Lumora
