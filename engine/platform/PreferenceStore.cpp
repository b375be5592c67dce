/*
 * Keeps typed preferences in a map and mirrors them to a JSON file, where an object with a single
 * key names each value's type, as in {"int": 3}. Reload fills the map from the file. Setters and
 * deletions change the map first and then call Save, which writes the whole file again rather than
 * one entry. When that write fails the change stays in memory, and the next successful Save
 * carries it to disk.
 */
#include "engine/platform/PreferenceStore.h"

#include "engine/base/Log.h"
#include "engine/platform/CharConv.h"
#include "engine/platform/DataFolder.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>

namespace Engine {

namespace {

constexpr int FORMAT_VERSION = 1;

// The float as the shortest decimal that reads back to the same float, so the file shows 0.1, not 0.100000001.
double ShortestDouble(float value)
{
    // Widening 0.1f directly would keep the float's rounding error in the double; parsing the text
    // "0.1" gives the double nearest to 0.1 instead.
    char text[32];
    auto [end, ec] = ToChars(text, text + sizeof text, value);
    if (ec != std::errc()) return value;
    double result = value;
    FromChars(text, end, result);
    return result;
}

} // namespace

PreferenceStore& PreferenceStore::Shared()
{
    // The path is fixed at the first call, so a later change of the data folder does not move this
    // store.
    static std::unique_ptr<PreferenceStore> store =
        std::make_unique<PreferenceStore>(DataFolder::Path() + "/" + FILE_NAME);
    return *store;
}

PreferenceStore::PreferenceStore(std::string path) : filePath(std::move(path)) { Reload(); }

void PreferenceStore::Reload()
{
    entries.clear();
    std::error_code ec;
    std::string readError;
    auto bytes = DataFolder::ReadFile(filePath, &readError);
    if (!bytes) {
        // A missing file is a normal first start and stays silent; only a file that exists but
        // cannot be read is logged.
        if (std::filesystem::exists(filePath, ec))
            Log::Error("[PreferenceStore]: " + readError + "; starting with no preferences.");
        return;
    }

    std::string problem;
    // Entries collect here and replace the real map only once the whole file has passed, so one
    // bad entry rejects them all instead of leaving half a set.
    std::map<std::string, Value, std::less<>> loaded;
    // The last argument turns parse exceptions off; malformed text comes back as a discarded
    // value.
    nlohmann::json root = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        problem = "not a JSON object";
    } else if (!root.contains("entries") || !root["entries"].is_object()) {
        problem = "no \"entries\" object";
    } else {
        for (const auto& [key, entry] : root["entries"].items()) {
            if (entry.is_object() && entry.size() == 1) {
                const std::string& type = entry.begin().key();
                const nlohmann::json& value = entry.begin().value();
                // The range is checked in 64 bits before narrowing: 2147483648 is rejected here
                // and marks the file as damaged, rather than turning into a negative int.
                if (type == "int" && value.is_number_integer() && value.get<int64_t>() >= INT32_MIN &&
                    value.get<int64_t>() <= INT32_MAX) {
                    loaded[key] = static_cast<int>(value.get<int64_t>());
                    continue;
                }
                // Whole numbers are accepted too, so {"float": 2} loads as 2.0.
                if (type == "float" && value.is_number()) {
                    loaded[key] = static_cast<float>(value.get<double>());
                    continue;
                }
                if (type == "string" && value.is_string()) {
                    loaded[key] = value.get<std::string>();
                    continue;
                }
            }
            problem = "entry \"" + key + "\" is not {\"int\"|\"float\"|\"string\": value}";
            break;
        }
    }
    if (!problem.empty()) {
        // Kept for whoever wants to look at it; the next change writes a fresh file.
        std::filesystem::rename(filePath, filePath + ".corrupt", ec);
        Log::Error("[PreferenceStore]: \"" + filePath + "\" is damaged (" + problem +
                   "); starting with no preferences, the damaged file is kept as \"" + filePath + ".corrupt\".");
        return;
    }
    entries = std::move(loaded);
}

bool PreferenceStore::Save()
{
    nlohmann::ordered_json list = nlohmann::ordered_json::object();
    for (const auto& [key, value] : entries) {
        nlohmann::ordered_json entry;
        // JSON has no infinity or NaN, so such a float is written as 0.0, while memory keeps the
        // original until the next Reload.
        if (const int* i = std::get_if<int>(&value))
            entry["int"] = *i;
        else if (const float* f = std::get_if<float>(&value))
            entry["float"] = std::isfinite(*f) ? nlohmann::ordered_json(ShortestDouble(*f)) : nlohmann::ordered_json(0.0);
        else
            entry["string"] = std::get<std::string>(value);
        list[key] = std::move(entry);
    }
    // The ordered type keeps insertion order, which puts "format" ahead of "entries" in the file.
    nlohmann::ordered_json root;
    root["format"] = FORMAT_VERSION;
    root["entries"] = std::move(list);
    // With the replace handler, invalid UTF-8 in a key or text becomes the replacement character;
    // the default handler would throw.
    std::string text = root.dump(1, '\t', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

    std::string error;
    if (!DataFolder::WriteFileAtomic(filePath, text, &error)) {
        Log::Error("[PreferenceStore]: preferences not saved: " + error);
        return false;
    }
    return true;
}

void PreferenceStore::Set(std::string_view key, Value value)
{
    auto it = entries.find(key);
    // An unchanged value costs no file write. Variants holding different types compare unequal, so
    // int 1 over float 1.0 is still stored and saved.
    if (it != entries.end() && it->second == value) return;
    if (it != entries.end())
        it->second = std::move(value);
    else
        entries.emplace(std::string(key), std::move(value));
    Save();
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const
{
    auto it = entries.find(key);
    // get_if yields null for another type, so nothing is converted: an entry stored as float 2.0
    // gives defaultValue here.
    const int* value = it == entries.end() ? nullptr : std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const
{
    auto it = entries.find(key);
    const float* value = it == entries.end() ? nullptr : std::get_if<float>(&it->second);
    return value ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const
{
    auto it = entries.find(key);
    const std::string* value = it == entries.end() ? nullptr : std::get_if<std::string>(&it->second);
    return value ? *value : std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int value) { Set(key, value); }
void PreferenceStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void PreferenceStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

bool PreferenceStore::HasKey(std::string_view key) const { return entries.find(key) != entries.end(); }

void PreferenceStore::DeleteKey(std::string_view key)
{
    auto it = entries.find(key);
    if (it == entries.end()) return;
    entries.erase(it);
    Save();
}

void PreferenceStore::DeleteAll()
{
    entries.clear();
    Save();
}

} // namespace Engine
