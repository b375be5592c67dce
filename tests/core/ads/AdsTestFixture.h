#pragma once

// A headless game with the tween host, the ads settings from content, a private preference store, a
// hand-driven monotonic clock and a browser that only records addresses.

#include "core/ads/AdMobHandler.h"
#include "core/ads/AdsManager.h"
#include "core/ads/AdsManagerInitModule.h"
#include "core/ads/DummyHandler.h"
#include "core/ads/GDPRPanel.h"
#include "core/ads/SimulatedAdsService.h"
#include "core/startup/TweenInitModule.h"
#include "core/tween/Tween.h"
#include "engine/content/Assets.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/OpenURL.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "tests/support/HeadlessFixture.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace Lumora::Testing {

/// Records the addresses the game asks to open.
class RecordingUrlOpener final : public Engine::IUrlOpener
{
public:
    // Keeps a reference, so the vector must outlive the opener; TearDown installs a null opener
    // while the fixture's vector still exists.
    explicit RecordingUrlOpener(std::vector<std::string>& opened) : opened_(opened) {}
    bool Open(const std::string& url) override
    {
        opened_.push_back(url);
        return true;
    }

private:
    std::vector<std::string>& opened_;
};

template <class Base = Engine::Testing::HeadlessFixture> class AdsFixtureT : public Base
{
protected:
    static constexpr double START_TIME = 1000.0;

    void SetUp() override
    {
        Base::SetUp();
        Engine::Screen::Override(1080, 1920);
        runner = Engine::GameObject::Create("Initialiser");
        TweenInitModule tweens;
        tweens.CreateComponent(*runner);
        Engine::Time::fixedDeltaTime = 1000.0f; // no physics steps needed

        // One file per process: CTest runs tests side by side.
        prefsPath =
            Engine::DataFolder::Path() + "/ads-test-preferences-" + std::to_string(getpid()) + ".json";
        std::filesystem::remove(prefsPath);
        prefs = std::make_unique<Engine::PreferenceStore>(prefsPath);
        AdsManager::UsePreferenceStore(prefs.get());
        now = START_TIME;
        AdsManager::SetClock([this] { return now; });
        Engine::UrlOpener::Install(std::make_unique<RecordingUrlOpener>(opened));

        const AdsData* authored = Engine::Assets::Get<AdsData>("databases/ads_settings");
        ASSERT_NE(authored, nullptr);
        settings = *authored;
        settings.systemLogs = true;
        // Service answers without latency, so a test waits only for its threads, never for the clock.
        SimulatedAdsSettings& sim = settings.adMobContainer.simulatedService;
        sim.minLatency = sim.maxLatency = sim.initializeLatency = 0;
        sim.showSeconds = 0;
        sim.showFailureRate = 0;
        sim.watchToEndRate = 1;
        sim.interstitialFillRate = sim.rewardedFillRate = sim.bannerFillRate = 1;
        // Interstitials at any level break: the module tests need only the time gate open. The shipped
        // level gate has tests of its own.
        settings.interstitialFirstLevel = 0;
        settings.interstitialLevelsInterval = 1;
        module.settings = &settings;
        module.dummyCanvas = Engine::Assets::GetPrefab("prefabs/ads/dummy_canvas");
        module.gdprPanel = Engine::Assets::GetPrefab("prefabs/ads/gdpr_panel");
        ASSERT_NE(module.dummyCanvas, nullptr);
        ASSERT_NE(module.gdprPanel, nullptr);
    }

    void TearDown() override
    {
        // Shutdown comes first, while the settings, store and clock it may still use exist; the
        // store is freed only after the manager has let go of it.
        AdsManager::Shutdown();
        AdsManager::UsePreferenceStore(nullptr);
        AdsManager::SetClock({});
        AdsManager::SetMessageHandler({});
        Engine::UrlOpener::Install(nullptr);
        prefs.reset();
        std::filesystem::remove(prefsPath);
        Base::TearDown();
        Tween::Init(0, 0, 0);
        Engine::Screen::Override(Engine::Screen::DEFAULT_WIDTH, Engine::Screen::DEFAULT_HEIGHT);
    }

    /// Every kind on one module, consent off unless a test turns it on.
    void UseModule(AdvertisingModules type)
    {
        settings.bannerType = settings.interstitialType = settings.rewardedVideoType = type;
        settings.isGDPREnabled = false;
    }

    // Call UseModule and make other changes to settings or module before this, since Init reads
    // the module here.
    void Start(bool loadOnStart = true) { AdsManager::Init(module, loadOnStart, runner); }

    // Null until the AdMob handler has made a service, which tests use to show that nothing has
    // started. The static_cast relies on the AdMob slot holding an AdMobHandler.
    SimulatedAdsService* Service() const
    {
        auto* admob = static_cast<AdMobHandler*>(AdsManager::GetModule(AdvertisingModules::AdMob));
        return admob ? dynamic_cast<SimulatedAdsService*>(admob->Service()) : nullptr;
    }
    DummyHandler* Dummy() const
    {
        return static_cast<DummyHandler*>(AdsManager::GetModule(AdvertisingModules::Dummy));
    }
    AdsDummyController* Screens() const { return Dummy() ? Dummy()->DummyController() : nullptr; }

    /// One frame, after the service threads have delivered whatever they owe.
    void Frame()
    {
        if (SimulatedAdsService* s = Service()) s->WaitIdle();
        // StepFrames belongs to a base that depends on the template parameter, so it is found only
        // through this.
        this->StepFrames(1);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Runs on the engine's time and leaves the hand-driven clock in now alone. The 1e-9 absorbs
    // rounding in the summed frame times: from 10.0, Seconds(1) stops at the first frame at or
    // past 10.999999999 instead of running one more.
    void Seconds(float seconds)
    {
        double end = Engine::Time::realtimeSinceStartup + seconds - 1e-9;
        while (Engine::Time::realtimeSinceStartup < end)
            Frame();
    }

    /// Results handed to the game, in delivery order.
    AdvertisingHandler::InterstitialCallback RecordInterstitial()
    {
        return [this](bool displayed) { interstitialResults.push_back(displayed); };
    }
    // Writes to the given vector, or to rewardResults when none is given; a vector passed in must
    // live until the callback has run.
    AdvertisingHandler::RewardedVideoCallback RecordReward(std::vector<bool>* into = nullptr)
    {
        std::vector<bool>* target = into ? into : &rewardResults;
        return [target](bool reward) { target->push_back(reward); };
    }

    Engine::GameObject* runner = nullptr;
    AdsData settings;
    AdsManagerInitModule module;
    std::string prefsPath;
    std::unique_ptr<Engine::PreferenceStore> prefs;
    // Seconds on the manager's clock; it moves only when a test assigns it.
    double now = START_TIME;
    std::vector<std::string> opened;
    std::vector<bool> interstitialResults;
    std::vector<bool> rewardResults;
};

using AdsFixture = AdsFixtureT<>;

} // namespace Lumora::Testing
