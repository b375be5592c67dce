#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Lumora::Sudsfire {

/// A 64-bit FNV-1a digest fed piece by piece. Recordings keep the text of one, so its start value and
/// order of mixing must never change.
struct Fnv64
{
    uint64_t h = 1469598103934665603ull;

    void Bytes(const void* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            h ^= static_cast<const uint8_t*>(data)[i];
            h *= 1099511628211ull;
        }
    }
    void Float(float f) { Bytes(&f, sizeof f); }
    void Int(int64_t v) { Bytes(&v, sizeof v); }
    /// The text with its terminating zero, so "ab" + "c" and "a" + "bc" differ.
    void Text(const std::string& s) { Bytes(s.data(), s.size() + 1); }

    /// Sixteen lower-case hex digits.
    static std::string Hex(uint64_t value)
    {
        char text[20];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
        return text;
    }
};

} // namespace Lumora::Sudsfire
