#include "engine/platform/web/PortableCharConv.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>

namespace Engine::Portable {

namespace {

// The C library's number functions follow the thread's locale; a player's locale may write "0,5".
class CLocaleScope
{
public:
    CLocaleScope()
    {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        previous = cLocale ? uselocale(cLocale) : static_cast<locale_t>(0);
    }
    ~CLocaleScope()
    {
        if (previous) uselocale(previous);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous;
};

template <class T> struct Kind;

template <> struct Kind<float>
{
    static constexpr int MAX_DIGITS = 9; // every float reads back from 9 significant digits
    static float Parse(const char* text) { return std::strtof(text, nullptr); }
};

template <> struct Kind<double>
{
    static constexpr int MAX_DIGITS = 17;
    static double Parse(const char* text) { return std::strtod(text, nullptr); }
};

// A positive decimal d.ddd × 10^exponent with `count` significant digits.
struct Decimal
{
    char digits[24];
    int count = 0;
    int exponent = 0;
};

// The value rounded to `count` significant digits (printf rounds the exact binary value correctly).
template <class T> Decimal Rounded(T value, int count)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", count - 1, static_cast<double>(value));
    Decimal d;
    d.count = count;
    d.digits[0] = text[0];
    const char* p = text + 1;
    if (*p == '.') ++p;
    for (int i = 1; i < count; ++i)
        d.digits[i] = *p++;
    d.exponent = std::atoi(p + 1); // past the 'e'
    return d;
}

// The next decimal below on the grid of `count` digits: 1.000e5 steps down to 9.999e4.
Decimal Previous(Decimal d)
{
    int i = d.count - 1;
    while (i >= 0 && d.digits[i] == '0') {
        d.digits[i] = '9';
        --i;
    }
    if (i == 0 && d.digits[0] == '1') {
        d.digits[0] = '9';
        --d.exponent;
        return d;
    }
    --d.digits[i];
    return d;
}

// The next decimal above: 9.999e4 steps up to 1.000e5.
Decimal Next(Decimal d)
{
    int i = d.count - 1;
    while (i >= 0 && d.digits[i] == '9') {
        d.digits[i] = '0';
        --i;
    }
    if (i < 0) {
        d.digits[0] = '1';
        ++d.exponent;
        return d;
    }
    ++d.digits[i];
    return d;
}

template <class T> T ReadBack(const Decimal& d)
{
    char text[48];
    int n = 0;
    for (int i = 0; i < d.count; ++i)
        text[n++] = d.digits[i];
    std::snprintf(text + n, sizeof text - n, "e%d", d.exponent - (d.count - 1));
    return Kind<T>::Parse(text);
}

// Of the decimals with `count` digits, the one nearest to the value that reads back to it, if any. Only the
// two grid neighbours of the value can: printf gives the nearer, and where the value's rounding interval is
// lopsided (a power of two) the farther one may still lie inside it.
template <class T> bool ReadsBackWith(T value, int count, Decimal& out)
{
    Decimal nearest = Rounded(value, count);
    T back = ReadBack<T>(nearest);
    if (back == value) {
        out = nearest;
        return true;
    }
    Decimal other = back > value ? Previous(nearest) : Next(nearest);
    if (ReadBack<T>(other) != value) return false;
    out = other;
    return true;
}

// The fewest significant digits that read back to the value (positive, finite), nearest to it. A decimal
// that reads back with n digits also does with n + 1, so the count can be searched by halves.
template <class T> Decimal Shortest(T value)
{
    Decimal best;
    int low = 1, high = Kind<T>::MAX_DIGITS;
    // Nine digits always read back to a float and seventeen to a double, with a correct C library.
    if (!ReadsBackWith(value, high, best)) best = Rounded(value, high);
    while (low < high) {
        int middle = (low + high) / 2;
        Decimal d;
        if (ReadsBackWith(value, middle, d)) {
            best = d;
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    while (best.count > 1 && best.digits[best.count - 1] == '0')
        --best.count;
    return best;
}

// Room for any shortest form: fixed notation is taken only when it is no longer than the scientific one,
// which has at most 17 digits, a point, a sign and "e-308".
struct Text
{
    char data[64];
    size_t size = 0;
    void operator+=(char c) { data[size++] = c; }
    void operator+=(const char* s) { append(s, std::strlen(s)); }
    void append(const char* s, size_t n)
    {
        std::memcpy(data + size, s, n);
        size += n;
    }
    void append(size_t n, char c)
    {
        std::memset(data + size, c, n);
        size += n;
    }
};

std::to_chars_result Put(char* first, char* last, const char* text, size_t length)
{
    if (static_cast<size_t>(last - first) < length) return {last, std::errc::value_too_large};
    std::memcpy(first, text, length);
    return {first + length, std::errc()};
}

template <class T> bool WriteSpecial(T value, Text& text)
{
    if (std::isnan(value)) {
        text += std::signbit(value) ? "-nan" : "nan";
        return true;
    }
    if (std::isinf(value)) {
        text += value < 0 ? "-inf" : "inf";
        return true;
    }
    return false;
}

void AppendScientific(const Decimal& d, Text& text)
{
    text += d.digits[0];
    if (d.count > 1) {
        text += '.';
        text.append(d.digits + 1, d.count - 1);
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    text += exponent;
}

// Fixed notation of the shortest digits. A whole number is written exactly, as printf's %.0f does
// (12345678901234567890.0 is 12345678901234567168), not as the shortest digits padded with zeros.
template <class T> void AppendFixed(T magnitude, const Decimal& d, Text& text)
{
    if (d.exponent >= d.count - 1) {
        char whole[48];
        int n = std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude));
        text.append(whole, static_cast<size_t>(n));
    } else if (d.exponent >= 0) {
        text.append(d.digits, static_cast<size_t>(d.exponent + 1));
        text += '.';
        text.append(d.digits + d.exponent + 1, static_cast<size_t>(d.count - d.exponent - 1));
    } else {
        text += "0.";
        text.append(static_cast<size_t>(-d.exponent - 1), '0');
        text.append(d.digits, static_cast<size_t>(d.count));
    }
}

template <class T> std::to_chars_result ShortestChars(char* first, char* last, T value)
{
    Text text;
    if (WriteSpecial(value, text)) return Put(first, last, text.data, text.size);
    if (std::signbit(value)) text += '-';
    if (value == 0) {
        text += '0';
        return Put(first, last, text.data, text.size);
    }
    CLocaleScope locale;
    T magnitude = std::fabs(value);
    Decimal d = Shortest(magnitude);
    int exponentDigits = std::abs(d.exponent) >= 100 ? 3 : 2;
    int scientificLength = d.count + (d.count > 1 ? 1 : 0) + 2 + exponentDigits;
    int fixedLength = d.exponent >= 0 ? std::max(d.count, d.exponent + 1) + (d.count > d.exponent + 1 ? 1 : 0)
                                      : 2 + (-d.exponent - 1) + d.count;
    if (fixedLength <= scientificLength)
        AppendFixed(magnitude, d, text);
    else
        AppendScientific(d, text);
    return Put(first, last, text.data, text.size);
}

template <class T>
std::to_chars_result PrecisionChars(char* first, char* last, T value, std::chars_format format, int precision)
{
    const char* pattern = nullptr;
    switch (format) {
    case std::chars_format::fixed:
        pattern = "%.*f";
        break;
    case std::chars_format::scientific:
        pattern = "%.*e";
        break;
    case std::chars_format::general:
        pattern = "%.*g";
        break;
    default:
        return {last, std::errc::invalid_argument};
    }
    Text special;
    if (WriteSpecial(value, special)) return Put(first, last, special.data, special.size);
    CLocaleScope locale;
    char small[512];
    int n = std::snprintf(small, sizeof small, pattern, precision, static_cast<double>(value));
    if (n < 0) return {last, std::errc::value_too_large};
    if (static_cast<size_t>(n) < sizeof small) return Put(first, last, small, static_cast<size_t>(n));
    // A large value in fixed notation or a large precision.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, precision, static_cast<double>(value));
    return Put(first, last, text.data(), static_cast<size_t>(n));
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether [p, last) starts with `word` (lower case), in any case.
bool StartsWithWord(const char* p, const char* last, const char* word)
{
    size_t length = std::strlen(word);
    if (static_cast<size_t>(last - p) < length) return false;
    for (size_t i = 0; i < length; ++i) {
        char c = p[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

template <class T> std::from_chars_result FromCharsOf(const char* first, const char* last, T& value)
{
    const char* p = first;
    bool negative = p < last && *p == '-';
    if (negative) ++p;

    if (StartsWithWord(p, last, "inf")) {
        p += 3;
        if (StartsWithWord(p, last, "inity")) p += 5;
        value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return {p, std::errc()};
    }
    if (StartsWithWord(p, last, "nan")) {
        p += 3;
        // An optional (n-char-sequence) after it, taken only when closed.
        if (p < last && *p == '(') {
            const char* q = p + 1;
            while (q < last &&
                   (IsDigit(*q) || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') || *q == '_'))
                ++q;
            if (q < last && *q == ')') p = q + 1;
        }
        value = std::copysign(std::numeric_limits<T>::quiet_NaN(), negative ? T(-1) : T(1));
        return {p, std::errc()};
    }

    bool anyDigit = false, nonZero = false;
    for (; p < last && IsDigit(*p); ++p) {
        anyDigit = true;
        nonZero |= *p != '0';
    }
    if (p < last && *p == '.') {
        ++p;
        for (; p < last && IsDigit(*p); ++p) {
            anyDigit = true;
            nonZero |= *p != '0';
        }
    }
    if (!anyDigit) return {first, std::errc::invalid_argument};
    // The exponent counts only with at least one digit: "1e+" reads as 1 followed by "e+".
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-')) ++q;
        if (q < last && IsDigit(*q)) {
            while (q < last && IsDigit(*q))
                ++q;
            p = q;
        }
    }

    // strtod wants a terminated copy; the match is known to be a plain decimal, so it reads all of it.
    size_t length = static_cast<size_t>(p - first);
    char small[64];
    std::string large;
    const char* text = small;
    if (length < sizeof small) {
        std::memcpy(small, first, length);
        small[length] = '\0';
    } else {
        large.assign(first, length);
        text = large.c_str();
    }
    CLocaleScope locale;
    T result = Kind<T>::Parse(text);
    if (std::isinf(result) || (result == 0 && nonZero)) return {p, std::errc::result_out_of_range};
    value = result;
    return {p, std::errc()};
}

} // namespace

std::to_chars_result ToChars(char* first, char* last, float value)
{
    return ShortestChars(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, double value)
{
    return ShortestChars(first, last, value);
}

std::to_chars_result ToChars(char* first, char* last, float value, std::chars_format format, int precision)
{
    return PrecisionChars(first, last, value, format, precision);
}

std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format, int precision)
{
    return PrecisionChars(first, last, value, format, precision);
}

std::from_chars_result FromChars(const char* first, const char* last, float& value)
{
    return FromCharsOf(first, last, value);
}

std::from_chars_result FromChars(const char* first, const char* last, double& value)
{
    return FromCharsOf(first, last, value);
}

} // namespace Engine::Portable
