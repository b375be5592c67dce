/*
 * Checks that class-wide service state does not leak from one test case into the next. One test
 * compares the order of the registered reset hooks with a fixed list. The other runs a table of
 * services through the same loop: set state, prove it is visible, reset, set it again, reset, and
 * prove it is gone. The fixture's members back the raw pointers handed to the services, so they
 * have to outlive each case.
 */
#include "core/ResetOrder.h"
#include "core/audio/AudioController.h"
#include "core/audio/PrefsSettings.h"
#include "core/currency/CurrenciesController.h"
#include "core/currency/FloatingCloudCases.h"
#include "core/pool/PoolManager.h"
#include "core/save/SaveController.h"
#include "core/save/SimpleSaveObjects.h"
#include "core/tween/Ease.h"
#include "core/tween/Tween.h"
#include "engine/base/Hash.h"
#include "engine/content/Assets.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Sprite.h"
#include "tests/support/HeadlessFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

using namespace Lumora;
using Engine::Application;
using Engine::GameObject;

namespace {

class ClassStateReset : public Engine::Testing::HeadlessFixture
{
protected:
    // SavePath() depends on the engine's data path, so the base fixture is set up first. Removing
    // a file that does not exist is no error, which covers the first run.
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        std::filesystem::remove(SavePath());
    }
    // The files go last, so whatever the base class still writes while it shuts down is deleted
    // too.
    void TearDown() override
    {
        HeadlessFixture::TearDown();
        std::filesystem::remove(SavePath());
        std::filesystem::remove(PrefsPath());
    }
    static std::string SavePath()
    {
        return Serializer::PersistentDataPath() + SaveController::SAVE_FILE_NAME;
    }
    static std::string PrefsPath() { return Engine::DataFolder::Path() + "/reset-test-preferences.json"; }

    Engine::Sprite coin;
    CurrenciesDatabase database;
    AudioSettings audioSettings;
    Engine::AudioClip clip{"music", 48000, 1, std::vector<float>(4800, 0.1f)};
    std::unique_ptr<Engine::PreferenceStore> store;
    std::unique_ptr<PrefsSettings> prefs;
    // Shared by the listeners of several cases and never set back to 0. A probe therefore compares
    // it with a value taken just before it raises the event.
    int heard = 0;
};

} // namespace

// Other code may register hooks as well, so only the relative order of these six is fixed.
TEST_F(ClassStateReset, EveryServiceRegistersItsResetInTheDocumentedOrder)
{
    std::vector<std::string> names = Application::ResetHookNames();
    const std::vector<std::string> expected = {"SaveController", "CurrenciesController", "PoolManager",
                                               "Tween",          "AudioController",      "PrefsSettings"};
    std::vector<std::string> core;
    // Filtering keeps the registration order and any duplicates: a hook registered twice appears
    // twice in core and fails the comparison, as does a missing one.
    for (const std::string& name : names)
        if (std::find(expected.begin(), expected.end(), name) != expected.end()) core.push_back(name);
    EXPECT_EQ(core, expected);
}

