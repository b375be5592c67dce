#pragma once

#include <memory>

namespace Engine {

/// What became of a vibration request.
struct VibrateResult
{
    bool vibrated = false;
    const char* reason = nullptr; // why not, when vibrated is false ("not a mobile platform")

    explicit operator bool() const { return vibrated; }
};

/// The phone's vibrator service. A platform bridge (Android) implements it and installs itself with
/// `Vibrator::Install` at start-up; without one the desktop vibrator is used, which does nothing.
class IVibrator
{
public:
    virtual ~IVibrator() = default;
    /// True on a phone, where vibration requests reach the hardware.
    virtual bool IsMobilePlatform() const = 0;
    /// Vibrates for the given time in milliseconds.
    virtual VibrateResult Vibrate(int milliseconds) = 0;
};

/// Desktop (and headless) stand-in: there is no vibrator, every request reports "not a mobile platform".
class DesktopVibrator final : public IVibrator
{
public:
    bool IsMobilePlatform() const override { return false; }
    VibrateResult Vibrate(int milliseconds) override;
};

/// The engine's access point to the installed vibrator.
class Vibrator
{
public:
    static constexpr const char* NOT_MOBILE_PLATFORM = "not a mobile platform";

    /// Replaces the vibrator; null goes back to the desktop one. Returns the previous vibrator
    /// (null when it was the built-in desktop one).
    static std::unique_ptr<IVibrator> Install(std::unique_ptr<IVibrator> vibrator);
    static IVibrator& Current();
    static bool IsMobilePlatform() { return Current().IsMobilePlatform(); }
    /// Vibrates for milliseconds (ignored when not positive).
    static VibrateResult Vibrate(int milliseconds);
};

} // namespace Engine
