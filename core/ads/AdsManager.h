#pragma once

#include "core/ads/AdsData.h"
#include "core/ads/AdvertisingHandler.h"
#include "core/ads/MainThreadQueue.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class PreferenceStore;
}

namespace Lumora {

class AdsManagerInitModule;
class GDPRLoadingTask;

/// The one way the game shows advertising: a banner, interstitials between levels and rewarded videos.
///
/// Class-wide, started once per process by its start-up module. The settings choose one module per ad
/// kind; the manager gates interstitials by time, by completed levels and by extra conditions, asks for
/// consent before any module starts when consent is configured and no choice is stored, loads the first ads
/// with a retrying routine, and reports every result through a callback that runs on the main thread during
/// the next drain of its queue (`AdEventExecutor`, every frame), never inside the call that produced it.
///
/// Every operation runs on the main thread except `CallEventInMainThread`, which ad-service threads use.
class AdsManager
{
public:
    using OnAdsCallback = std::function<void()>;
    using OnAdsModuleInitializedCallback = std::function<void(AdvertisingModules)>;
    using IsAdsReadyCallback = std::function<bool()>;

    static constexpr const char* GDPR_STATE_KEY = "GDPR_STATE";
    static constexpr const char* NETWORK_ERROR_MESSAGE = "Network error. Please try again later";

    /// Drains the main-thread queue every frame; lives for the whole process on the host object.
    class AdEventExecutor : public Engine::Behaviour
    {
    public:
        void Update() override;
    };

    /// Starts the manager with the module's settings and templates. A second call only warns. The
    /// executor goes on hostObject (the start-up runner's object); without one the manager makes its own
    /// object, kept across scene loads.
    static void Init(const AdsManagerInitModule& adsManagerInitModule, bool loadOnStart,
                     Engine::GameObject* hostObject = nullptr);

    static const AdsData* Settings() { return settings; }
    static Engine::GameObject* GDPRTemplate() { return gdprTemplate; }
    static Engine::GameObject* DummyCanvasTemplate() { return dummyCanvasTemplate; }
    static bool IsModuleInitialized() { return isModuleInitialized; }

    // Interstitials. The overloads without a module act on the settings' interstitialType.
    static bool IsInterstitialLoaded();
    static bool IsInterstitialLoaded(AdvertisingModules module);
    /// Requests one when the module is active and none is loaded.
    static void RequestInterstitial();
    static void RequestInterstitial(AdvertisingModules module);
    /// Shows one if the module is active, every extra condition holds and one is loaded; the callback gets
    /// false otherwise, or true once the shown one has closed.
    static void ShowInterstitial(AdvertisingHandler::InterstitialCallback callback);
    static void ShowInterstitial(AdvertisingModules module,
                                 AdvertisingHandler::InterstitialCallback callback);
    /// Queues the pending interstitial callback with result (once per show).
    static void ExecuteInterstitialCallback(bool result);

    // Rewarded videos, on the settings' rewardedVideoType.
    static bool IsRewardBasedVideoLoaded();
    static bool IsRewardBasedVideoLoaded(AdvertisingModules module);
    static void RequestRewardBasedVideo();
    static void RequestRewardBasedVideo(AdvertisingModules module);
    /// Shows one when the module is active and has one loaded; otherwise the callback gets false and,
    /// with showErrorMessage, the player sees NETWORK_ERROR_MESSAGE. A show asked for while another is
    /// still waiting for its result answers the earlier caller with false first.
    static void ShowRewardBasedVideo(AdvertisingHandler::RewardedVideoCallback callback,
                                     bool showErrorMessage);
    static void ShowRewardBasedVideo(AdvertisingModules module,
                                     AdvertisingHandler::RewardedVideoCallback callback,
                                     bool showErrorMessage);
    /// Queues the pending rewarded callback with result; a second result for the same show is ignored.
    static void ExecuteRewardVideoCallback(bool result);

    // Banner, on the settings' bannerType.
    static void ShowBanner();
    static void ShowBanner(AdvertisingModules module);
    static void HideBanner();
    static void HideBanner(AdvertisingModules module);
    static void DestroyBanner();
    static void DestroyBanner(AdvertisingModules module);
    /// The shown banner's rectangle on screen (pixels, origin bottom left), or none.
    static std::optional<Engine::Rect> BannerScreenRect();

    // The interstitial time gate, in seconds of a monotonic clock.
    /// No interstitial for time seconds from now.
    static void SetInterstitialDelayTime(float time);
    /// No interstitial for interstitialShowingDelay seconds from now.
    static void ResetInterstitialDelayTime();
    /// The gate's own condition: the gate time has passed.
    static bool CheckInterstitialTime();
    /// The levels the player has completed so far; the game reports it before it asks for an interstitial.
    static void SetCompletedLevels(int count);
    static int CompletedLevels() { return completedLevels; }
    /// The level gate, the condition after the time gate: at least interstitialFirstLevel levels completed,
    /// and interstitialLevelsInterval more since the level at which the last interstitial was displayed.
    static bool CheckInterstitialLevel();
    /// Every extra condition, in the order added; the first false answer decides.
    static bool CheckExtraInterstitialCondition();
    static bool CheckExtraBannerCondition();

    /// Queues callback for the main thread (any thread); an empty callback is ignored.
    static void CallEventInMainThread(std::function<void()> callback);
    /// Runs the queued callbacks (the executor does this every frame); returns how many ran.
    static int DrainMainThreadEvents();
    /// Callbacks waiting for the next drain.
    static int MainThreadEventsCount() { return mainThreadEvents.Count(); }

