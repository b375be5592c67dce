#pragma once

#include "engine/platform/Vibrator.h"

namespace Lumora {

/// Phone vibration for game feedback.
class Vibration
{
public:
    static constexpr const char* VIBRATION_OFF = "vibration is switched off";

    /// Vibrates for milliseconds, only on a phone and only while the vibration setting is on; otherwise
    /// nothing happens and the result says why.
    static Engine::VibrateResult Vibrate(int milliseconds);
};

} // namespace Lumora
