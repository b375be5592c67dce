/*
 * Turns integer amounts into short display text: values from 1000 up are divided down by
 * thousands, cut to three digits at most and given a suffix. The number is first built with a
 * point, and the decimal separator replaces it last. That separator is one shared value, read from
 * the user's locale on first use unless it was set earlier.
 */
#include "core/currency/CurrenciesHelper.h"

#include "engine/platform/CharConv.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <optional>

namespace Lumora {

namespace {

std::optional<std::string>& Separator()
{
    static std::optional<std::string> separator;
    return separator;
}

// The value rounded to `decimals` places, with a point; locale-independent.
std::string Fixed(float value, int decimals)
{
    char text[64];
    auto [end, ec] = Engine::ToChars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed,
                                     decimals);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

bool EndsWithZero(const std::string& text) { return !text.empty() && text.back() == '0'; }

} // namespace

const char* CurrenciesHelper::GetDigits(int index)
{
    return index >= 0 && index < DIGITS_COUNT ? DIGITS[index] : "";
}

const std::string& CurrenciesHelper::DecimalSeparator()
{
    std::optional<std::string>& separator = Separator();
    if (!separator) {
        char point = '.';
        try {
            point = std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
        } catch (const std::exception&) {
            // No usable number format in the environment: the point.
        }
        separator = std::string(1, point);
    }
    return *separator;
}

void CurrenciesHelper::SetDecimalSeparator(std::string separator) { Separator() = std::move(separator); }

std::string CurrenciesHelper::Format(int value)
{
    // Negative amounts also leave here, in full and without a suffix: -5000 gives "-5000".
    if (value < 1000) return std::to_string(value);

    float f = static_cast<float>(value);
    int k = 0;
    do {
        f /= 1000.0f;
        ++k;
    } while (f >= 1000.0f);

    std::string text;
    if (f >= 100.0f) {
        // Rounding down keeps 999999 at "999K"; rounding to nearest would give "1000K".
        text = std::to_string(static_cast<int>(std::floor(f)));
    } else if (f >= 10.0f) {
        text = Fixed(f, 1);
        // "12.0" loses the separator and the zero.
        if (EndsWithZero(text)) text.resize(text.size() - 2);
    } else {
        text = Fixed(f, 2);
        // "1.50" loses the zero, "1.00" then the separator and the next zero.
        if (EndsWithZero(text)) {
            text.pop_back();
            if (EndsWithZero(text)) text.resize(text.size() - 2);
        }
    }
    // Swapped only after the trimming above, which counts on a separator of exactly one character.
    // 2147483647 is 2.147 after three divisions, so it becomes "2.15", then "2.15B".
    if (size_t point = text.find('.'); point != std::string::npos) text.replace(point, 1, DecimalSeparator());
    return text + GetDigits(k);
}

} // namespace Lumora