    // Consent.
    /// Stores the choice (true: non-personalised ads) and starts or informs every active module.
    static void SetGDPR(bool state);
    /// The stored choice asks for non-personalised ads (false when none is stored).
    static bool GetGDPRState();
    static bool IsGDPRStateExist();
    /// The consent task added to the loading screen, or null when none was needed.
    static GDPRLoadingTask* GDPRTask() { return gdprLoadingTask; }

    /// Starts the first-ads routine on the tween engine's host, once.
    static void TryToLoadFirstAds();
    /// Requests the first ads when every configured module is ready; true once they have been requested.
    static bool LoadFirstAds();
    static bool IsFirstAdLoaded() { return isFirstAdLoaded; }
    /// Failed attempts of the first-ads routine.
    static int InitAttempts() { return initAttemps; }

    /// Not Disable, and chosen for at least one ad kind.
    static bool IsModuleEnabled(AdvertisingModules module);
    /// Chosen by the settings and built here.
    static bool IsModuleActive(AdvertisingModules module);
    static bool IsModuleInititalized(AdvertisingModules module);
    /// The advertising-identifier permission always counts as determined.
    static bool IsIDFADetermined() { return true; }
    /// Shows NETWORK_ERROR_MESSAGE to the player.
    static void ShowErrorMessage();

    /// The module of a type built into the game, active or not; null for types without one.
    static AdvertisingHandler* GetModule(AdvertisingModules module);

    /// Where short messages for the player go (the floating-message panel installs itself here); without
    /// one the text is logged. durationFactor scales the panel's display time.
    using MessageHandler = std::function<void(const std::string& message, float durationFactor)>;
    static void SetMessageHandler(MessageHandler handler) { messageHandler = std::move(handler); }
    /// The preference store holding the consent choice; null for the shared one.
    static void UsePreferenceStore(Engine::PreferenceStore* store) { preferenceStore = store; }
    /// The monotonic clock of the time gate, in seconds; an empty function restores the steady clock.
    static void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }
    static double Now();
    /// The gate time: no interstitial before it.
    static double LastInterstitialTime() { return lastInterstitialTime; }

    /// Ends the manager: stops its routine, drops the modules, the queue, the pending callbacks, the
    /// events and conditions, so that Init may run again (tests, shutdown).
    static void Shutdown();

    static Engine::Event<AdvertisingModules> OnAdsModuleInitializedEvent;
    static Engine::Event<> OnBannerAdLoadedEvent;
    static Engine::Event<> OnBannerAdLoadFailedEvent;
    static Engine::Event<> OnBannerAdClickedEvent;
    static Engine::Event<> OnInterstitialLoadedEvent;
    static Engine::Event<> OnInterstitialLoadFailedEvent;
    static Engine::Event<> OnInterstitialHiddenEvent;
    static Engine::Event<> OnInterstitialDisplayedEvent;
    static Engine::Event<> OnInterstitialClickedEvent;
    static Engine::Event<> OnRewardedAdLoadedEvent;
    static Engine::Event<> OnRewardedAdLoadFailedEvent;
    static Engine::Event<> OnRewardedAdDisplayedEvent;
    static Engine::Event<> OnRewardedAdHiddenEvent;
    static Engine::Event<> OnRewardedAdClickedEvent;
    static Engine::Event<> OnRewardedAdReceivedRewardEvent;

    /// Extra ready-conditions, asked in order; the manager adds the time gate first.
    static std::vector<IsAdsReadyCallback> ExtraInterstitialReadyConditions;
    static std::vector<IsAdsReadyCallback> ExtraBannerReadyConditions;

    /// Information log, written only with the settings' systemLogs.
    static void SystemLog(const std::string& message);

private:
    static void InitialiseModules();
    static void SetUpDummy();
    static Engine::Routine FirstAdsRoutine();
    static Engine::PreferenceStore& Prefs();
    static AdvertisingHandler* ActiveModule(AdvertisingModules module);

    static inline bool isModuleInitialized = false;
    static inline Engine::GameObject* dummyCanvasTemplate = nullptr;
    static inline Engine::GameObject* gdprTemplate = nullptr;
    static inline const AdsData* settings = nullptr;
    static inline double lastInterstitialTime = 0;
    static inline int completedLevels = 0;
    static inline int lastInterstitialLevel =
        -1; // completedLevels when the last one was displayed; -1: none yet
    static inline AdvertisingHandler::RewardedVideoCallback rewardedVideoCallback;
    static inline AdvertisingHandler::InterstitialCallback interstitalCallback;
    static inline MainThreadQueue mainThreadEvents;
    static inline bool isFirstAdLoaded = false;
    static inline int initAttemps = 0;
    static inline bool waitingForRewardVideoCallback = false;
    static inline bool loadingRoutineStarted = false;
    static inline Engine::RoutineHandle loadingRoutine;
    static inline std::vector<std::unique_ptr<AdvertisingHandler>> advertisingModules;
    static inline std::map<AdvertisingModules, AdvertisingHandler*> advertisingActiveModules;
    // Modules whose Init has been called, so that consent and the loading task start each only once.
    static inline std::vector<AdvertisingModules> startedModules;
    static inline GDPRLoadingTask* gdprLoadingTask = nullptr;
    static inline Engine::Ref<AdEventExecutor> executor;
    static inline Engine::Ref<Engine::GameObject> ownHost;
    static inline MessageHandler messageHandler;
    static inline Engine::PreferenceStore* preferenceStore = nullptr;
    static inline std::function<double()> clock_;
};

} // namespace Lumora
