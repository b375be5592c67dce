#pragma once

#include <charconv>
#include <concepts>
#include <string_view>
#include <system_error>
#include <type_traits>

// The web build's standard library (libc++ 13) has no floating-point to_chars/from_chars; there, and in a
// desktop build configured with SUDSFIRE_PORTABLE_CHARCONV, floats go through the portable conversions, which
// write the same text and read the same values as libstdc++'s.
#if defined(__EMSCRIPTEN__) || defined(SUDSFIRE_PORTABLE_CHARCONV)
#define SUDSFIRE_USE_PORTABLE_CHARCONV 1
#include "engine/platform/web/PortableCharConv.h"
#endif

namespace Engine {

/// Number-to-text and text-to-number conversions with std::to_chars/std::from_chars semantics (no locale, no
/// leading spaces, end pointer and error code in the result) on every platform. Use these instead of std's
/// for floats and doubles; whole numbers pass straight to std.

/// The shortest text that reads back to the same value (0.1, 1e+20, 123456792).
inline std::to_chars_result ToChars(char* first, char* last, float value)
{
#ifdef SUDSFIRE_USE_PORTABLE_CHARCONV
    return Portable::ToChars(first, last, value);
#else
    return std::to_chars(first, last, value);
#endif
}

inline std::to_chars_result ToChars(char* first, char* last, double value)
{
#ifdef SUDSFIRE_USE_PORTABLE_CHARCONV
    return Portable::ToChars(first, last, value);
#else
    return std::to_chars(first, last, value);
#endif
}

/// As printf's %.*f, %.*e or %.*g (chars_format fixed, scientific or general) with `precision` digits.
inline std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format,
                                    int precision)
{
#ifdef SUDSFIRE_USE_PORTABLE_CHARCONV
    return Portable::ToChars(first, last, value, format, precision);
#else
    return std::to_chars(first, last, value, format, precision);
#endif
}

inline std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format,
                                    int precision)
{
#ifdef SUDSFIRE_USE_PORTABLE_CHARCONV
    return Portable::ToChars(first, last, value, format, precision);
#else
    return std::to_chars(first, last, value, format, precision);
#endif
}

/// A whole number in decimal.
template <std::integral Integer>
requires(!std::same_as<Integer, bool>) std::to_chars_result ToChars(char* first, char* last, Integer value)
{
    return std::to_chars(first, last, value);
}

/// Reads a number in the general format ("-12.5", "1e-3", "inf", "nan"); see Portable::FromChars for the
/// exact rules. `value` is left as it was on an error.
inline std::from_chars_result FromChars(const char* first, const char* last, float& value)
{
#ifdef SUDSFIRE_USE_PORTABLE_CHARCONV
    return Portable::FromChars(first, last, value);
#else
    return std::from_chars(first, last, value);
#endif
}

inline std::from_chars_result FromChars(const char* first, const char* last, double& value)
{
#ifdef SUDSFIRE_USE_PORTABLE_CHARCONV
    return Portable::FromChars(first, last, value);
#else
    return std::from_chars(first, last, value);
#endif
}

/// A whole number in decimal.
template <std::integral Integer>
requires(!std::same_as<Integer, bool>) std::from_chars_result
    FromChars(const char* first, const char* last, Integer& value)
{
    return std::from_chars(first, last, value);
}

/// Digits only, the whole text: no sign, no spaces, nothing after; false also when out of the type's range.
template <std::integral Integer> bool ParseWholeNumber(std::string_view text, Integer& out)
{
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace Engine
