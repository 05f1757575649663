/*
 * Hashes a byte range in order; a length of 0 returns the seed.
 */
#include "ranklet/RotXorHash.h"

namespace Lumo {

uint32_t RotXorHash(const uint8_t* bytes, size_t length)
{
    uint32_t h = kRotXorHashSeed;
    for (size_t i = 0; i < length; ++i)
        h = RotXorHashStep(h, bytes[i]);
    return h;
}

}  // namespace Lumo
