/*
 * Routes ad requests to the module chosen for each ad kind and brings the results back through one
 * queue. Init builds the handlers, waits for a consent choice if one is required, then starts the
 * modules; a retrying routine requests the first ads once those modules are ready. Show calls
 * store the caller's callback, and an Execute call later moves it into the queue, which the
 * executor component drains in its Update. Interstitials must also pass a time and a level check,
 * fed by the ad events. The state is static, so Shutdown must run before another Init.
 */
#include "core/ads/AdsManager.h"

#include "core/ResetOrder.h"

#include "core/ads/AdMobHandler.h"
#include "core/ads/AdsManagerInitModule.h"
#include "core/ads/DummyHandler.h"
#include "core/ads/GDPRPanel.h"
#include "core/startup/GameLoading.h"
#include "core/tween/Tween.h"
#include "engine/base/Log.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Application.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace Lumora {

Engine::Event<AdvertisingModules> AdsManager::OnAdsModuleInitializedEvent;
Engine::Event<> AdsManager::OnBannerAdLoadedEvent;
Engine::Event<> AdsManager::OnBannerAdLoadFailedEvent;
Engine::Event<> AdsManager::OnBannerAdClickedEvent;
Engine::Event<> AdsManager::OnInterstitialLoadedEvent;
Engine::Event<> AdsManager::OnInterstitialLoadFailedEvent;
Engine::Event<> AdsManager::OnInterstitialHiddenEvent;
Engine::Event<> AdsManager::OnInterstitialDisplayedEvent;
Engine::Event<> AdsManager::OnInterstitialClickedEvent;
Engine::Event<> AdsManager::OnRewardedAdLoadedEvent;
Engine::Event<> AdsManager::OnRewardedAdLoadFailedEvent;
Engine::Event<> AdsManager::OnRewardedAdDisplayedEvent;
Engine::Event<> AdsManager::OnRewardedAdHiddenEvent;
Engine::Event<> AdsManager::OnRewardedAdClickedEvent;
Engine::Event<> AdsManager::OnRewardedAdReceivedRewardEvent;
// The functions listed here must return true before ShowInterstitial or ShowBanner goes ahead; an
// empty entry counts as true.
std::vector<AdsManager::IsAdsReadyCallback> AdsManager::ExtraInterstitialReadyConditions;
std::vector<AdsManager::IsAdsReadyCallback> AdsManager::ExtraBannerReadyConditions;

namespace {
// A new run starts without modules, threads or pending answers of the last one.
const bool RESET_REGISTERED =
    (Engine::Application::AddResetHook("AdsManager", RESET_ORDER_ADS, [] { AdsManager::Shutdown(); }), true);

const char* BoolText(bool value)
{
    return value ? "True" : "False";
}

std::string TimeText(double seconds)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", seconds);
    return buffer;
}

} // namespace

// Runs in the frame loop, so queued callbacks reach game code there and not on the thread that
// pushed them.
void AdsManager::AdEventExecutor::Update()
{
    AdsManager::DrainMainThreadEvents();
}

// ---- start-up ----

