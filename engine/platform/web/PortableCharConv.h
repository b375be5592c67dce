#pragma once

#include <charconv>

namespace Engine::Portable {

/// Float and double text conversions for standard libraries that lack the floating-point forms of
/// std::to_chars and std::from_chars (libc++ 13 of the web build). They give the same text, the same values,
/// the same error codes and the same end pointers as libstdc++'s, built on the C library's correctly rounded
/// snprintf and strtod in the "C" locale. Compiled on every platform so that tests can hold them against std.
///
/// Results follow std: on success `ptr` is one past the last character written (or read) and `ec` is empty.

/// The shortest text that reads back to the same value, fixed or scientific, whichever is shorter (fixed on
/// a tie): 0.1, 1e+20, 1e-05, 123456792, -0, inf, -nan. errc::value_too_large (ptr = last) when it does not
/// fit.
std::to_chars_result ToChars(char* first, char* last, float value);
std::to_chars_result ToChars(char* first, char* last, double value);

/// As printf's %.*f (fixed), %.*e (scientific) or %.*g (general) with `precision` (negative: 6).
/// chars_format::hex is not offered: errc::invalid_argument.
std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format, int precision);
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format, int precision);

/// Reads a decimal number in the general format: an optional '-', digits with an optional point and an
/// optional exponent, or inf, infinity, nan, nan(chars) in any case. No leading spaces, no '+', no hex.
/// errc::invalid_argument (ptr = first) when nothing matches; errc::result_out_of_range (ptr past the number)
/// when the number overflows or underflows to zero. `value` is left as it was on either error.
std::from_chars_result FromChars(const char* first, const char* last, float& value);
std::from_chars_result FromChars(const char* first, const char* last, double& value);

} // namespace Engine::Portable
