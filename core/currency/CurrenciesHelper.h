#pragma once

#include <string>
#include <string_view>

namespace Lumora {

/// Amounts for display with thousand suffixes: 999, 1K, 1.5K, 12.3K, 2.5M, 2.15B.
class CurrenciesHelper
{
public:
    /// The suffixes by number of divisions by 1000.
    static constexpr const char* DIGITS[] = {"", "K", "M", "B", "T", "Qa"};
    static constexpr int DIGITS_COUNT = 6;

    /// The amount with at most three significant digits and its suffix, with the device's decimal separator.
    static std::string Format(int value);
    /// The suffix at `index`, or "" when there is none.
    static const char* GetDigits(int index);

    /// The device's decimal separator: from the user's number format at first use (a point when it has
    /// none), or as set here (the platform layer on a phone, tests).
    static const std::string& DecimalSeparator();
    static void SetDecimalSeparator(std::string separator);
};

} // namespace Lumora
