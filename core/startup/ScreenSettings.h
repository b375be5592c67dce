#pragma once

#include "engine/content/FieldVisitor.h"
#include "engine/platform/Screen.h"

namespace Lumora {

/// The frame rates the game may ask for, in frames per second.
enum class AllowedFrameRates
{
    Rate30 = 30,
    Rate60 = 60,
    Rate90 = 90,
    Rate120 = 120,
};

} // namespace Lumora

/// Frame rates in content: a name ("Rate60") or the number of frames per second (60); anything else is
/// refused.
template <> struct Engine::FieldTraits<Lumora::AllowedFrameRates>
{
    static std::string Name() { return "frame rate (Rate30, Rate60, Rate90, Rate120)"; }
    static void Read(const nlohmann::json& j, Lumora::AllowedFrameRates& v, ReadContext& ctx);
    static nlohmann::json Write(Lumora::AllowedFrameRates v, WriteContext&);
};

namespace Lumora {

/// How the start-up runner sets up the screen.
struct ScreenSettings
{
    /// Follow the display's refresh rate when the platform reports it; else defaultFrameRate.
    bool setFrameRateAutomatically = false;
    AllowedFrameRates defaultFrameRate = AllowedFrameRates::Rate60;
    /// For a battery-saving mode; start-up does not read it.
    AllowedFrameRates batterySaveFrameRate = AllowedFrameRates::Rate30;
    /// Seconds of idle before the screen dims; -1 (SleepTimeout::NeverSleep) never.
    int sleepTimeout = Engine::SleepTimeout::NeverSleep;

    void Fields(Engine::FieldVisitor& v)
    {
        v("setFrameRateAutomatically", setFrameRateAutomatically);
        v("defaultFrameRate", defaultFrameRate);
        v("batterySaveFrameRate", batterySaveFrameRate);
        v("sleepTimeout", sleepTimeout);
    }
};

} // namespace Lumora
