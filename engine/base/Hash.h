#pragma once

#include <cstdint>
#include <string_view>

namespace Engine {

/// Stable 32-bit FNV-1a of UTF-8 text; the engine's id for animator parameters, states and shader properties.
constexpr uint32_t Fnv1a32(std::string_view text)
{
    uint32_t h = 2166136261u;
    for (char c : text) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

/// The same hash as a signed int, the form animator and property ids take at the API.
constexpr int HashId(std::string_view text) { return static_cast<int>(Fnv1a32(text)); }

} // namespace Engine
