/*
 * Checks the typed settings registry over a preference file: defaults, type checks, the stored
 * text of the value types and survival across restarts. A restart is simulated by Start, which
 * opens a new store on the same file and builds a new registry from the game's asset. The
 * accessors are static and work on the published registry, so a test must keep the returned
 * pointer alive while it uses them. One test builds registries in code instead, to give the same
 * key a different type each time.
 */
#include "core/audio/PrefsSettings.h"

#include "engine/base/Log.h"
#include "engine/content/Assets.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

using namespace Lumora;
using Engine::LogCapture;
using Engine::LogLevel;
using Engine::PreferenceStore;
using Key = PrefsSettings::Key;
using FieldType = PrefsSettings::FieldType;

namespace {

// Has no scene; the registry needs just a store and the settings asset.
class PrefsSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = Engine::DataFolder::Path() + "/prefs-settings-test.json";
        std::filesystem::remove(path);
        store = std::make_unique<PreferenceStore>(path);
        PrefsSettings::UseStore(store.get());
    }
    void TearDown() override
    {
        // Detaches the static pointer first, because the store is destroyed with the fixture.
        PrefsSettings::UseStore(nullptr);
        std::filesystem::remove(path);
    }

    // The game's settings asset, as a new process loads it.
    std::unique_ptr<PrefsSettings> Start()
    {
        // The new store is built before the assignment destroys the old one, so a value that the
        // old store wrote only on destruction would be missed here.
        store = std::make_unique<PreferenceStore>(path);
        PrefsSettings::UseStore(store.get());
        auto asset = Engine::Assets::ReadJson("databases/prefs_settings.json");
        EXPECT_TRUE(asset);
        auto settings = Engine::ReadDataAsset<PrefsSettings>(asset.value(), "prefs_settings.json");
        EXPECT_TRUE(settings) << (settings ? "" : settings.error().ToString());
        std::unique_ptr<PrefsSettings> result = std::move(settings.value());
        // Publishes this registry, so the static accessors use it from here on.
        result->Init();
        return result;
    }

    std::string path;
    std::unique_ptr<PreferenceStore> store;
};

} // namespace

TEST_F(PrefsSettingsTest, DefaultsComeFromTheAsset)
{
    auto settings = Start();
    EXPECT_EQ(PrefsSettings::Instance(), settings.get());
    EXPECT_TRUE(PrefsSettings::GetBool(Key::Vibration));
    EXPECT_EQ(PrefsSettings::GetFloat(Key::Volume), 1.0f);
    // Reading a default does not create an entry in the store.
    EXPECT_FALSE(PrefsSettings::HasKey(Key::Volume));
}

TEST_F(PrefsSettingsTest, SetValuesSurviveARestartAndARemovedEntryReturnsToItsDefault)
{
    auto settings = Start();
    PrefsSettings::SetFloat(Key::Volume, 0.3f);
    PrefsSettings::SetBool(Key::Vibration, false);
    EXPECT_EQ(store->GetFloat("settings_Volume"), 0.3f);
    // Bools are stored as text with a capital letter, floats as a typed entry.
    EXPECT_EQ(store->GetString("settings_Vibration"), "False");

    // The new registry is initialised while the old one is still alive; destroying the old one
    // afterwards must not withdraw the new one.
    settings = Start();
    EXPECT_EQ(PrefsSettings::GetFloat(Key::Volume), 0.3f);
    EXPECT_FALSE(PrefsSettings::GetBool(Key::Vibration));
    EXPECT_TRUE(PrefsSettings::HasKey(Key::Volume));

    PrefsSettings::RemoveKey(Key::Volume);
    EXPECT_FALSE(PrefsSettings::HasKey(Key::Volume));
    // Only the volume was removed, so it returns to 1.0 while the vibration choice stays false.
    settings = Start();
    EXPECT_EQ(PrefsSettings::GetFloat(Key::Volume), 1.0f);
    EXPECT_FALSE(PrefsSettings::GetBool(Key::Vibration));
}

TEST_F(PrefsSettingsTest, AccessWithAnotherTypeIsAnError)
{
    auto settings = Start();
    LogCapture log;
    // A read with the wrong type logs an error and returns the zero value of the type asked for,
    // not the setting's default; a write with the wrong type changes nothing. Two reads and one
    // write make the three messages.
    EXPECT_EQ(PrefsSettings::GetFloat(Key::Vibration), 0.0f);
    EXPECT_FALSE(PrefsSettings::GetBool(Key::Volume));
    PrefsSettings::SetInt(Key::Volume, 3);
    EXPECT_EQ(log.Count("Incorrect settings type"), 3);
    EXPECT_EQ(log.entries().back().level, LogLevel::Error);
    EXPECT_FALSE(store->HasKey("settings_Volume"));
    EXPECT_EQ(PrefsSettings::GetFloat(Key::Volume), 1.0f);
}

