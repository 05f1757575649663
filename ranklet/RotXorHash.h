#pragma once
// The library's one checksum: a 32-bit rotate-and-xor over a byte range. It seals the
// score files, the configuration (with its .crc file) and the page templates, and gives
// the fingerprints stored with every game. The two constants are fixed for good: every
// stored file and every .crc file depends on them.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Lumo {

inline constexpr uint32_t kRotXorHashSeed = 0x5EC0DE17u;
inline constexpr unsigned kRotXorHashShift = 7;

constexpr uint32_t RotXorHashStep(uint32_t h, uint8_t b)
{
    return ((h << kRotXorHashShift) | (h >> (32 - kRotXorHashShift))) ^ b;
}

constexpr uint32_t RotXorHash(std::string_view bytes)
{
    uint32_t h = kRotXorHashSeed;
    for (char c : bytes)
        h = RotXorHashStep(h, static_cast<uint8_t>(c));
    return h;
}

uint32_t RotXorHash(const uint8_t* bytes, size_t length);

}  // namespace Lumo
