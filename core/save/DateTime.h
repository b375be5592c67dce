#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Lumora {

/// A calendar date and time of day in 100-nanosecond ticks since 0001-01-01 00:00, with its kind,
/// the value form the save file stores (`lastExitTime`).
struct DateTime
{
    enum class Kind : uint8_t
    {
        Unspecified = 0,
        Utc = 1,
        Local = 2,
        /// Local, in the repeated hour when daylight saving time ends.
        LocalAmbiguousDst = 3,
    };

    static constexpr int64_t TICKS_PER_SECOND = 10'000'000;
    /// 9999-12-31 23:59:59.9999999, the largest value.
    static constexpr int64_t MAX_TICKS = 3'155'378'975'999'999'999;
    /// Ticks at 1970-01-01 00:00.
    static constexpr int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;

    int64_t ticks = 0; // in the time zone that `kind` says
    Kind kind = Kind::Unspecified;

    /// The local wall-clock time now.
    static DateTime Now();
    /// The UTC time now.
    static DateTime UtcNow();
    static DateTime FromUnixSeconds(double seconds, Kind kind);

    /// The 64-bit form of the binary file: ticks in the low 62 bits, kind in the top two.
    int64_t ToBinaryRaw() const;
    /// Reads the 64-bit form; nothing when the ticks are out of range.
    static std::optional<DateTime> FromBinaryRaw(int64_t raw);

    /// Round-trip text, "2026-12-23T07:20:53.1234567" followed by "Z" for UTC and the zone offset for local
    /// times (as of now); nothing for unspecified ones.
    std::string ToRoundTripString() const;
    /// Reads the round-trip text (offsets are accepted and dropped: the local ticks are kept).
    static std::optional<DateTime> ParseRoundTrip(std::string_view text);

    auto operator<=>(const DateTime&) const = default;
};

} // namespace Lumora
