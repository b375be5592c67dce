// The portable float conversions of the web build, held against libstdc++'s std::to_chars/std::from_chars:
// saves and preferences written on one platform must read and write the same text on the other.
#include "engine/platform/web/PortableCharConv.h"
#include "engine/platform/CharConv.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// The random cases run this many values of each kind; SUDSFIRE_CHARCONV_SAMPLES asks for more (or fewer).
size_t Samples(size_t fallback)
{
    // An unset or empty variable gives the fallback. Some callers divide the result for slower
    // checks: a setting of 1000 means 1000 random floats for the shortest form, but 1000 / 100 =
    // 10 rounds of halfway checks.
    const char* text = std::getenv("SUDSFIRE_CHARCONV_SAMPLES");
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// The unsigned integer as wide as T. Only float and double fit; a wider type would not match the
// 64 bits chosen for it.
template <class T> using BitsOf = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;

// Values are compared by their bits because == would call 0 and -0 equal and a NaN different from
// itself. The copy through memcpy is the defined way to look at a float's bytes.
template <class T> BitsOf<T> Bits(T value)
{
    BitsOf<T> bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The inverse of Bits. Random bits spread the values over the whole range of exponents, with
// subnormals, infinities and NaNs among them, where a uniform random number would hardly ever be
// tiny.
template <class T> T FromBits(BitsOf<T> bits)
{
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The reference side of the comparison. An error becomes a text of its own, so a failure on one
// side only shows up as an ordinary difference; 64 characters are ample for the shortest form of a
// float or double.
template <class T> std::string StdText(T value)
{
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : "<error>";
}

// Mirrors StdText, with the same buffer size and error text, so the two strings can be compared
// directly.
template <class T> std::string PortableText(T value)
{
    char text[64];
    auto [end, ec] = Engine::Portable::ToChars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : "<error>";
}

// Counts mismatches and reports the first few, so that a fault shows a handful of values, not millions.
class Mismatches
{
public:
    // From the eleventh mismatch on, only the count grows.
    template <class Message> void Add(const Message& message)
    {
        if (++count <= 10) ADD_FAILURE() << message;
    }
    // The total is checked when the object goes out of scope, so a test needs no closing
    // assertion. One object has to serve the whole test, or the limit of ten messages would start
    // again.
    ~Mismatches() { EXPECT_EQ(count, 0u) << "values that differ from std"; }

private:
    size_t count = 0;
};

// The shortest text of the value is std's, and the portable reader turns it back into the same bits.
template <class T> void CheckShortest(T value, Mismatches& mismatches)
{
    std::string expected = StdText(value);
    std::string text = PortableText(value);
    // Once the text differs, reading it back would only report the same fault a second time.
    if (text != expected) {
        char bits[24];
        std::snprintf(bits, sizeof bits, "%llx", static_cast<unsigned long long>(Bits(value)));
        mismatches.Add(std::string("bits 0x") + bits + ": std '" + expected + "', portable '" + text + "'");
        return;
    }
    // The text of a NaN does not carry its payload bits, so the bits cannot be expected to come
    // back.
    if (std::isnan(value)) return;
    // Starts at a value unlike nearly all those tested, so a reader that reports success without
    // storing anything is noticed.
    T back = T(7);
    auto [end, ec] = Engine::Portable::FromChars(text.data(), text.data() + text.size(), back);
    // Success alone is not enough: a reader that stops early in "1e+21" would report success with
    // the value 1, so the end must be the end of the text.
    if (ec != std::errc() || end != text.data() + text.size() || Bits(back) != Bits(value))
        mismatches.Add("'" + text + "' does not read back");
    if constexpr (std::is_same_v<T, float>) {
        // Preferences and save snapshots read a float's shortest text as a double (0.1f is kept as 0.1).
        double expected = 7, wide = 7;
        // This `expected` is a double and hides the string above. It is read by std from the text,
        // not widened from `value`: 0.1f widened is about 0.10000000149, while the text "0.1" read
        // as a double is the double nearest 0.1.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        Engine::Portable::FromChars(text.data(), text.data() + text.size(), wide);
        if (Bits(wide) != Bits(expected)) mismatches.Add("'" + text + "' reads as another double");
    }
}

// Gathers the values where the digits are hardest to get right: the special values and limits,
// then the powers of two and ten with their nearest neighbours. Duplicates are harmless, since
// each value is checked on its own.
template <class T> std::vector<T> EdgeValues()
{
    using Limits = std::numeric_limits<T>;
    std::vector<T> values = {T(0),
                             -T(0),
                             Limits::infinity(),
                             -Limits::infinity(),
                             Limits::quiet_NaN(),
                             -Limits::quiet_NaN(),
                             Limits::min(),
                             Limits::max(),
                             Limits::lowest(),
                             Limits::denorm_min(),
                             Limits::epsilon()};
    // Powers of two have a lopsided rounding interval; powers of ten and the limits of exact whole numbers
    // sit where the fixed and scientific forms trade places.
    auto withNeighbours = [&values](T v) {
        // Adds eight values a call: three steps towards zero, three towards infinity, the value
        // and its negative. A step that has reached zero or infinity stays there, so the ends of
        // the range need no special case.
        T down = v, up = v;
        for (int i = 0; i < 3; ++i) {
            down = std::nextafter(down, T(0));
            up = std::nextafter(up, std::numeric_limits<T>::infinity());
            values.push_back(down);
            values.push_back(up);
        }
        values.push_back(v);
        values.push_back(-v);
    };
    // Starts at the smallest subnormal: for float -125 - 24 = -149, for double -1021 - 53 = -1074.
    // The last exponent is max_exponent - 1, since the next power is already infinite.
    for (int e = Limits::min_exponent - Limits::digits; e < Limits::max_exponent; ++e)
        withNeighbours(std::ldexp(T(1), e));
    // Float starts at -37 - 6 - 2 = -45 and double at -307 - 15 - 2 = -324. As a double, 1e-324
    // rounds to zero, so its upward neighbours are the three smallest subnormals.
    for (int e = Limits::min_exponent10 - Limits::digits10 - 2; e <= Limits::max_exponent10; ++e)
        withNeighbours(static_cast<T>(std::pow(10.0L, e)));
    // From 2^digits on, neighbouring values are 2 apart and odd whole numbers can no longer be
    // held: 16777216 for float, 9007199254740992 for double.
    withNeighbours(std::ldexp(T(1), Limits::digits));
    withNeighbours(Limits::min() - Limits::denorm_min()); // the largest subnormal
    return values;
}

// Values the game writes: coin balances, volumes, settings, positions, clock times.
template <class T> std::vector<T> GameValues()
{
    std::vector<T> values;
    for (int coins = 0; coins <= 100000; ++coins)
        values.push_back(static_cast<T>(coins));
    // Three ways to reach a decimal step. Dividing gives the value nearest the decimal, while
    // multiplying by 0.1 in double keeps the rounding error: step 3 gives 0.30000000000000004,
    // which needs 17 digits.
    for (int step = 0; step <= 1000; ++step) {
        values.push_back(static_cast<T>(step) / T(100));
        values.push_back(static_cast<T>(step) / T(1000));
        values.push_back(static_cast<T>(step * 0.1));
    }
    std::mt19937 random(7);
    // Whole millimetres divided by 1000 give positions from -500 to 500 with at most three
    // decimals.
    std::uniform_int_distribution<int> millimetres(-500000, 500000);
    for (int i = 0; i < 20000; ++i)
        values.push_back(static_cast<T>(millimetres(random)) / T(1000));
    // Multiplying by the rounded 1/60 gives mostly long digit strings, up to 19999 / 60, about 333
    // seconds.
    for (int frame = 0; frame < 20000; ++frame)
        values.push_back(static_cast<T>(frame) * (T(1) / T(60)));
    return values;
}

TEST(PortableCharConv, ShortestMatchesStdOnRandomFloatBits)
{
    Mismatches mismatches;
    // The fixed seed makes a failure repeat on the next run; each random test has its own.
    std::mt19937_64 random(1);
    for (size_t i = 0, n = Samples(1000000); i < n; ++i)
        CheckShortest(FromBits<float>(static_cast<uint32_t>(random())), mismatches);
}

TEST(PortableCharConv, ShortestMatchesStdOnRandomDoubleBits)
{
    Mismatches mismatches;
    std::mt19937_64 random(2);
    for (size_t i = 0, n = Samples(300000); i < n; ++i)
        CheckShortest(FromBits<double>(random()), mismatches);
}

TEST(PortableCharConv, ShortestMatchesStdOnEdgeValues)
{
    Mismatches mismatches;
    for (float value : EdgeValues<float>())
        CheckShortest(value, mismatches);
    for (double value : EdgeValues<double>())
        CheckShortest(value, mismatches);
    // Subnormal and small normal floats, spread evenly.
    for (uint32_t bits = 0; bits < 0x01000000u; bits += 61)
        CheckShortest(FromBits<float>(bits), mismatches);
}

TEST(PortableCharConv, ShortestMatchesStdOnGameValues)
{
    Mismatches mismatches;
    for (float value : GameValues<float>())
        CheckShortest(value, mismatches);
    for (double value : GameValues<double>())
        CheckShortest(value, mismatches);
    for (float value : GameValues<float>())
        CheckShortest(static_cast<double>(value), mismatches); // a float setting kept as a double
}

TEST(PortableCharConv, PrecisionFormsMatchStd)
{
    Mismatches mismatches;
    // Exact ties and near ties. With no decimals 0.5 and 2.5 go to the even 0 and 2, and 999999.5
    // carries into a new digit, 1000000. With two decimals 1.005 gives 1.00, because the stored
    // double lies slightly below the written number.
    std::vector<double> values = {0.0,      -0.0,      0.5,    1.5,      2.5,    0.125, 0.375,
                                  1.005,    2.675,     9.995,  99.5,     1234.5, 1e-7,  123456.7,
                                  1e21,     1e300,     -1e300, 5e-324,   0.1,    -0.05, 999999.5,
                                  INFINITY, -INFINITY, NAN,    1.0 / 3.0};
    std::mt19937_64 random(3);
    for (int i = 0; i < 20000; ++i)
        values.push_back(FromBits<double>(random()));
    // The cap keeps the three nested loops affordable. With 25 listed and 20000 random values
    // there is room for 39975 more, which are the coin counts from 0 to 39974 times 1.37.
    for (float coins : GameValues<float>())
        if (values.size() < 60000) values.push_back(coins * 1.37f);
    const std::chars_format FORMATS[] = {std::chars_format::fixed, std::chars_format::scientific,
                                         std::chars_format::general};
    // A negative precision counts as the default of 6, and in the general form 0 counts as 1, as
    // in printf.
    const int PRECISIONS[] = {-1, 0, 1, 2, 3, 6, 17, 40};
    // The longest text is the fixed form of a value near 1e308 with 40 decimals: 309 digits, a
    // point, 40 digits and perhaps a sign, about 351 characters. Lack of room therefore plays no
    // part in this test.
    char expected[1500], text[1500];
    for (double value : values)
        for (std::chars_format format : FORMATS)
            for (int precision : PRECISIONS) {
                auto a = std::to_chars(expected, expected + sizeof expected, value, format, precision);
                auto b = Engine::Portable::ToChars(text, text + sizeof text, value, format, precision);
                std::string sa(expected, a.ptr), sb(text, b.ptr);
                if (a.ec != b.ec || sa != sb)
                    mismatches.Add("format " + std::to_string(static_cast<int>(format)) + " precision " +
                                   std::to_string(precision) + ": std '" + sa + "', portable '" + sb + "'");
                // The float overload gets its own check, because narrowing changes the exact
                // digits that a high precision prints.
                float single = static_cast<float>(value);
                a = std::to_chars(expected, expected + sizeof expected, single, format, precision);
                b = Engine::Portable::ToChars(text, text + sizeof text, single, format, precision);
                if (a.ec != b.ec || std::string(expected, a.ptr) != std::string(text, b.ptr))
                    mismatches.Add("float: std '" + std::string(expected, a.ptr) + "', portable '" +
                                   std::string(text, b.ptr) + "'");
            }
}

TEST(PortableCharConv, ShortBufferIsValueTooLarge)
{
    const double VALUES[] = {0.1, -1e-300, 123456789012345678.0, 1e21, -0.0, NAN, -INFINITY, 12345.678};
    char expected[400], text[400];
    for (double value : VALUES) {
        // Room grows from nothing to 29 characters, so each value goes from failing to fitting.
        // The longest here, 1e21 with two decimals, takes 22 + 3 = 25.
        for (std::ptrdiff_t room = 0; room < 30; ++room) {
            auto a = std::to_chars(expected, expected + room, value);
            auto b = Engine::Portable::ToChars(text, text + room, value);
            EXPECT_EQ(a.ec, b.ec) << value << " in " << room;
            // When the text does not fit, the returned pointer is the end of the buffer, so the
            // offset must equal `room`; when it fits, the offset is the length. What was written
            // is compared by the other tests.
            EXPECT_EQ(a.ptr - expected, b.ptr - text) << value << " in " << room;
            a = std::to_chars(expected, expected + room, static_cast<float>(value));
            b = Engine::Portable::ToChars(text, text + room, static_cast<float>(value));
            EXPECT_EQ(a.ec, b.ec) << value << " as float in " << room;
            EXPECT_EQ(a.ptr - expected, b.ptr - text) << value << " as float in " << room;
            a = std::to_chars(expected, expected + room, value, std::chars_format::fixed, 2);
            b = Engine::Portable::ToChars(text, text + room, value, std::chars_format::fixed, 2);
            EXPECT_EQ(a.ec, b.ec) << value << " fixed in " << room;
            EXPECT_EQ(a.ptr - expected, b.ptr - text) << value << " fixed in " << room;
        }
    }
}

// Reads the text with both and compares the error, the end and the bits of the value (12345 before).
template <class T> void CheckParse(std::string_view text, Mismatches& mismatches)
{
    // A failed from_chars leaves the value as it was. With the same start on both sides, a reader
    // that stores zero or infinity along with its error is caught by the comparison of bits.
    T expected = T(12345), value = T(12345);
    auto a = std::from_chars(text.data(), text.data() + text.size(), expected);
    auto b = Engine::Portable::FromChars(text.data(), text.data() + text.size(), value);
    bool sameValue = Bits(expected) == Bits(value);
    if (a.ec != b.ec || a.ptr != b.ptr || !sameValue)
        mismatches.Add(std::string(sizeof(T) == 4 ? "float" : "double") + " '" + std::string(text) +
                       "': std ec " + std::to_string(static_cast<int>(a.ec)) + " end " +
                       std::to_string(a.ptr - text.data()) + " value " + StdText(expected) +
                       ", portable ec " + std::to_string(static_cast<int>(b.ec)) + " end " +
                       std::to_string(b.ptr - text.data()) + " value " + StdText(value));
}

// The same text can be in range for one type and not the other: 1e39 overflows a float but is an
// ordinary double, so each type needs its own comparison.
void CheckParseBoth(std::string_view text, Mismatches& mismatches)
{
    CheckParse<float>(text, mismatches);
    CheckParse<double>(text, mismatches);
}

TEST(PortableCharConv, ParseMatchesStdOnEdgeTexts)
{
    // Unfinished texts come first: "1e+" is the number 1 with the end after one character, "+1"
    // and " 1" are no numbers, and "0x1p3" is 0 with the end at the x. Then come the range limits:
    // half the smallest double lies between 2.4703282292062327e-324 and 2.4703282292062328e-324,
    // so the first is too small and the second rounds up. The exponent 4294967297 would become 1
    // in a 32-bit counter.
    const char* TEXTS[] = {
        "",
        "-",
        "+1",
        " 1",
        "1 ",
        "\t1",
        ".",
        "-.",
        ".e1",
        "-.e1",
        "e5",
        "1e",
        "1e+",
        "1e-",
        "1E5",
        "1e+5x",
        "5.",
        ".5",
        "-.5",
        "1.e5",
        "00012",
        "-0",
        "0",
        "-0.0e-5",
        "0x1p3",
        "0X10",
        "1e-400",
        "1e400",
        "-1e400",
        "1e-320",
        "4.9e-324",
        "2e-324",
        "2.4703282292062327e-324",
        "2.4703282292062328e-324",
        "3e-324",
        "1e-46",
        "1e-45",
        "7e-46",
        "7.006492321624086e-46",
        "7.006492321624087e-46",
        "1e39",
        "3.4028235e38",
        "3.40282356e38",
        "3.40282357e38",
        "1.7976931348623157e308",
        "1.7976931348623158e308",
        "1.797693134862315807e308",
        "1.7976931348623159e308",
        "0e999999",
        "0.0e-99999",
        "1e99999999999999999999",
        "1e-99999999999999999999",
        "1e-4294967296",
        "1e4294967297",
        "inf",
        "-inf",
        "INF",
        "Inf",
        "infinity",
        "-Infinity",
        "INFINITYX",
        "infinit",
        "infin",
        "in",
        "i",
        "nan",
        "-nan",
        "NaN",
        "nan(",
        "nan()",
        "nan(123)",
        "nan(abc_XYZ)",
        "nan(1 2)",
        "nan(-1)",
        "-nan(0x7)",
        "nAn(",
        "n",
        "na",
        "+inf",
        "+nan",
        "--1",
        "-+1",
        "1..2",
        "1.2.3",
        "1e5e5",
        "1e+-5",
        "0.000000000000000000000000000000000000000000001",
        "100000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
        "0.1000000000000000055511151231257827021181583404541015625",
        "0.1000000000000000055511151231257827021181583404541015624",
        "0.1000000000000000055511151231257827021181583404541015626",
        "9007199254740993",
        "9007199254740993.0000000000000000000000000000000000000000000000000000001",
        "16777217",
        "16777217.000000000000000000000000000000000000000000000000000000000000001",
        "0.30000001192",
        "1.00000005960464477539062500000000000000000000000000000000000000000000000000001"};
    // The long numbers near the end of the list are ties. 9007199254740993 lies midway between two
    // doubles and goes to the even 9007199254740992, but a single 1 far behind the point lifts it
    // to 9007199254740994; 16777217 does the same for float. A reader that drops late digits
    // misses this.
    Mismatches mismatches;
    for (const char* text : TEXTS)
        CheckParseBoth(text, mismatches);
}

TEST(PortableCharConv, ParseMatchesStdOnRandomTexts)
{
    // Mostly digits, with every character that can start, continue or end a number.
    const char ALPHABET[] = "0123456789012345678901234567890123456789..--++eEeEinfINFtyYaAnN()_x ";
    std::mt19937 random(4);
    // The distribution includes both ends and the array ends in a null character, so the last
    // usable index is its size minus 2.
    std::uniform_int_distribution<size_t> pick(0, sizeof ALPHABET - 2);
    // Length 0 is included, so the empty text turns up too.
    std::uniform_int_distribution<int> length(0, 14);
    Mismatches mismatches;
    std::string text;
    for (size_t i = 0, n = Samples(1000000) / 5; i < n; ++i) {
        text.clear();
        for (int k = length(random); k > 0; --k)
            text += ALPHABET[pick(random)];
        CheckParseBoth(text, mismatches);
    }
}

// The exact midpoint between two neighbouring values, written out in full, and the texts just below and
// above it: where a reader that rounds through another type or stops at too few digits goes wrong.
template <class T, class Wide> void CheckHalfways(T value, Mismatches& mismatches)
{
    // The largest finite value has infinity as its neighbour and so no midpoint; it is left out.
    T next = std::nextafter(value, std::numeric_limits<T>::infinity());
    if (!std::isfinite(next)) return;
    // Wide must have at least one more bit of mantissa and a larger exponent range than T, so that
    // neither the sum nor the half is rounded or overflows. Hence double for float and long double
    // for double.
    Wide middle = (static_cast<Wide>(value) + static_cast<Wide>(next)) / 2;
    char text[1200];
    // 800 decimals hold the full expansion of a midpoint between doubles, so nothing is rounded in
    // printing; with sign, point and exponent the text stays well within 1200 characters.
    int n = std::snprintf(text, sizeof text, "%.*Le", 800, static_cast<long double>(middle));
    std::string exact(text, static_cast<size_t>(n));
    CheckParse<T>(exact, mismatches);
    size_t e = exact.find('e');
    std::string mantissa = exact.substr(0, e), exponent = exact.substr(e);
    // Removing the zeros lets the added digit come right after the last one that counts. For
    // 16777216 the midpoint is 16777217, printed as 1.67772170...e+07 and trimmed to 1.6777217;
    // with a 1 added it reads 16777217.1, just above the tie.
    while (mantissa.size() > 3 && mantissa.back() == '0')
        mantissa.pop_back();
    CheckParse<T>(mantissa + "1" + exponent, mismatches); // just above
    // Thirty characters are one digit, the point and 28 decimals. A longer mantissa loses its tail
    // and falls below the midpoint; a short one such as 1.6777217 stays whole and repeats the tie.
    CheckParse<T>(mantissa.substr(0, std::min<size_t>(mantissa.size(), 30)) + exponent, mismatches); // below
}

TEST(PortableCharConv, ParseMatchesStdAtHalfways)
{
    Mismatches mismatches;
    std::mt19937_64 random(5);
    for (size_t i = 0, n = Samples(1000000) / 100; i < n; ++i) {
        // The sign is dropped, so that the step towards infinity always leads to the next larger
        // magnitude.
        float single = std::fabs(FromBits<float>(static_cast<uint32_t>(random())));
        double wide = std::fabs(FromBits<double>(random()));
        if (std::isfinite(single)) CheckHalfways<float, double>(single, mismatches);
        if (std::isfinite(wide)) CheckHalfways<double, long double>(wide, mismatches);
    }
    CheckHalfways<float, double>(std::numeric_limits<float>::denorm_min(), mismatches);
    CheckHalfways<double, long double>(std::numeric_limits<double>::denorm_min(), mismatches);
    // One step below the largest value, so its neighbour is the largest itself: the last midpoint
    // CheckHalfways accepts.
    CheckHalfways<float, double>(std::nextafter(std::numeric_limits<float>::max(), 0.0f), mismatches);
    CheckHalfways<double, long double>(std::nextafter(std::numeric_limits<double>::max(), 0.0), mismatches);
}

TEST(PortableCharConv, ParseMatchesStdOnPrintedValues)
{
    // Values printed with every number of digits, as other writers and hand-edited files have them.
    Mismatches mismatches;
    std::mt19937_64 random(6);
    char text[64];
    for (size_t i = 0, n = Samples(1000000) / 20; i < n; ++i) {
        double value = FromBits<double>(random());
        // Zero to 19 digits: few digits give a text far from the original value, 17 significant
        // ones identify a double, and more go past what is needed. The printed text is then the
        // input for both types, whatever double it came from.
        int digits = static_cast<int>(random() % 20);
        std::snprintf(text, sizeof text, random() % 2 ? "%.*e" : "%.*g", digits, value);
        CheckParseBoth(text, mismatches);
    }
}

// A locale with a decimal comma, when the machine has one.
locale_t CommaLocale()
{
    // Returns the first of these locales that is installed, or zero when there is none. The caller
    // owns the handle and has to free it.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8"})
        if (locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0))) return locale;
    return static_cast<locale_t>(0);
}

TEST(PortableCharConv, TheLocaleDoesNotChangeTheText)
{
    locale_t comma = CommaLocale();
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma on this machine";
    // uselocale changes the calling thread only and returns the earlier locale, which is needed to
    // switch back. The checks below are EXPECT, not ASSERT, so a failure still reaches that step.
    locale_t previous = uselocale(comma);
    char probe[16];
    // Proves that the comma is in force for printf; otherwise the checks below would pass without
    // testing anything.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5") << "the locale is in use";
    EXPECT_EQ(PortableText(0.5f), "0.5");
    EXPECT_EQ(PortableText(-1234.5678), "-1234.5678");
    char text[32];
    auto fixed = Engine::Portable::ToChars(text, text + sizeof text, 2.5, std::chars_format::fixed, 2);
    EXPECT_EQ(std::string(text, fixed.ptr), "2.50");
    double value = 0;
    // A reader that follows the locale would stop at the point and give 12.
    std::string_view input = "12.75";
    auto read = Engine::Portable::FromChars(input.data(), input.data() + input.size(), value);
    EXPECT_EQ(read.ptr, input.data() + input.size());
    EXPECT_EQ(value, 12.75);
    // The switch back has to come first, because a locale still in use must not be freed.
    uselocale(previous);
    freelocale(comma);
}

TEST(CharConv, TheWrapperReadsAndWritesEveryKind)
{
    // Whole numbers as well as floats, so that templates over number types call one name.
    char text[32];
    // Beyond the range of 32 bits, so a wrapper that narrows to int would print another number.
    auto [end, ec] = Engine::ToChars(text, text + sizeof text, int64_t{-9000000000});
    EXPECT_EQ(std::string(text, end), "-9000000000");
    end = Engine::ToChars(text, text + sizeof text, 0.1f).ptr;
    EXPECT_EQ(std::string(text, end), "0.1");
    end = Engine::ToChars(text, text + sizeof text, 2.0 / 3.0, std::chars_format::fixed, 3).ptr;
    EXPECT_EQ(std::string(text, end), "0.667");
    // Reading stops at the first character that is not part of the number, so the end is two
    // characters in and the x is left for the caller.
    std::string_view input = "42x";
    int whole = 0;
    auto read = Engine::FromChars(input.data(), input.data() + input.size(), whole);
    EXPECT_EQ(whole, 42);
    EXPECT_EQ(read.ptr, input.data() + 2);
    float single = 0;
    input = "1e-3";
    Engine::FromChars(input.data(), input.data() + input.size(), single);
    EXPECT_EQ(single, 0.001f);
}

} // namespace
