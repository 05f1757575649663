#pragma once
// Effect files ("data/effect/*.eff"): a figure made of small animated sprites. The file
// gives the ranges of each element's random drift, the element's life, the frame
// period of the sprite's cels, the growth delay of a figure that grows from one element,
// and each element's start offset from the figure's start point. Little-endian, no
// magic. The writer beside the reader lets the data-set builder and the tests make
// files of the same layout.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Lumo {

constexpr size_t kEffectHeaderSize = 96;
constexpr size_t kEffectRecordSize = 8;

struct EffectOffset {
    int16_t x = 0;
    int16_t y = 0;
    friend bool operator==(const EffectOffset&, const EffectOffset&) = default;
};

// The fields the game reads; bytes it does not read are written as 0.
struct EffectFile {
    // Ranges of each element's random x speed, y speed, a third value (drawn, not
    // used) and downward y acceleration, in pixels per tick.
    float xSpeedMin = 0.0f, ySpeedMin = 0.0f, thirdMin = 0.0f, yAccelMin = 0.0f;
    float xSpeedMax = 0.0f, ySpeedMax = 0.0f, thirdMax = 0.0f, yAccelMax = 0.0f;
    // Element life and start delay, ticks.
    int32_t life = 0;
    int32_t startDelay = 0;
    // Non-zero: elements start again after fading out and the effect never ends.
    uint8_t loop = 0;
    // Counts of the caller's tick counter per cel of the sprite.
    uint32_t framePeriod = 1;
    // Ticks between two growth steps of a growing figure.
    int32_t growthDelay = 0;
    // 8-byte records the game skips (kept so a file reads back whole).
    std::vector<uint8_t> records;
    // One start offset per element, relative to the figure's start point.
    std::vector<EffectOffset> offsets;
    friend bool operator==(const EffectFile&, const EffectFile&) = default;
};

// Reads an effect file from its bytes. False, with `effect` emptied, when the bytes
// are shorter than the header, a count is negative or the records and offsets run
// past the end, the frame period is 0 (it divides the tick counter), or the figure
// has fewer than 2 elements (a growing figure shows all but the last).
bool ParseEffectFile(const uint8_t* data, size_t size, EffectFile& effect);
// The bytes of an effect file. False when it cannot be read back: records not a whole
// number of 8-byte records, a frame period of 0 or fewer than 2 elements.
bool EncodeEffectFile(const EffectFile& effect, std::vector<uint8_t>& bytes);

}  // namespace Lumo
