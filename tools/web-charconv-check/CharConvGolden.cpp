// The portable float conversions under the web build's C library, held against libstdc++'s answers:
//   native:  CharConvGolden write FILE   writes std's text, values, errors and end positions for a fixed list
//   web:     CharConvGolden check FILE   converts the same list with the portable forms and compares
// check.sh beside this file builds and runs both.
#include "engine/platform/web/PortableCharConv.h"
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Converts a fixed list of floats, doubles and number texts, and either stores the standard
// library's answers or compares the portable ones with them. Inputs builds the list, Answer turns
// one entry into one line of text, and main writes or compares those lines. Answers are paired by
// position alone, so both builds must produce the same list in the same order, which the fixed
// seed ensures. An entry's first letter picks the conversion: F and D carry bits to print, X adds
// a precision, and P carries text to parse.
static std::vector<std::string> Inputs()
{
    std::vector<std::string> in;
    std::mt19937_64 g(99);
    char b[128];
    for (int i = 0; i < 300000; ++i) {
        // Keeps the low 32 bits. Random bit patterns, unlike random values, also reach infinities,
        // NaNs and denormals.
        uint32_t u = g();
        float f;
        memcpy(&f, &u, 4);
        snprintf(b, sizeof b, "F %08x", u);
        in.push_back(b);
    }
    for (int i = 0; i < 200000; ++i) {
        uint64_t u = g();
        snprintf(b, sizeof b, "D %016llx", (unsigned long long)u);
        in.push_back(b);
    }
    // Covers 0.00 to 200.00 in hundredths, as float and as double: c = 150 gives 1.5, written as F
    // 3fc00000.
    for (int c = 0; c <= 20000; ++c) {
        float f = c / 100.0f;
        uint32_t u;
        memcpy(&u, &f, 4);
        snprintf(b, sizeof b, "F %08x", u);
        in.push_back(b);
        double d = c / 100.0;
        uint64_t v;
        memcpy(&v, &d, 8);
        snprintf(b, sizeof b, "D %016llx", (unsigned long long)v);
        in.push_back(b);
    }
    for (int i = 0; i < 100000; ++i) {
        uint64_t u = g();
        double d;
        memcpy(&d, &u, 8);
        // From 0 to 19 digits, so the texts run from coarsely rounded to longer than the 17
        // significant digits that identify a double.
        int p = g() % 20;
        snprintf(b, sizeof b, (g() & 1) ? "P %.*e" : "P %.*g", p, d);
        in.push_back(b);
    }
    for (int i = 0; i < 50000; ++i) {
        uint64_t u = g();
        double d;
        memcpy(&d, &u, 8);
        int p = g() % 8;
        // Only a NaN differs from itself; those are left out of the fixed-precision cases.
        if (d != d) continue;
        snprintf(b, sizeof b, "X %d %016llx", p, (unsigned long long)u);
        in.push_back(b);
    }
    // Texts at the limits: 2e-324 and 3e-324 lie either side of half the smallest double, and
    // 7e-46 just under half the smallest float. The others try overflow, unfinished exponents,
    // leading signs or spaces, and prefixes such as 0x1p3, where only the 0 is read.
    const char* edge[] = {"1e-400",
                          "1e400",
                          "1e-320",
                          "2e-324",
                          "3e-324",
                          "1e-46",
                          "7e-46",
                          "1e39",
                          "3.40282357e38",
                          "nan(123)",
                          "-nan",
                          "nAn(",
                          "INFINITY",
                          "infinit",
                          "+1",
                          " 1",
                          "1e",
                          "1e+",
                          "5.",
                          ".5",
                          ".",
                          "-.e1",
                          "0x1p3",
                          "-0",
                          "inf",
                          "1.7976931348623159e308"};
    for (auto e : edge)
        in.push_back(std::string("P ") + e);
    return in;
}

template <class T> static std::string Parse(const std::string& s, bool portable)
{
    // A failed conversion leaves the value untouched, so this start value shows up in the answer
    // if nothing was stored.
    T v = T(12345);
    std::from_chars_result r;
#ifndef __EMSCRIPTEN__
    // Under Emscripten this branch is compiled out and the portable call runs whatever the flag
    // says.
    if (!portable)
        r = std::from_chars(s.data(), s.data() + s.size(), v);
    else
#endif
        r = Engine::Portable::FromChars(s.data(), s.data() + s.size(), v);
    uint64_t bits = 0;
    memcpy(&bits, &v, sizeof v);
    char b[64];
    // Status, characters consumed and raw bits, so 1.5 as float gives "ok 3 3fc00000".
    snprintf(b, sizeof b, "%s %ld %llx",
             r.ec == std::errc()                      ? "ok"
             : r.ec == std::errc::invalid_argument    ? "invalid"
             : r.ec == std::errc::result_out_of_range ? "range"
                                                      : "other",
             (long)(r.ptr - s.data()), (unsigned long long)bits);
    return b;
}

static std::string Answer(const std::string& line, bool portable)
{
    // The longest fixed text needs 318 characters: a sign, 309 digits, a point and 7 decimals.
    char out[600];
    std::to_chars_result r{};
    if (line[0] == 'F' || line[0] == 'D') {
        unsigned long long u = strtoull(line.c_str() + 2, nullptr, 16);
        if (line[0] == 'F') {
            uint32_t w = (uint32_t)u;
            float f;
            memcpy(&f, &w, 4);
#ifndef __EMSCRIPTEN__
            if (!portable)
                r = std::to_chars(out, out + sizeof out, f);
            else
#endif
                r = Engine::Portable::ToChars(out, out + sizeof out, f);
        } else {
            double d;
            memcpy(&d, &u, 8);
#ifndef __EMSCRIPTEN__
            if (!portable)
                r = std::to_chars(out, out + sizeof out, d);
            else
#endif
                r = Engine::Portable::ToChars(out, out + sizeof out, d);
        }
        return std::string(out, r.ptr);
    }
    if (line[0] == 'X') {
        int p;
        unsigned long long u;
        sscanf(line.c_str() + 2, "%d %llx", &p, &u);
        double d;
        memcpy(&d, &u, 8);
#ifndef __EMSCRIPTEN__
        if (!portable)
            r = std::to_chars(out, out + sizeof out, d, std::chars_format::fixed, p);
        else
#endif
            r = Engine::Portable::ToChars(out, out + sizeof out, d, std::chars_format::fixed, p);
        return std::string(out, r.ptr);
    }
    std::string s = line.substr(2);
    // Each text is read at both widths, as they can disagree: 1e39 is out of range for float but
    // fine for double.
    return Parse<float>(s, portable) + " | " + Parse<double>(s, portable);
}

int main(int argc, char** argv)
{
    std::vector<std::string> in = Inputs();
    // Any other first argument takes the comparing path; the file name comes second either way.
    if (argc > 1 && std::string(argv[1]) == "write") {
#ifndef __EMSCRIPTEN__
        std::ofstream f(argv[2]);
        for (auto& l : in)
            f << Answer(l, false) << "\n";
#endif
        return 0;
    }
    std::ifstream f(argv[2]);
    std::string expected;
    size_t bad = 0, n = 0;
    for (auto& l : in) {
        std::getline(f, expected);
        ++n;
        std::string a = Answer(l, true);
        // The count rises only on a difference, and only the first ten are printed.
        if (a != expected && ++bad <= 10)
            printf("MISMATCH %s: std '%s' portable '%s'\n", l.c_str(), expected.c_str(), a.c_str());
    }
    printf("%zu cases, %zu mismatches\n", n, bad);
    // Any mismatch gives exit code 1, which a calling script can test.
    return bad != 0;
}
