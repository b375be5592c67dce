#pragma once

namespace Lumora {

/// When Engine::Application::Reset clears the class-wide state of each framework service, lowest first. The
/// save controller goes first so that its queued writes land while every save object is still as it was;
/// the preference settings go last, after the audio controller that reads them.
enum ResetOrder : int
{
    RESET_ORDER_SAVE = 100,       // SaveController: waits for queued writes, unloads, forgets listeners
    RESET_ORDER_CURRENCIES = 200, // CurrenciesController, FloatingCloudCases
    RESET_ORDER_STORE = 250,      // StoreController catalogue and selection (game library)
    RESET_ORDER_ENEMIES = 260,    // HatsDatabase active hats, EmotionsController emotions (game library)
    RESET_ORDER_SESSION = 270,    // GameController: play flag and level index save (game library)
    RESET_ORDER_POOLS = 300,      // PoolManager
    RESET_ORDER_ADS = 350,        // AdsManager: modules and service threads stopped, queue emptied (before tweens)
    RESET_ORDER_STARTUP = 380,    // GameLoading (its routine runs on the tween host), Initialiser flags
    RESET_ORDER_TWEEN = 400,      // Tween lists and collections, custom easings
    RESET_ORDER_AUDIO = 500,      // AudioController settings, clips, listeners
    RESET_ORDER_PREFS = 600,      // PrefsSettings published registry and store
};

} // namespace Lumora
