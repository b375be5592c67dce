#pragma once

#include "core/audio/PrefsSettings.h"
#include "core/save/SaveController.h"
#include "core/startup/GameLoading.h"
#include "core/startup/InitModule.h"
#include "core/startup/Initialiser.h"
#include "core/startup/TweenInitModule.h"
#include "core/tween/Tween.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Screen.h"
#include "tests/support/HeadlessFixture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Lumora::Testing {

/// Records what the runner asks of it, in one log shared by every instance.
class RecordingInitModule : public InitModule
{
public:
    static inline std::vector<std::string> calls;

    RecordingInitModule() { moduleName = "Recorder"; }
    void CreateComponent(Initialiser&) override { calls.push_back("create " + moduleName); }
    void StartInit(Initialiser&) override { calls.push_back("start " + moduleName); }
};

/// Tells the loader it may hide once it has run `framesBeforeReady` frames (0: in its Start).
class ReadyReporter : public Engine::Behaviour
{
public:
    static inline int framesBeforeReady = 0;
    void Start() override { Check(); }
    void Update() override { Check(); }

private:
    void Check()
    {
        if (reported) return;
        if (frames++ < framesBeforeReady) return;
        reported = true;
        GameLoading::MarkAsReadyToHide();
    }
    int frames = 0;
    bool reported = false;
};

/// A headless process from its first scene: the start-up state of the last test forgotten, the screen as
/// a headless run has it, preferences in a file of their own.
class StartupFixture : public Engine::Testing::HeadlessFixture
{
protected:
    void SetUp() override
    {
        HeadlessFixture::SetUp();
        SaveController::Unload();
        RecordingInitModule::calls.clear();
        ReadyReporter::framesBeforeReady = 0;
        Engine::Screen::SetTargetFrameRate(0);
        Engine::Screen::SetRefreshRateRatio(std::nullopt);
        prefsPath = Engine::DataFolder::Path() + "/startup-test-preferences.json";
        std::filesystem::remove(prefsPath);
        store = std::make_unique<Engine::PreferenceStore>(prefsPath);
        PrefsSettings::UseStore(store.get());
        PrefsSettings::Unpublish();
    }

    void TearDown() override
    {
        HeadlessFixture::TearDown();
        Tween::Init(0, 0, 0);
        SaveController::Unload();
        PrefsSettings::Unpublish();
        PrefsSettings::UseStore(nullptr);
        store.reset();
        std::filesystem::remove(prefsPath);
    }

    /// A module list with the tween engine (the loader runs on it) followed by `more`.
    void UseModules(std::vector<std::unique_ptr<InitModule>> more = {}, bool withTween = true)
    {
        settings.initModules.clear();
        if (withTween) settings.initModules.push_back(std::make_unique<TweenInitModule>());
        for (auto& m : more)
            settings.initModules.push_back(std::move(m));
    }

    template <class... Modules> static std::vector<std::unique_ptr<InitModule>> List(Modules... modules)
    {
        std::vector<std::unique_ptr<InitModule>> list;
        (list.push_back(std::move(modules)), ...);
        return list;
    }

    static std::unique_ptr<InitModule> Recorder(const std::string& name)
    {
        auto m = std::make_unique<RecordingInitModule>();
        m->moduleName = name;
        return m;
    }

    /// A runner object with its fields set before it wakes.
    Initialiser* MakeRunner(const ScreenSettings& screen = {})
    {
        Engine::GameObject* go = Engine::GameObject::Create("Initialiser");
        go->SetActive(false);
        auto* runner = go->AddComponent<Initialiser>();
        runner->initSettings = &settings;
        runner->screenSettings = screen;
        go->SetActive(true);
        return runner;
    }

    /// Registers the loading scene (a runner) and, when wanted, a game scene that reports ready; loads the
    /// first one at the end of the next frame.
    void RegisterScenes(bool withGameScene = true)
    {
        AddScene("Loading", [this](Engine::Scene&) { lastRunner = MakeRunner(); });
        if (withGameScene) {
            AddScene("Game", [](Engine::Scene&) {
                Engine::GameObject::Create("Game Controller")->AddComponent<ReadyReporter>();
            });
        }
        Engine::SceneManager::LoadScene(0);
    }

    ProjectInitSettings settings;
    Initialiser* lastRunner = nullptr;
    std::string prefsPath;
    std::unique_ptr<Engine::PreferenceStore> store;
};

} // namespace Lumora::Testing