TEST_F(PrefsSettingsTest, EveryTypeIsStoredInItsInvariantForm)
{
    struct Case
    {
        FieldType type;
        // Adds the default entry that a setting of this type needs before Init.
        std::function<void(PrefsSettings&)> addDefault;
        std::function<void()> set;
        const char* storedText; // nullptr: a typed entry
        std::function<bool()> readBack;
    };
    // Seven fraction digits show whether the stored text loses precision, as it would if cut to
    // milliseconds.
    const DateTime date{DateTime::ParseRoundTrip("2026-12-23T07:20:53.1234567")->ticks, DateTime::Kind::Unspecified};
    // The values are chosen to expose loss: the long does not fit in 32 bits, and 0.1 has no exact
    // binary form, so its short text must still read back as the same double.
    const Case CASES[] = {
        {FieldType::Bool, [](PrefsSettings& s) { s.settings.boolSettings.push_back({false, false}); },
         [] { PrefsSettings::SetBool(Key::Volume, true); }, "True", [] { return PrefsSettings::GetBool(Key::Volume); }},
        {FieldType::Int, [](PrefsSettings& s) { s.settings.intSettings.push_back({1, 1}); },
         [] { PrefsSettings::SetInt(Key::Volume, -42); }, nullptr, [] { return PrefsSettings::GetInt(Key::Volume) == -42; }},
        {FieldType::Long, [](PrefsSettings& s) { s.settings.longSettings.push_back({1, 1}); },
         [] { PrefsSettings::SetLong(Key::Volume, -9000000000000LL); }, "-9000000000000",
         [] { return PrefsSettings::GetLong(Key::Volume) == -9000000000000LL; }},
        {FieldType::String, [](PrefsSettings& s) { s.settings.stringSettings.push_back({"a", "a"}); },
         [] { PrefsSettings::SetString(Key::Volume, "loud"); }, "loud",
         [] { return PrefsSettings::GetString(Key::Volume) == "loud"; }},
        {FieldType::DateTime, [](PrefsSettings& s) { s.settings.dateTimeSettings.push_back({}); },
         [date] { PrefsSettings::SetDateTime(Key::Volume, date); }, "2026-12-23T07:20:53.1234567",
         [date] { return PrefsSettings::GetDateTime(Key::Volume) == date; }},
        {FieldType::Double, [](PrefsSettings& s) { s.settings.doubleSettings.push_back({0.5, 0.5}); },
         [] { PrefsSettings::SetDouble(Key::Volume, 0.1); }, "0.1", [] { return PrefsSettings::GetDouble(Key::Volume) == 0.1; }},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // The cases share one key, so text left by the previous type would be read as the wrong
        // type.
        store->DeleteAll();
        // Builds a registry as a fresh start would, with the volume key registered under the
        // case's type.
        auto make = [&] {
            auto settings = std::make_unique<PrefsSettings>();
            settings->settings.settingInfos = {{Key::Vibration, FieldType::Bool, 0}, {Key::Volume, c.type, 0}};
            settings->settings.boolSettings.push_back({true, true});
            c.addDefault(*settings);
            settings->Init();
            return settings;
        };
        auto settings = make();
        c.set();
        // Int has no expected text because it is kept as a typed entry; for it, only the value
        // read back is checked.
        if (c.storedText) {
            EXPECT_EQ(store->GetString("settings_Volume"), c.storedText);
        }
        // A second registry has to take the value from the store, not from the memory of the one
        // it was set on.
        settings = make();
        EXPECT_TRUE(c.readBack());
    }
}

TEST_F(PrefsSettingsTest, StoredTextIsParsedInvariantly)
{
    struct Case
    {
        const char* text;
        bool vibration;
    };
    // Case and surrounding spaces are ignored. The default is true, so it is the false rows that
    // prove the text was really parsed.
    const Case CASES[] = {{"True", true}, {"false", false}, {" TRUE ", true}, {"FaLsE", false}};
    for (const Case& c : CASES) {
        // Written before Start, which opens the file again and reads the text during loading.
        store->SetString("settings_Vibration", c.text);
        auto settings = Start();
        EXPECT_EQ(PrefsSettings::GetBool(Key::Vibration), c.vibration) << c.text;
    }
    // Not a bool: the default, with a warning.
    store->SetString("settings_Vibration", "yes");
    LogCapture log;
    auto settings = Start();
    EXPECT_TRUE(PrefsSettings::GetBool(Key::Vibration));
    EXPECT_TRUE(log.ContainsFragment("holds \"yes\", which is not a Bool"));
}

TEST_F(PrefsSettingsTest, SaveWritesEveryRegisteredSetting)
{
    auto settings = Start();
    EXPECT_FALSE(store->HasKey("settings_Vibration"));
    // Writes the defaults as well: neither setting was changed, yet both have entries afterwards.
    settings->Save();
    EXPECT_EQ(store->GetString("settings_Vibration"), "True");
    EXPECT_EQ(store->GetFloat("settings_Volume"), 1.0f);
}

TEST_F(PrefsSettingsTest, TheFirstAccessBeforeInitPublishesTheGamesAsset)
{
    {
        auto settings = Start();
        // Stored on file and not just in the registry, which is destroyed at the end of this
        // block.
        PrefsSettings::SetFloat(Key::Volume, 0.4f);
    }
    // The registry that was published is gone; a new process that never called Init.
    PrefsSettings::Unpublish();
    // The access has to load and publish the asset by itself; 0.4 instead of the default 1.0 shows
    // that it also read the store.
    EXPECT_EQ(PrefsSettings::GetFloat(Key::Volume), 0.4f);
    EXPECT_NE(PrefsSettings::Instance(), nullptr);
}