TEST_F(ClassStateReset, StateSetInOneCaseIsGoneAfterReset)
{
    // One service's row. The lambdas capture by reference and run later from the loop, so they may
    // use only fixture members and other things that live as long as the test body.
    struct Case
    {
        const char* service;
        std::function<void()> set;       // leaves class-wide state behind, as a test case would
        std::function<bool()> present;   // whether any of it is still there
        std::function<void()> kept = {}; // what the reset must not lose
    };
    const Case CASES[] = {
        {"SaveController",
         [&] {
             // This subscription is never removed by hand; only the reset can drop it.
             SaveController::OnSaveLoaded += [&] { heard++; };
             SaveController::Initialise(false, false, 0.0f);
             SaveController::GetSaveObject<SimpleIntSave>("level_index")->SetValue(7);
             SaveController::ForceSave();
         },
         [&] {
             // Both values are read before Initialise, which loads a save itself and would hide
             // whether the earlier one was still loaded. Unload then takes back the load made by
             // the probe.
             int before = heard;
             bool loaded = SaveController::IsSaveLoaded();
             // A listener of the earlier case hears nothing of the next load.
             SaveController::Initialise(false, false, 0.0f);
             bool stillListening = heard != before;
             SaveController::Unload();
             return loaded || stillListening;
         },
         [&] {
             // The queued write has landed by the time Reset returns.
             auto bytes = Engine::DataFolder::ReadFile(SavePath());
             ASSERT_TRUE(bytes);
             auto file = SaveFileFormat::Decode(*bytes);
             ASSERT_TRUE(file.save) << file.error;
             ASSERT_TRUE(file.save->saveObjects);
             // set() has run twice on the same file by now, so a size of 1 also shows that no
             // second "level_index" entry was added.
             ASSERT_EQ(file.save->saveObjects->size(), 1u);
             EXPECT_EQ(file.save->saveObjects->front()->json, "{\"value\":7}");
         }},
        {"CurrenciesController",
         [&] {
             SaveController::Initialise(false, false, 0.0f);
             database.currencies.resize(1);
             database.currencies[0].icon = &coin;
             database.currencies[0].floatingCloud.addToCloud = true;
             auto* controller = GameObject::Create("Currencies")->AddComponent<CurrenciesController>();
             controller->currenciesDatabase = &database;
             controller->Initialise();
             CurrenciesController::SubscribeGlobalCallback([&](Currency&, int) { heard++; });
             FloatingCloudCases::Register({"Money"});
         },
         [&] {
             // Three separate pieces of state are joined with "or", so a reset that forgets just
             // one of them still fails.
             return CurrenciesController::currenciesController != nullptr ||
                    !CurrenciesController::Currencies().empty() ||
                    FloatingCloudCases::Find("Money") != nullptr;
         }},
        {"PoolManager", [&] { GameObject::Create("Pool Manager")->AddComponent<PoolManager>(); },
         // Not even the dead handle of the last scene's registry is kept.
         [&] { return PoolManager::instance.raw() != nullptr; }},
        {"Tween",
         [&] {
             Tween::Init(10, 10, 10);
             // The loop steps no frames, so this call never comes due and stays in its list until
             // the reset.
             Tween::DelayedCall(5.0f, [&] { heard++; });
             EasingSettings easings;
             easings.customEasingFunctions.resize(1);
             easings.customEasingFunctions[0].name = "Bounce Twice";
             easings.customEasingFunctions[0].easingCurve.AddKey(0.0f, 0.0f);
             easings.customEasingFunctions[0].easingCurve.AddKey(1.0f, 1.0f);
             Ease::Initialise(easings);
         },
         [&] {
             bool cases = false;
             // Both the count and the storage are checked: a reset that set tweensCount to 0 but
             // kept the tweens vector filled would fail.
             for (TweenType type : {TweenType::Update, TweenType::FixedUpdate, TweenType::LateUpdate})
                 cases =
                     cases || Tween::GetList(type).tweensCount > 0 || !Tween::GetList(type).tweens.empty();
             bool easing = Ease::GetCustomEasingFunction(Engine::HashId("Bounce Twice")) != nullptr;
             return cases || easing || Tween::instance != nullptr;
         }},
        {"AudioController",
         [&] {
             audioSettings.music.gameMusic = &clip;
             GameObject* runner = GameObject::Create("Initialiser");
             runner->AddComponent<AudioController>()->Init(&audioSettings, runner);
             AudioController::CreateAudioListener();
             AudioController::OnVolumeChanged += [&](float) { heard++; };
             // 0.25 and false differ from the values the probe expects after a reset, 1.0 and
             // enabled, so a setting that survives is noticed.
             AudioController::SetVolume(0.25f);
             AudioController::SetVibrationState(false);
         },
         [&] {
             int before = heard;
             // Taken before the SetVolume(1.0f) below, which would overwrite a leftover 0.25 and
             // make the first test pass wrongly.
             bool state = AudioController::GetVolume() != 1.0f || !AudioController::IsVibrationEnabled() ||
                          !AudioController::MusicAudioClips().empty() || AudioController::Music().gameMusic ||
                          AudioController::audioListener() || AudioController::instance();
             // Nothing is published now, so this only raises the event.
             AudioController::SetVolume(1.0f);
             return state || heard != before;
         }},
        {"PrefsSettings",
         [&] {
             store = std::make_unique<Engine::PreferenceStore>(PrefsPath());
             // The registry gets a raw pointer; the fixture's unique_ptr keeps the ownership.
             PrefsSettings::UseStore(store.get());
             auto json = Engine::Assets::ReadJson("databases/prefs_settings.json");
             ASSERT_TRUE(json);
             auto asset = Engine::ReadDataAsset<PrefsSettings>(json.value(), "prefs_settings.json");
             ASSERT_TRUE(asset);
             prefs = std::move(asset.value());
             prefs->Init();
         },
         [&] {
             // Has to be read first, because the lines below destroy the object that Instance()
             // may point to.
             bool published = PrefsSettings::Instance() != nullptr;
             // The store of the earlier case is gone; the registry must not write into it.
             store.reset();
             prefs.reset();
             return published;
         }},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.service);
        c.set();
        // Guards against an empty check: if set() left nothing visible, the expectation after the
        // reset would hold without proving anything.
        EXPECT_TRUE(c.present()) << "the case left nothing to reset";
        // present() may have touched the state; set it again from a clean start.
        Application::Reset();
        c.set();
        Application::Reset();
        // Runs before present(), because the save probe initialises the controller again and the
        // file should be examined as the reset left it.
        if (c.kept) c.kept();
        EXPECT_FALSE(c.present());
        // Clears what present() itself created, so that the next service starts clean.
        Application::Reset();
    }
}