void AdsManager::Init(const AdsManagerInitModule& module, bool loadOnStart, Engine::GameObject* hostObject)
{
    // The flag is set before the settings check, so an Init that failed for lack of settings also
    // blocks the next one until Shutdown. The guard also keeps the listeners below from being
    // added twice.
    if (isModuleInitialized) {
        Engine::Log::Warning("[AdsManager]: Module already exists!");
        return;
    }
    isFirstAdLoaded = false;
    isModuleInitialized = true;
    initAttemps = 0;
    settings = module.settings;
    dummyCanvasTemplate = module.dummyCanvas;
    gdprTemplate = module.gdprPanel;

    // The executor comes first: even a manager without settings must deliver its "false" answers.
    if (!hostObject) {
        // Without a host from the caller the manager makes its own, which outlives scene loads and
        // is destroyed in Shutdown. A caller's host loses only the executor component then.
        Engine::GameObject* own = Engine::GameObject::Create("[ADS MANAGER]");
        Engine::Object::DontDestroyOnLoad(own);
        ownHost.Reset(own);
        hostObject = own;
    }
    executor.Reset(hostObject->AddComponent<AdEventExecutor>());
    if (!settings) {
        Engine::Log::Error("[AdsManager]: Settings don't exist!");
        return;
    }

    advertisingModules.clear();
    advertisingModules.push_back(std::make_unique<DummyHandler>(AdvertisingModules::Dummy));
    advertisingModules.push_back(std::make_unique<AdMobHandler>(AdvertisingModules::AdMob));
    advertisingActiveModules.clear();
    for (const auto& handler : advertisingModules) {
        // The map holds plain pointers to handlers owned by advertisingModules; a handler gets in
        // when at least one ad kind names it.
        if (IsModuleEnabled(handler->ModuleType()))
            advertisingActiveModules[handler->ModuleType()] = handler.get();
    }

    if (settings->SystemLogs()) {
        const std::pair<const char*, AdvertisingModules> kinds[] = {
            {"[AdsManager]: Banner type (", settings->BannerType()},
            {"[AdsManager]: Interstitial type (", settings->InterstitialType()},
            {"[AdsManager]: Rewarded Video type (", settings->RewardedVideoType()}};
        for (const auto& [prefix, type] : kinds) {
            // LegacyNetwork is a case this catches: the settings may name it, but no handler was
            // built for it above.
            if (type != AdvertisingModules::Disable && !IsModuleActive(type))
                Engine::Log::Warning(std::string(prefix) + ToString(type) +
                                     ") is selected, but isn't active!");
        }
    }

    if (IsModuleEnabled(AdvertisingModules::Dummy)) SetUpDummy();

    // Holds the earliest time for the next interstitial, not the time of the last. With the
    // default first delay of 40, an Init at clock 100 blocks them until after 140.
    lastInterstitialTime = Now() + settings->InsterstitialFirstDelay();

    OnInterstitialDisplayedEvent.Add([] {
        // Both limits restart on display: the time from now and the level interval from the
        // current count. The hidden and reward events below restart only the time.
        ResetInterstitialDelayTime();
        lastInterstitialLevel = completedLevels;
    });
    OnInterstitialHiddenEvent.Add([] { ResetInterstitialDelayTime(); });
    OnRewardedAdHiddenEvent.Add([] { ResetInterstitialDelayTime(); });
    OnRewardedAdReceivedRewardEvent.Add([] { ResetInterstitialDelayTime(); });
    ExtraInterstitialReadyConditions.insert(ExtraInterstitialReadyConditions.begin(),
                                            {&CheckInterstitialTime, &CheckInterstitialLevel});

    // With no stored choice the modules must wait, so start-up ends here and continues in the
    // task's completion listener. A stored refusal counts as a choice and starts them directly.
    if (settings->IsGDPREnabled() && !IsGDPRStateExist()) {
        gdprLoadingTask =
            static_cast<GDPRLoadingTask*>(GameLoading::AddTask(std::make_unique<GDPRLoadingTask>()));
        gdprLoadingTask->OnTaskCompleted.Add([loadOnStart] {
            // Shutdown may have ended this manager while the task still waited.
            if (!isModuleInitialized || !settings) return;
            // A task that ended without a choice (no panel to ask with) must not start the ads services.
            if (!IsGDPRStateExist()) {
                Engine::Log::Warning("[AdsManager]: No consent choice was made; the ad modules stay off.");
                return;
            }
            // Modules already started by SetGDPR are skipped in here, so both paths can lead to a
            // start without a second Init.
            InitialiseModules();
            if (loadOnStart) TryToLoadFirstAds();
        });
        return;
    }
    InitialiseModules();
    if (loadOnStart) TryToLoadFirstAds();
}

// Builds the placeholder canvas and hands its controller to the dummy handler. Init calls it after
// filling advertisingModules, so the lookup finds the handler, and the cast holds because only
// DummyHandler was created with the Dummy type.
void AdsManager::SetUpDummy()
{
    auto* dummy = static_cast<DummyHandler*>(GetModule(AdvertisingModules::Dummy));
    if (!dummyCanvasTemplate) {
        Engine::Log::Error("[AdsManager]: Dummy controller can't be null!");
        return;
    }
    Engine::GameObject* canvas = Engine::Object::Instantiate(dummyCanvasTemplate);
    canvas->transform()->SetLocalPositionAndRotation({0, 0, 0}, Engine::Quaternion::identity());
    canvas->transform()->SetLocalScale({1, 1, 1});
    auto* controller = canvas->GetComponent<AdsDummyController>();
    if (!controller) {
        Engine::Log::Error("[AdsManager]: Dummy controller can't be null!");
        Engine::Object::Destroy(canvas);
        return;
    }
    controller->Init(settings);
    dummy->SetDummyController(controller);
}

