/*
 * Converts times between ticks, calendar dates, a packed 64-bit integer and round-trip text, and
 * reads the system clock. Text goes out through CivilFromDays and comes in through DaysFromCivil,
 * which undo each other and count 0001-01-01 as day 0. Neither direction shifts the ticks by a
 * zone offset, so a local time reads back with the ticks it was written from.
 */
#include "core/save/DateTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace Lumora {

namespace {

// Days from 0001-01-01 to year-month-day in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day is the last day of its year.
    y -= m <= 2;
    // An era is 400 years or 146097 days, after which the calendar repeats. The branch makes the
    // division round down for negative years, where C++ rounds toward zero.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The 153 formula gives the days before a month counted from March: for 1 May the month is 2
    // and (306 + 2) / 5 = 61, the days of March and April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // For 0001-01-01 the shifted year is 0 and this is 306; the two constants below differ by 306,
    // which brings the result to 0.
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Days since 1970-01-01, moved to 0001-01-01.
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 719162;
}

void CivilFromDays(int64_t days, int64_t& y, unsigned& m, unsigned& d)
{
    int64_t z = days - 719162 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days so far before dividing by 365. The last term keeps the final day of
    // an era (146096) in year 399 instead of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Undoes the month formula: day 61 gives 307 / 153 = 2, which is May.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// The offset in force at this moment, positive east of UTC; it says nothing about the offset at
// another date.
long LocalOffsetSeconds()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

} // namespace

// The product is truncated toward zero, so parts below one tick are dropped.
DateTime DateTime::FromUnixSeconds(double seconds, Kind kind)
{
    return DateTime{UNIX_EPOCH_TICKS + static_cast<int64_t>(seconds * TICKS_PER_SECOND), kind};
}

DateTime DateTime::UtcNow()
{
    auto since = std::chrono::system_clock::now().time_since_epoch();
    int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
    return DateTime{UNIX_EPOCH_TICKS + ticks, Kind::Utc};
}

DateTime DateTime::Now()
{
    auto since = std::chrono::system_clock::now().time_since_epoch();
    int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
    std::time_t seconds = static_cast<std::time_t>(ticks / TICKS_PER_SECOND);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Adding the offset of this same instant turns UTC ticks into wall-clock ticks; the fraction
    // of the second is kept because the offset is in whole seconds.
    return DateTime{UNIX_EPOCH_TICKS + ticks + static_cast<int64_t>(local.tm_gmtoff) * TICKS_PER_SECOND,
                    Kind::Local};
}

// Valid ticks stay below 2^62, so the two parts do not overlap. Kinds 2 and 3 set the top bit, so
// local times come out as negative numbers.
int64_t DateTime::ToBinaryRaw() const
{
    return static_cast<int64_t>(static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << 62));
}

std::optional<DateTime> DateTime::FromBinaryRaw(int64_t raw)
{
    uint64_t bits = static_cast<uint64_t>(raw);
    int64_t ticks = static_cast<int64_t>(bits & 0x3FFF'FFFF'FFFF'FFFFull);
    // 62 bits reach past the last date, so the upper end needs a check; the mask already rules out
    // negative ticks. The kind needs none, as its two bits have four values and all are defined.
    if (ticks > MAX_TICKS) return std::nullopt;
    return DateTime{ticks, static_cast<Kind>(bits >> 62)};
}

std::string DateTime::ToRoundTripString() const
{
    int64_t days = ticks / (86400 * TICKS_PER_SECOND);
    int64_t rest = ticks % (86400 * TICKS_PER_SECOND);
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    int64_t secondOfDay = rest / TICKS_PER_SECOND;
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%07lld", static_cast<long long>(y), m,
                  d, static_cast<long long>(secondOfDay / 3600), static_cast<long long>(secondOfDay / 60 % 60),
                  static_cast<long long>(secondOfDay % 60), static_cast<long long>(rest % TICKS_PER_SECOND));
    std::string result = text;
    if (kind == Kind::Utc) {
        result += "Z";
    } else if (kind == Kind::Local || kind == Kind::LocalAmbiguousDst) {
        long offset = LocalOffsetSeconds();
        char zone[48];
        std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', std::labs(offset) / 3600,
                      std::labs(offset) / 60 % 60);
        result += zone;
    }
    return result;
}

std::optional<DateTime> DateTime::ParseRoundTrip(std::string_view text)
{
    int y, mo, d, h, mi, s;
    int consumed = 0;
    // sscanf needs a terminated string, which a string_view does not promise.
    std::string copy(text);
    // %n does not count towards the result, so 6 means that the numbers were all read; consumed is
    // then where the fraction or the zone begins.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &consumed) != 6)
        return std::nullopt;
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
        return std::nullopt;
    std::string_view rest = text.substr(static_cast<size_t>(consumed));
    int64_t fraction = 0;
    if (!rest.empty() && rest.front() == '.') {
        rest.remove_prefix(1);
        int digits = 0;
        while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
            // Digits after the seventh are read but dropped, and a shorter fraction is padded
            // below: ".5" becomes 5000000 ticks.
            if (digits < 7) fraction = fraction * 10 + (rest.front() - '0');
            ++digits;
            rest.remove_prefix(1);
        }
        if (digits == 0) return std::nullopt;
        for (; digits < 7; ++digits)
            fraction *= 10;
    }
    Kind kind = Kind::Unspecified;
    if (rest == "Z") {
        kind = Kind::Utc;
    } else if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && rest[3] == ':') {
        // The text has no mark for the repeated hour, so a LocalAmbiguousDst time comes back as
        // plain Local.
        kind = Kind::Local;
    } else if (!rest.empty()) {
        return std::nullopt;
    }
    int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    int64_t ticks = (days * 86400 + h * 3600 + mi * 60 + s) * TICKS_PER_SECOND + fraction;
    return DateTime{ticks, kind};
}

} // namespace Lumora
