/*
 * Generates MT19937 numbers from a block of 624 words. Seed fills the block, Regenerate renews it
 * whole, and Next hands out one tempered word per call. RandomNext and RandomSeed share one
 * generator, so each draw moves the sequence on for all their callers.
 */
#include "core/MersenneTwister.h"

namespace Lumo {

namespace {
constexpr int kMiddle = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
}  // namespace

void MersenneTwister::Seed(uint32_t seed)
{
    if (seed == 0)
        seed = kDefaultSeed;
    state[0] = seed;
    for (int i = 1; i < kStateSize; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + static_cast<uint32_t>(i);
    // Marks the block as used up, so the first Next regenerates before drawing.
    index = kStateSize;
}

void MersenneTwister::Regenerate()
{
    for (int i = 0; i < kStateSize; ++i) {
        uint32_t y = (state[i] & kUpperMask) | (state[(i + 1) % kStateSize] & kLowerMask);
        uint32_t next = state[(i + kMiddle) % kStateSize] ^ (y >> 1);
        if (y & 1u)
            next ^= kMatrixA;
        // Words are replaced in place and in ascending order: from i = 227 on, the word 397 ahead
        // wraps round to one already renewed, and the sequence depends on that.
        state[i] = next;
    }
    index = 0;
}

int32_t MersenneTwister::Next()
{
    if (index >= kStateSize)
        Regenerate();
    uint32_t y = state[index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return static_cast<int32_t>(y & 0x7FFFFFFFu);
}

namespace {
// Constructed on first use so that no other static initialiser can draw from it
// before it is seeded.
MersenneTwister& GlobalGenerator()
{
    static MersenneTwister generator(MersenneTwister::kDefaultSeed);
    return generator;
}
}  // namespace

int32_t RandomNext() { return GlobalGenerator().Next(); }

void RandomSeed(uint32_t seed) { GlobalGenerator().Seed(seed); }

}  // namespace Lumo
