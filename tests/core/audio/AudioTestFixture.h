#pragma once

#include "core/audio/PrefsSettings.h"
#include "engine/content/Assets.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "tests/support/HeadlessFixture.h"

#include <filesystem>
#include <memory>

namespace Lumora::Testing {

/// A headless scene plus the game's settings registry over a preference file of its own, empty at the start
/// of every test.
class AudioTestFixture : public Engine::Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        path = Engine::DataFolder::Path() + "/audio-test-preferences.json";
        std::filesystem::remove(path);
        store = std::make_unique<Engine::PreferenceStore>(path);
        PrefsSettings::UseStore(store.get());
        // One registry for the whole run: the published instance must never dangle between tests.
        static std::unique_ptr<PrefsSettings> registry = [] {
            auto json = Engine::Assets::ReadJson("databases/prefs_settings.json");
            EXPECT_TRUE(json) << json.error().ToString();
            auto asset = Engine::ReadDataAsset<PrefsSettings>(json.value(), "prefs_settings.json");
            EXPECT_TRUE(asset) << asset.error().ToString();
            return std::move(asset.value());
        }();
        registry->Init();
    }

    void TearDown() override
    {
        HeadlessFixture::TearDown();
        store.reset();
        std::filesystem::remove(path);
    }

    std::string path;
    std::unique_ptr<Engine::PreferenceStore> store;
};

} // namespace Lumora::Testing
