#pragma once

#include <cstdint>

namespace Lumo {

// MT19937 with the standard seeding. The framework keeps one process-wide instance
// (RandomNext / RandomSeed) so that a played-back demo draws the recorded numbers.
class MersenneTwister {
public:
    static constexpr int kStateSize = 624;
    static constexpr uint32_t kDefaultSeed = 4357;

    explicit MersenneTwister(uint32_t seed = kDefaultSeed) { Seed(seed); }

    // A seed of 0 means kDefaultSeed.
    void Seed(uint32_t seed);
    // 0 .. 0x7FFFFFFF: the tempered word with its top bit cleared.
    int32_t Next();

private:
    void Regenerate();

    uint32_t state[kStateSize];
    int32_t index = kStateSize;
};

// The framework's process-wide generator.
int32_t RandomNext();
void RandomSeed(uint32_t seed);

}  // namespace Lumo
