#pragma once

#include "core/save/DateTime.h"
#include "engine/content/FieldVisitor.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class PreferenceStore;
}

namespace Lumora {

/// The typed registry of user settings (volume, vibration), kept in the preference store as one entry per
/// setting, "settings_" followed by the key's name. Float and int settings use the store's float and int
/// entries; bool, long, text, date and double settings are stored as invariant text ("True"/"False",
/// decimal digits, the round-trip date form) and parsed back the same way.
///
/// A data asset ("databases/prefs_settings") lists the settings with their types and defaults; Init
/// publishes it and loads the stored values. Every Set writes its entry at once.
class PrefsSettings
{
public:
    enum class Key
    {
        Vibration = 0,
        Volume = 1,
    };
    static constexpr int KEY_COUNT = 2;

    enum class FieldType
    {
        Bool = 0,
        Float = 1,
        Int = 2,
        Long = 3,
        String = 4,
        DateTime = 5,
        Double = 6,
    };

    struct SettingInfo
    {
        Key key = Key::Vibration;
        FieldType fieldType = FieldType::Bool;
        int index = 0; // position in the typed array of fieldType

        void Fields(Engine::FieldVisitor& v)
        {
            v("key", key);
            v("fieldType", fieldType);
            v("index", index);
        }
    };

    template <class T>
    struct Setting
    {
        T defaultValue{};
        T value{}; // current value (loaded or set)

        void Fields(Engine::FieldVisitor& v)
        {
            v("defaultValue", defaultValue);
            v("value", value);
        }
    };

    struct SettingsContainer
    {
        std::vector<SettingInfo> settingInfos;
        std::vector<Setting<bool>> boolSettings;
        std::vector<Setting<float>> floatSettings;
        std::vector<Setting<int32_t>> intSettings;
        std::vector<Setting<int64_t>> longSettings;
        std::vector<Setting<std::string>> stringSettings;
        std::vector<Setting<DateTime>> dateTimeSettings;
        std::vector<Setting<double>> doubleSettings;
        bool needsUpdate = false;

        void Fields(Engine::FieldVisitor& v);
    };

    static constexpr const char* PREFIX = "settings_";
    /// The game's settings asset, published by the first access when nothing called Init before.
    static constexpr const char* ASSET_NAME = "databases/prefs_settings";

    SettingsContainer settings;

    void Fields(Engine::FieldVisitor& v) { v("settings", settings); }

    /// The published registry, or null before Init.
    static PrefsSettings* Instance() { return instance; }
    /// Publishes this registry and loads the stored values (the preference store of the data folder
    /// unless UseStore chose another).
    void Init();
    /// For every key: the stored entry when there is one, else the default.
    void Load();
    /// Writes every registered setting.
    void Save();
    /// Forgets the published registry (tests; the next access publishes the asset again).
    static void Unpublish() { instance = nullptr; }
    /// The store the registry reads and writes (tests use one of their own); null: the shared store.
    static void UseStore(Engine::PreferenceStore* store);

    /// The current value. A key of another registered type logs the error "Incorrect settings type" and
    /// gives the type's empty value; a key that is not registered logs its own error. Before any Init, the
    /// first access publishes the asset ASSET_NAME.
    static bool GetBool(Key key);
    static float GetFloat(Key key);
    static int32_t GetInt(Key key);
    static int64_t GetLong(Key key);
    static std::string GetString(Key key);
    static DateTime GetDateTime(Key key);
    static double GetDouble(Key key);

    /// Sets the value and writes its entry at once (the same errors as the getters; nothing changes then).
    static void SetBool(Key key, bool value);
    static void SetFloat(Key key, float value);
    static void SetInt(Key key, int32_t value);
    static void SetLong(Key key, int64_t value);
    static void SetString(Key key, std::string_view value);
    static void SetDateTime(Key key, DateTime value);
    static void SetDouble(Key key, double value);

    /// Whether the store has the entry "settings_" + the key's name.
    static bool HasKey(Key key);
    /// Removes the entry; the default comes back at the next Load.
    static void RemoveKey(Key key);

    /// "Vibration", "Volume".
    static const char* KeyName(Key key);
    /// "settings_Vibration" ...
    static std::string EntryName(Key key);

private:
    template <class T>
    static Setting<T>* Slot(Key key, FieldType type);
    template <class T>
    Setting<T>* SlotOf(Key key, FieldType type);
    template <class T>
    std::vector<Setting<T>>& Array();
    void LoadOne(const SettingInfo& info);
    void SaveOne(const SettingInfo& info);
    const SettingInfo* Info(Key key) const;
    static Engine::PreferenceStore& Store();

    static inline PrefsSettings* instance = nullptr;
    static inline Engine::PreferenceStore* store = nullptr;
};

} // namespace Lumora

REGISTER_ENUM_NAMES(Lumora::PrefsSettings::Key, "Vibration", "Volume")
REGISTER_ENUM_NAMES(Lumora::PrefsSettings::FieldType, "Bool", "Float", "Int", "Long", "String", "DateTime",
                    "Double")

/// Dates in content are written in the round-trip form, "2026-12-23T07:20:53.0000000".
template <>
struct Engine::FieldTraits<Lumora::DateTime>
{
    static std::string Name() { return "date"; }
    static void Read(const nlohmann::json& j, Lumora::DateTime& v, ReadContext& ctx);
    static nlohmann::json Write(const Lumora::DateTime& v, WriteContext&) { return v.ToRoundTripString(); }
};