// Starts each active module once. startedModules records the call itself, since a handler may
// report IsInitialized only later; checking that alone would let a second pass start it again in
// between.
void AdsManager::InitialiseModules()
{
    for (const auto& handler : advertisingModules) {
        AdvertisingModules type = handler->ModuleType();
        std::string name = ToString(type);
        if (!IsModuleActive(type)) {
            if (settings->SystemLogs())
                Engine::Log::Warning("[AdsManager]: Module " + name + " is disabled!");
            continue;
        }
        bool started = std::find(startedModules.begin(), startedModules.end(), type) != startedModules.end();
        if (handler->IsInitialized() || started) {
            SystemLog("[AdsManager]: Module " + name + " is already initialized!");
            continue;
        }
        SystemLog("[AdsManager]: Module " + name + " trying to initialize!");
        startedModules.push_back(type);
        handler->Init(settings);
    }
}

// Ends the run and clears the way for a new Init. Callbacks still waiting or queued are dropped
// without an answer.
void AdsManager::Shutdown()
{
    // The routine keeps calling LoadFirstAds until it succeeds, so it is stopped before the
    // handlers go.
    if (loadingRoutine) Tween::StopCustomRoutine(loadingRoutine);
    loadingRoutine = {};
    loadingRoutineStarted = false;
    // The modules first: that stops the service threads, so nothing reaches the queue after it is cleared.
    advertisingActiveModules.clear();
    advertisingModules.clear();
    mainThreadEvents.Clear();
    startedModules.clear();
    if (executor) Engine::Object::Destroy(executor.Get());
    executor.Reset();
    if (ownHost) Engine::Object::Destroy(ownHost.Get());
    ownHost.Reset();
    for (Engine::Event<>* e :
         {&OnBannerAdLoadedEvent, &OnBannerAdLoadFailedEvent, &OnBannerAdClickedEvent,
          &OnInterstitialLoadedEvent, &OnInterstitialLoadFailedEvent, &OnInterstitialHiddenEvent,
          &OnInterstitialDisplayedEvent, &OnInterstitialClickedEvent, &OnRewardedAdLoadedEvent,
          &OnRewardedAdLoadFailedEvent, &OnRewardedAdDisplayedEvent, &OnRewardedAdHiddenEvent,
          &OnRewardedAdClickedEvent, &OnRewardedAdReceivedRewardEvent})
        e->Clear();
    OnAdsModuleInitializedEvent.Clear();
    ExtraInterstitialReadyConditions.clear();
    ExtraBannerReadyConditions.clear();
    rewardedVideoCallback = nullptr;
    interstitalCallback = nullptr;
    waitingForRewardVideoCallback = false;
    isFirstAdLoaded = false;
    initAttemps = 0;
    gdprLoadingTask = nullptr;
    settings = nullptr;
    dummyCanvasTemplate = nullptr;
    gdprTemplate = nullptr;
    lastInterstitialTime = 0;
    completedLevels = 0;
    // -1 means no interstitial has been displayed yet, which turns the level interval off until
    // the first one.
    lastInterstitialLevel = -1;
    isModuleInitialized = false;
}

// ---- helpers ----

void AdsManager::SystemLog(const std::string& message)
{
    if (settings && settings->SystemLogs()) Engine::Log::Info(message);
}

