/*
 * Checks the player's vibration setting, then the platform, and passes the duration to the
 * vibrator only when both allow it.
 */
#include "core/audio/Vibration.h"

#include "core/audio/AudioController.h"

namespace Lumora {

Engine::VibrateResult Vibration::Vibrate(int milliseconds)
{
    if (!AudioController::IsVibrationEnabled()) return {false, VIBRATION_OFF};
    if (!Engine::Vibrator::IsMobilePlatform()) return {false, Engine::Vibrator::NOT_MOBILE_PLATFORM};
    return Engine::Vibrator::Vibrate(milliseconds);
}

} // namespace Lumora
