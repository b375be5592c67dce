/*
 * Keeps typed settings in memory and mirrors them to a key-value preference store. The settings
 * asset gives each key a type and an index, and that pair leads to one slot in one of seven typed
 * lists. Loading fills the slots from the store or from the asset's defaults; after that getters
 * read only the slot, while setters change the slot and the store together. The static accessors
 * share one published registry and one store pointer, and the first access publishes the game's
 * asset if nothing was published before. Bool, long, double and date values travel as text, so
 * their writers and parsers here have to agree.
 */
#include "core/audio/PrefsSettings.h"

#include "core/ResetOrder.h"
#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/content/Registry.h"
#include "engine/platform/CharConv.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Application.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace Lumora {

using Engine::Log;

REGISTER_DATA_ASSET(PrefsSettings);
REQUIRE_ASSET(PrefsSettings, PrefsSettings::ASSET_NAME);

namespace {

constexpr const char* TYPE_ERROR = "Incorrect settings type";

std::string LongText(int64_t value) { return std::to_string(value); }

// Spells the non-finite values exactly as ParseNumber compares them, so they survive a save and a
// load.
std::string DoubleText(double value)
{
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char text[40];
    auto [end, ec] = Engine::ToChars(text, text + sizeof text, value);
    // The text is built from the written range, not up to a terminator. A failed conversion gives
    // an empty string, which ParseNumber refuses.
    return std::string(text, ec == std::errc() ? end : text);
}

// Returns a view into the caller's characters without copying, so the caller's string has to
// outlive the result. Text of nothing but whitespace gives an empty view.
std::string_view Trimmed(std::string_view text)
{
    // The cast matters: std::isspace is undefined for a negative char, which bytes above 127 are
    // where char is signed.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Takes "true" and "false" in any letter case with whitespace around them, so the stored "True"
// and a text like " FALSE " both pass, while "1" is refused. On refusal out stays untouched.
bool ParseBool(std::string_view text, bool& out)
{
    text = Trimmed(text);
    auto equals = [&](std::string_view word) {
        // Equal lengths are checked first, because the loop indexes text by the length of word.
        if (text.size() != word.size()) return false;
        // Only the text is lowered, so word has to be given in lower case.
        for (size_t i = 0; i < word.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
        return true;
    };
    if (equals("true")) return out = true, true;
    if (equals("false")) return out = false, true;
    return false;
}

template <class Number>
bool ParseNumber(std::string_view text, Number& out)
{
    text = Trimmed(text);
    // One leading plus is dropped before the parse: "+5" reads as 5.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Decided at compile time, so the integer version contains none of these words. The comparison
    // is case-sensitive and matches what DoubleText writes.
    if constexpr (std::is_floating_point_v<Number>) {
        if (text == "NaN") return out = std::nan(""), true;
        if (text == "Infinity") return out = INFINITY, true;
        if (text == "-Infinity") return out = -INFINITY, true;
    }
    auto [end, ec] = Engine::FromChars(text.data(), text.data() + text.size(), out);
    // The whole trimmed text has to be a number: "12" is accepted, "12x" and an empty text are
    // refused.
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

} // namespace

void PrefsSettings::SettingsContainer::Fields(Engine::FieldVisitor& v)
{
    v("settingInfos", settingInfos);
    v("boolSettings", boolSettings);
    v("floatSettings", floatSettings);
    v("intSettings", intSettings);
    v("longSettings", longSettings);
    v("stringSettings", stringSettings);
    v("dateTimeSettings", dateTimeSettings);
    v("doubleSettings", doubleSettings);
    v("needsUpdate", needsUpdate);
}

// Falls back to "?" because EnumName can give null, and callers join the result to a std::string,
// which must not be given a null pointer.
const char* PrefsSettings::KeyName(Key key)
{
    const char* name = Engine::EnumName(key);
    return name ? name : "?";
}

// The entry name contains the key's name, so renaming a key leaves the value saved under its
// former name unread.
std::string PrefsSettings::EntryName(Key key) { return std::string(PREFIX) + KeyName(key); }

// The store is not owned and has to stay alive until it is replaced; null selects the shared store
// again. Values already in the slots are not read anew, so set the store before Init.
void PrefsSettings::UseStore(Engine::PreferenceStore* newStore) { store = newStore; }

Engine::PreferenceStore& PrefsSettings::Store() { return store ? *store : Engine::PreferenceStore::Shared(); }

// Makes this object the one the static accessors use, replacing one published earlier, then
// refills its slots. Calling it again overwrites values in memory with the stored ones or the
// defaults.
void PrefsSettings::Init()
{
    instance = this;
    Load();
}

namespace {
// The published registry and a test's store die with their owner; neither may outlive a reset.
const bool RESET_REGISTERED = (Engine::Application::AddResetHook("PrefsSettings", RESET_ORDER_PREFS,
                                                                 [] {
                                                                     PrefsSettings::Unpublish();
                                                                     PrefsSettings::UseStore(nullptr);
                                                                 }),
                               true);
} // namespace

// Searches in list order, so the first record wins if a key appears twice. The pointer refers into
// settingInfos and is valid only while that list is unchanged.
const PrefsSettings::SettingInfo* PrefsSettings::Info(Key key) const
{
    for (const SettingInfo& info : settings.settingInfos)
        if (info.key == key) return &info;
    return nullptr;
}

// One specialisation for each value type; the compiler takes T from the return type. They return
// references so that a slot can be changed in place.
template <>
std::vector<PrefsSettings::Setting<bool>>& PrefsSettings::Array() { return settings.boolSettings; }
template <>
std::vector<PrefsSettings::Setting<float>>& PrefsSettings::Array() { return settings.floatSettings; }
template <>
std::vector<PrefsSettings::Setting<int32_t>>& PrefsSettings::Array() { return settings.intSettings; }
template <>
std::vector<PrefsSettings::Setting<int64_t>>& PrefsSettings::Array() { return settings.longSettings; }
template <>
std::vector<PrefsSettings::Setting<std::string>>& PrefsSettings::Array() { return settings.stringSettings; }
template <>
std::vector<PrefsSettings::Setting<DateTime>>& PrefsSettings::Array() { return settings.dateTimeSettings; }
template <>
std::vector<PrefsSettings::Setting<double>>& PrefsSettings::Array() { return settings.doubleSettings; }

// Resolves a key within this object, published or not. An unregistered key, another type or a bad
// index is logged and gives null, so callers have to test the result. The pointer refers into a
// typed list and must not be kept across a change of its size.
template <class T>
PrefsSettings::Setting<T>* PrefsSettings::SlotOf(Key key, FieldType type)
{
    const SettingInfo* info = Info(key);
    if (!info) {
        Log::Error(std::string("[PrefsSettings]: setting ") + KeyName(key) + " is not registered in the settings asset");
        return nullptr;
    }
    // Only the FieldType is compared with the asset, while T alone picks the list. Callers
    // therefore have to pass a matching pair, such as int32_t with FieldType::Int.
    if (info->fieldType != type) {
        Log::Error(TYPE_ERROR);
        return nullptr;
    }
    std::vector<Setting<T>>& array = Array<T>();
    // With three entries the indexes 0 to 2 pass. The test for negative values comes first, since
    // the later cast to size_t would turn -1 into a huge index.
    if (info->index < 0 || info->index >= static_cast<int>(array.size())) {
        Log::Error(std::string("[PrefsSettings]: setting ") + KeyName(key) + " has index " + std::to_string(info->index) +
                   ", outside its typed list");
        return nullptr;
    }
    return &array[static_cast<size_t>(info->index)];
}

// The static way to a slot, used by the typed getters and setters.
template <class T>
PrefsSettings::Setting<T>* PrefsSettings::Slot(Key key, FieldType type)
{
    if (!instance) {
        // Used before start-up published a registry: the game's own settings asset.
        PrefsSettings* asset = Engine::Assets::Get<PrefsSettings>(ASSET_NAME);
        if (!asset) {
            Log::Error(std::string("[PrefsSettings]: setting ") + KeyName(key) + " used before PrefsSettings::Init");
            return nullptr;
        }
        // Init sets instance, which the return below relies on, and loads the stored values before
        // the first one is handed out.
        asset->Init();
    }
    return instance->SlotOf<T>(key, type);
}

// Walks the key values from 0 to KEY_COUNT - 1 instead of the asset's records, so that a key the
// asset lacks is reported. This needs the keys to be numbered without gaps.
void PrefsSettings::Load()
{
    for (int k = 0; k < KEY_COUNT; ++k) {
        const Key key = static_cast<Key>(k);
        const SettingInfo* info = Info(key);
        if (!info) {
            Log::Error(std::string("[PrefsSettings]: setting ") + KeyName(key) + " is not registered in the settings asset");
            continue;
        }
        LoadOne(*info);
    }
}

void PrefsSettings::LoadOne(const SettingInfo& info)
{
    Engine::PreferenceStore& prefs = Store();
    const std::string entry = EntryName(info.key);
    const bool stored = prefs.HasKey(entry);
    // Serves the types stored as text. The slot has to hold its default beforehand, because
    // without a stored entry the lambda returns without touching it.
    auto fromText = [&](auto& slot, auto parse) {
        if (!stored) return;
        std::string text = prefs.GetString(entry);
        if (parse(text, slot.value)) return;
        const char* type = Engine::EnumName(info.fieldType);
        Log::Warning("[PrefsSettings]: entry " + entry + " holds \"" + text + "\", which is not a " +
                     (type ? type : "?") + "; using the default");
    };
    switch (info.fieldType) {
    case FieldType::Bool:
        if (auto* s = SlotOf<bool>(info.key, info.fieldType)) {
            s->value = s->defaultValue;
            fromText(*s, ParseBool);
        }
        break;
    case FieldType::Float:
        if (auto* s = SlotOf<float>(info.key, info.fieldType)) s->value = stored ? prefs.GetFloat(entry, s->defaultValue) : s->defaultValue;
        break;
    case FieldType::Int:
        if (auto* s = SlotOf<int32_t>(info.key, info.fieldType)) s->value = stored ? prefs.GetInt(entry, s->defaultValue) : s->defaultValue;
        break;
    case FieldType::Long:
        if (auto* s = SlotOf<int64_t>(info.key, info.fieldType)) {
            s->value = s->defaultValue;
            // The lambda is needed because ParseNumber is a template and cannot be passed by its
            // bare name; the type of v selects the version.
            fromText(*s, [](const std::string& t, int64_t& v) { return ParseNumber(t, v); });
        }
        break;
    case FieldType::String:
        // The choice rests on the entry's existence, so a stored empty string replaces the
        // default.
        if (auto* s = SlotOf<std::string>(info.key, info.fieldType)) s->value = stored ? prefs.GetString(entry) : s->defaultValue;
        break;
    case FieldType::DateTime:
        if (auto* s = SlotOf<DateTime>(info.key, info.fieldType)) {
            s->value = s->defaultValue;
            fromText(*s, [](const std::string& t, DateTime& v) {
                auto parsed = DateTime::ParseRoundTrip(Trimmed(t));
                // Assigned only after a successful parse, so an unreadable date leaves the default
                // in place.
                if (parsed) v = *parsed;
                return parsed.has_value();
            });
        }
        break;
    case FieldType::Double:
        if (auto* s = SlotOf<double>(info.key, info.fieldType)) {
            s->value = s->defaultValue;
            fromText(*s, [](const std::string& t, double& v) { return ParseNumber(t, v); });
        }
        break;
    }
}

// Writes defaults too. Each saved entry then exists, so a later Load prefers it to a default
// changed in the asset.
void PrefsSettings::Save()
{
    for (const SettingInfo& info : settings.settingInfos)
        SaveOne(info);
}

// Each case has to use the same store type and text form as its counterpart in LoadOne and in the
// typed setter.
void PrefsSettings::SaveOne(const SettingInfo& info)
{
    Engine::PreferenceStore& prefs = Store();
    const std::string entry = EntryName(info.key);
    switch (info.fieldType) {
    case FieldType::Bool:
        if (auto* s = SlotOf<bool>(info.key, info.fieldType)) prefs.SetString(entry, s->value ? "True" : "False");
        break;
    case FieldType::Float:
        if (auto* s = SlotOf<float>(info.key, info.fieldType)) prefs.SetFloat(entry, s->value);
        break;
    case FieldType::Int:
        if (auto* s = SlotOf<int32_t>(info.key, info.fieldType)) prefs.SetInt(entry, s->value);
        break;
    case FieldType::Long:
        if (auto* s = SlotOf<int64_t>(info.key, info.fieldType)) prefs.SetString(entry, LongText(s->value));
        break;
    case FieldType::String:
        if (auto* s = SlotOf<std::string>(info.key, info.fieldType)) prefs.SetString(entry, s->value);
        break;
    case FieldType::DateTime:
        if (auto* s = SlotOf<DateTime>(info.key, info.fieldType)) prefs.SetString(entry, s->value.ToRoundTripString());
        break;
    case FieldType::Double:
        if (auto* s = SlotOf<double>(info.key, info.fieldType)) prefs.SetString(entry, DoubleText(s->value));
        break;
    }
}

// --- typed access ---------------------------------------------------------------------------------------

bool PrefsSettings::GetBool(Key key)
{
    // Reads memory only; a change made directly in the store shows after the next Load. If no slot
    // is found the result is false, not the asset's default, and the other getters likewise return
    // a zero or empty value.
    auto* s = Slot<bool>(key, FieldType::Bool);
    return s ? s->value : false;
}
float PrefsSettings::GetFloat(Key key)
{
    auto* s = Slot<float>(key, FieldType::Float);
    return s ? s->value : 0.0f;
}
int32_t PrefsSettings::GetInt(Key key)
{
    auto* s = Slot<int32_t>(key, FieldType::Int);
    return s ? s->value : 0;
}
int64_t PrefsSettings::GetLong(Key key)
{
    auto* s = Slot<int64_t>(key, FieldType::Long);
    return s ? s->value : 0;
}
std::string PrefsSettings::GetString(Key key)
{
    auto* s = Slot<std::string>(key, FieldType::String);
    return s ? s->value : std::string();
}
DateTime PrefsSettings::GetDateTime(Key key)
{
    auto* s = Slot<DateTime>(key, FieldType::DateTime);
    return s ? s->value : DateTime{};
}
double PrefsSettings::GetDouble(Key key)
{
    auto* s = Slot<double>(key, FieldType::Double);
    return s ? s->value : 0.0;
}

void PrefsSettings::SetBool(Key key, bool value)
{
    // The store is written only when the slot was found, so a key of another type leaves both
    // unchanged. The other setters follow the same pattern.
    if (auto* s = Slot<bool>(key, FieldType::Bool)) {
        s->value = value;
        Store().SetString(EntryName(key), value ? "True" : "False");
    }
}
void PrefsSettings::SetFloat(Key key, float value)
{
    if (auto* s = Slot<float>(key, FieldType::Float)) {
        s->value = value;
        Store().SetFloat(EntryName(key), value);
    }
}
void PrefsSettings::SetInt(Key key, int32_t value)
{
    if (auto* s = Slot<int32_t>(key, FieldType::Int)) {
        s->value = value;
        Store().SetInt(EntryName(key), value);
    }
}
void PrefsSettings::SetLong(Key key, int64_t value)
{
    if (auto* s = Slot<int64_t>(key, FieldType::Long)) {
        s->value = value;
        Store().SetString(EntryName(key), LongText(value));
    }
}
void PrefsSettings::SetString(Key key, std::string_view value)
{
    if (auto* s = Slot<std::string>(key, FieldType::String)) {
        s->value = std::string(value);
        Store().SetString(EntryName(key), value);
    }
}
void PrefsSettings::SetDateTime(Key key, DateTime value)
{
    if (auto* s = Slot<DateTime>(key, FieldType::DateTime)) {
        s->value = value;
        Store().SetString(EntryName(key), value.ToRoundTripString());
    }
}
void PrefsSettings::SetDouble(Key key, double value)
{
    if (auto* s = Slot<double>(key, FieldType::Double)) {
        s->value = value;
        Store().SetString(EntryName(key), DoubleText(value));
    }
}

// Asks the store, not the registry: a key that still has only its default gives false.
bool PrefsSettings::HasKey(Key key) { return Store().HasKey(EntryName(key)); }

// Deletes the stored entry only. The slot keeps its value until the next Load, and a Save before
// that writes the entry again.
void PrefsSettings::RemoveKey(Key key) { Store().DeleteKey(EntryName(key)); }

} // namespace Lumora

// Reads a date of the settings asset from JSON. Both failure calls have to leave the function,
// since the lines after them need a string and a parsed value. Unlike LoadOne, it does not trim
// the text.
void Engine::FieldTraits<Lumora::DateTime>::Read(const nlohmann::json& j, Lumora::DateTime& v, ReadContext& ctx)
{
    if (!j.is_string()) Internal::FailType(ctx, "a date text", j);
    auto parsed = Lumora::DateTime::ParseRoundTrip(j.get<std::string>());
    if (!parsed) ctx.Fail("'" + j.get<std::string>() + "' is not a date (2026-12-23T07:20:53.0000000)");
    v = *parsed;
}