// Gives seconds, from clock_ when one is set. The fallback is a steady clock, so a change of the
// system time cannot shorten or stretch the ad delays; its zero point is arbitrary, and only
// differences count.
double AdsManager::Now()
{
    if (clock_) return clock_();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Engine::PreferenceStore& AdsManager::Prefs()
{
    return preferenceStore ? *preferenceStore : Engine::PreferenceStore::Shared();
}

AdvertisingHandler* AdsManager::GetModule(AdvertisingModules module)
{
    for (const auto& handler : advertisingModules) {
        if (handler->ModuleType() == module) return handler.get();
    }
    return nullptr;
}

// Null for Disable, for a type without a handler and for one that no ad kind selects, also before
// Init and after Shutdown; callers must check for it.
AdvertisingHandler* AdsManager::ActiveModule(AdvertisingModules module)
{
    auto it = advertisingActiveModules.find(module);
    return it == advertisingActiveModules.end() ? nullptr : it->second;
}

// Looks at the settings alone; whether a handler exists is for IsModuleActive to tell. One ad kind
// naming the module is enough.
bool AdsManager::IsModuleEnabled(AdvertisingModules module)
{
    if (module == AdvertisingModules::Disable || !settings) return false;
    return module == settings->BannerType() || module == settings->InterstitialType() ||
           module == settings->RewardedVideoType();
}

bool AdsManager::IsModuleActive(AdvertisingModules module)
{
    return ActiveModule(module) != nullptr;
}

bool AdsManager::IsModuleInititalized(AdvertisingModules module)
{
    AdvertisingHandler* handler = ActiveModule(module);
    return handler && handler->IsInitialized();
}

void AdsManager::ShowErrorMessage()
{
    if (messageHandler) {
        messageHandler(NETWORK_ERROR_MESSAGE, 1.0f);
        return;
    }
    Engine::Log::Info(NETWORK_ERROR_MESSAGE);
}

// ---- main-thread queue ----

void AdsManager::CallEventInMainThread(std::function<void()> callback)
{
    mainThreadEvents.Push(std::move(callback));
}

int AdsManager::DrainMainThreadEvents()
{
    return mainThreadEvents.Drain();
}

// ---- first ads ----

void AdsManager::TryToLoadFirstAds()
{
    // The flag stays set after the routine has finished, so one routine per run requests the first
    // ads. An empty handle leaves it false, and a later call can try again.
    if (loadingRoutineStarted) return;
    loadingRoutine = Tween::InvokeRoutine(FirstAdsRoutine());
    loadingRoutineStarted = static_cast<bool>(loadingRoutine);
}

Engine::Routine AdsManager::FirstAdsRoutine()
{
    // The first try comes after about 1 second, and each failure waits a second longer than the
    // one before: waits of 1, 2 and 3 put the next tries near 2, 4 and 7 seconds.
    co_await Engine::WaitForSecondsRealtime{1.0f};
    while (!LoadFirstAds()) {
        co_await Engine::WaitForSecondsRealtime{static_cast<float>(initAttemps + 1)};
        ++initAttemps;
    }
    SystemLog("[AdsManager]: First ads have loaded!");
}

// True means the first requests have gone out, not that ads have arrived. Until a required consent
// choice exists and each selected module is initialized, it returns false and requests nothing,
// and FirstAdsRoutine tries again.
bool AdsManager::LoadFirstAds()
{
    if (isFirstAdLoaded) return true;
    if (!settings) return false;
    if (settings->IsGDPREnabled() && !IsGDPRStateExist()) return false;
    for (AdvertisingModules type :
         {settings->RewardedVideoType(), settings->InterstitialType(), settings->BannerType()}) {
        if (type == AdvertisingModules::Disable) continue;
        if (!IsModuleActive(type) || !IsModuleInititalized(type)) return false;
    }
    if (settings->RewardedVideoType() != AdvertisingModules::Disable) RequestRewardBasedVideo();
    if (settings->InterstitialType() != AdvertisingModules::Disable) RequestInterstitial();
    if (settings->BannerType() != AdvertisingModules::Disable) ShowBanner();
    isFirstAdLoaded = true;
    return true;
}

// ---- interstitials ----

bool AdsManager::IsInterstitialLoaded()
{
    return settings && IsInterstitialLoaded(settings->InterstitialType());
}

bool AdsManager::IsInterstitialLoaded(AdvertisingModules module)
{
    AdvertisingHandler* handler = ActiveModule(module);
    return handler && handler->IsInterstitialLoaded();
}

void AdsManager::RequestInterstitial()
{
    if (settings) RequestInterstitial(settings->InterstitialType());
}

void AdsManager::RequestInterstitial(AdvertisingModules module)
{
    AdvertisingHandler* handler = ActiveModule(module);
    if (!handler || handler->IsInterstitialLoaded()) return;
    handler->RequestInterstitial();
}

void AdsManager::ShowInterstitial(AdvertisingHandler::InterstitialCallback callback)
{
    ShowInterstitial(settings ? settings->InterstitialType() : AdvertisingModules::Disable,
                     std::move(callback));
}

void AdsManager::ShowInterstitial(AdvertisingModules module,
                                  AdvertisingHandler::InterstitialCallback callback)
{
    // The callback is stored before the checks because the false answer is sent from the member.
    // No handler, a failed condition and no loaded ad all lead to that answer, which arrives
    // through the queue and not within this call.
    interstitalCallback = std::move(callback);
    AdvertisingHandler* handler = ActiveModule(module);
    if (!handler || !CheckExtraInterstitialCondition() || !handler->IsInterstitialLoaded()) {
        ExecuteInterstitialCallback(false);
        return;
    }
    // The member stays set, so a later ExecuteInterstitialCallback from the module still finds a
    // callback to answer.
    handler->ShowInterstitial(interstitalCallback);
}

void AdsManager::ExecuteInterstitialCallback(bool result)
{
    if (!interstitalCallback) return;
    // One answer per show: the callback leaves with its result.
    CallEventInMainThread([callback = std::move(interstitalCallback), result] { callback(result); });
    // A moved-from std::function has no guaranteed state, so it is emptied by hand; the test above
    // then stops a second answer.
    interstitalCallback = nullptr;
}

bool AdsManager::CheckInterstitialTime()
{
    double now = Now();
    SystemLog("[AdsManager]: Interstitial Time: " + TimeText(lastInterstitialTime) +
              "; Time: " + TimeText(now));
    return lastInterstitialTime < now;
}

void AdsManager::SetCompletedLevels(int count)
{
    completedLevels = count;
}

// Combines two limits. With a first level of 3, counts 0 to 2 are refused. With an interval of 3
// and the last interstitial at 4 completed levels, counts 4 to 6 are refused and 7 passes.
bool AdsManager::CheckInterstitialLevel()
{
    if (!settings) return true;
    bool early = completedLevels < settings->InterstitialFirstLevel();
    int sinceLast = completedLevels - lastInterstitialLevel;
    // A count below the last one (progress was reset) starts over instead of waiting to catch up.
    int interval = settings->InterstitialLevelsInterval();
    bool tooSoon = interval > 1 && lastInterstitialLevel >= 0 && sinceLast >= 0 && sinceLast < interval;
    SystemLog("[AdsManager]: Interstitial levels: " + std::to_string(completedLevels) +
              " completed; last at " + std::to_string(lastInterstitialLevel));
    return !early && !tooSoon;
}

void AdsManager::ResetInterstitialDelayTime()
{
    if (settings) lastInterstitialTime = Now() + settings->InterstitialShowingDelay();
}

// Replaces the current limit whether it is later or sooner, so a short time can also bring the
// next interstitial forward.
void AdsManager::SetInterstitialDelayTime(float time)
{
    lastInterstitialTime = Now() + time;
}

bool AdsManager::CheckExtraInterstitialCondition()
{
    bool state = true;
    // The loop runs over a copy, so a condition may add or remove entries without breaking the
    // iteration. It stops at the first false, and later conditions are not called.
    for (const IsAdsReadyCallback& condition :
         std::vector<IsAdsReadyCallback>(ExtraInterstitialReadyConditions)) {
        if (condition && !condition()) {
            state = false;
            break;
        }
    }
    SystemLog(std::string("[AdsManager]: Extra condition interstitial state: ") + BoolText(state));
    return state;
}

bool AdsManager::CheckExtraBannerCondition()
{
    bool state = true;
    for (const IsAdsReadyCallback& condition : std::vector<IsAdsReadyCallback>(ExtraBannerReadyConditions)) {
        if (condition && !condition()) {
            state = false;
            break;
        }
    }
    SystemLog(std::string("[AdsManager]: Extra condition banner state: ") + BoolText(state));
    return state;
}

// ---- rewarded videos ----

bool AdsManager::IsRewardBasedVideoLoaded()
{
    return settings && IsRewardBasedVideoLoaded(settings->RewardedVideoType());
}

bool AdsManager::IsRewardBasedVideoLoaded(AdvertisingModules module)
{
    AdvertisingHandler* handler = ActiveModule(module);
    return handler && handler->IsRewardedVideoLoaded();
}

void AdsManager::RequestRewardBasedVideo()
{
    if (settings) RequestRewardBasedVideo(settings->RewardedVideoType());
}

void AdsManager::RequestRewardBasedVideo(AdvertisingModules module)
{
    AdvertisingHandler* handler = ActiveModule(module);
    if (!handler || handler->IsRewardedVideoLoaded()) return;
    handler->RequestRewardedVideo();
}

void AdsManager::ShowRewardBasedVideo(AdvertisingHandler::RewardedVideoCallback callback,
                                      bool showErrorMessage)
{
    ShowRewardBasedVideo(settings ? settings->RewardedVideoType() : AdvertisingModules::Disable,
                         std::move(callback), showErrorMessage);
}

void AdsManager::ShowRewardBasedVideo(AdvertisingModules module,
                                      AdvertisingHandler::RewardedVideoCallback callback,
                                      bool showErrorMessage)
{
    // An earlier caller still waiting gets its answer before its callback is replaced.
    if (waitingForRewardVideoCallback && rewardedVideoCallback) ExecuteRewardVideoCallback(false);
    rewardedVideoCallback = std::move(callback);
    waitingForRewardVideoCallback = true;
    AdvertisingHandler* handler = ActiveModule(module);
    if (handler && handler->IsRewardedVideoLoaded()) {
        handler->ShowRewardedVideo(rewardedVideoCallback);
        return;
    }
    ExecuteRewardVideoCallback(false);
    if (showErrorMessage) ShowErrorMessage();
}

// Answers the pending show once. The first result wins: clearing both the callback and the flag
// makes a second report, such as a close after the reward, return at the check.
void AdsManager::ExecuteRewardVideoCallback(bool result)
{
    if (!rewardedVideoCallback || !waitingForRewardVideoCallback) return;
    CallEventInMainThread([callback = std::move(rewardedVideoCallback), result] { callback(result); });
    rewardedVideoCallback = nullptr;
    waitingForRewardVideoCallback = false;
    SystemLog(std::string("[AdsManager]: Reward received: ") + BoolText(result));
}

// ---- banner ----

void AdsManager::ShowBanner()
{
    if (settings) ShowBanner(settings->BannerType());
}

void AdsManager::ShowBanner(AdvertisingModules module)
{
    AdvertisingHandler* handler = ActiveModule(module);
    if (!handler || !CheckExtraBannerCondition()) return;
    handler->ShowBanner();
}

void AdsManager::HideBanner()
{
    if (settings) HideBanner(settings->BannerType());
}

void AdsManager::HideBanner(AdvertisingModules module)
{
    if (AdvertisingHandler* handler = ActiveModule(module)) handler->HideBanner();
}

std::optional<Engine::Rect> AdsManager::BannerScreenRect()
{
    if (!settings) return std::nullopt;
    AdvertisingHandler* handler = ActiveModule(settings->BannerType());
    return handler ? handler->BannerScreenRect() : std::nullopt;
}

void AdsManager::DestroyBanner()
{
    if (settings) DestroyBanner(settings->BannerType());
}

void AdsManager::DestroyBanner(AdvertisingModules module)
{
    if (AdvertisingHandler* handler = ActiveModule(module)) handler->DestroyBanner();
}

// ---- consent ----

void AdsManager::SetGDPR(bool state)
{
    // Stored first, since LoadFirstAds requests nothing under consent rules until the key exists;
    // either value, 1 or 0, counts as a choice.
    Prefs().SetInt(GDPR_STATE_KEY, state ? 1 : 0);
    for (const auto& [type, handler] : advertisingActiveModules) {
        // Running modules get the new choice, modules not yet started are started now, and one
        // whose Init is still under way is not started again. settings is not null here, because
        // without settings the map is empty.
        if (handler->IsInitialized()) {
            handler->SetGDPR(state);
            continue;
        }
        bool started = std::find(startedModules.begin(), startedModules.end(), type) != startedModules.end();
        if (started) continue;
        SystemLog(std::string("[AdsManager]: Module ") + ToString(type) + " trying to initialize!");
        startedModules.push_back(type);
        handler->Init(settings);
    }
}

// A missing key reads as 0, so no choice and a refusal both return false; IsGDPRStateExist tells
// them apart.
bool AdsManager::GetGDPRState()
{
    return Prefs().GetInt(GDPR_STATE_KEY, 0) == 1;
}

bool AdsManager::IsGDPRStateExist()
{
    return Prefs().HasKey(GDPR_STATE_KEY);
}

} // namespace Lumora
