/*
 * Converts an effect between its byte image and the EffectFile struct, in both directions. The
 * image is a 96-byte header, then the 8-byte records, then one 4-byte offset pair per element.
 * Parsing proves that the counts fit the input before it copies anything, and encoding writes
 * through the same offset constants, so a moved field changes for reader and writer together.
 */
#include "game/core/EffectFile.h"

#include <bit>

namespace Lumo {

namespace {

// Each range block is four consecutive floats: the minimums fill bytes 8 to 23, right up to the
// life at 24, and the maximums fill 32 to 47.
constexpr size_t kXSpeedMinOffset = 8;
constexpr size_t kLifeOffset = 24;
constexpr size_t kStartDelayOffset = 28;
constexpr size_t kXSpeedMaxOffset = 32;
constexpr size_t kLoopOffset = 60;
constexpr size_t kFramePeriodOffset = 64;
constexpr size_t kGrowthDelayOffset = 72;
constexpr size_t kRecordCountOffset = 80;
constexpr size_t kElementCountOffset = 84;
constexpr int32_t kFewestElements = 2;

uint32_t Get32(const uint8_t* p)
{
    // Assembling from single bytes gives the same value on any host byte order and needs no
    // alignment of p. Bytes 60 00 00 00 give 96.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float GetFloat(const uint8_t* p) { return std::bit_cast<float>(Get32(p)); }

// The bytes are joined unsigned and made signed last, so FE FF becomes 0xFFFE and then -2.
int16_t Get16(const uint8_t* p) { return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8); }

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutFloat(uint8_t* p, float v) { Put32(p, std::bit_cast<uint32_t>(v)); }

}  // namespace

bool ParseEffectFile(const uint8_t* data, size_t size, EffectFile& effect)
{
    // Clearing first means every early return leaves the defaults, including a frame period of 1,
    // and not the previous effect.
    effect = EffectFile{};
    if (data == nullptr || size < kEffectHeaderSize)
        return false;
    const int32_t records = static_cast<int32_t>(Get32(data + kRecordCountOffset));
    const int32_t elements = static_cast<int32_t>(Get32(data + kElementCountOffset));
    const uint32_t period = Get32(data + kFramePeriodOffset);
    // The counts are read as signed, so FF FF FF FF is -1 and stops here; the casts to size_t
    // below rely on that.
    if (records < 0 || elements < kFewestElements || period == 0)
        return false;
    // Counts are checked against what is left, never multiplied past the size first.
    const size_t left = size - kEffectHeaderSize;
    if (static_cast<size_t>(records) > left / kEffectRecordSize)
        return false;
    const size_t recordBytes = static_cast<size_t>(records) * kEffectRecordSize;
    // With 120 bytes and 2 records, 24 bytes follow the header, the records take 16, and the
    // remaining 8 hold at most 2 elements. Bytes left over after the offsets are accepted and
    // ignored.
    if (static_cast<size_t>(elements) > (left - recordBytes) / 4)
        return false;

    // Entry i of both arrays must name the same quantity, in file order: i = 3 is the y
    // acceleration, at bytes 20 and 44.
    float* const mins[4] = {&effect.xSpeedMin, &effect.ySpeedMin, &effect.thirdMin, &effect.yAccelMin};
    float* const maxs[4] = {&effect.xSpeedMax, &effect.ySpeedMax, &effect.thirdMax, &effect.yAccelMax};
    for (int i = 0; i < 4; ++i) {
        *mins[i] = GetFloat(data + kXSpeedMinOffset + 4 * i);
        *maxs[i] = GetFloat(data + kXSpeedMaxOffset + 4 * i);
    }
    effect.life = static_cast<int32_t>(Get32(data + kLifeOffset));
    effect.startDelay = static_cast<int32_t>(Get32(data + kStartDelayOffset));
    effect.loop = data[kLoopOffset];
    effect.framePeriod = period;
    effect.growthDelay = static_cast<int32_t>(Get32(data + kGrowthDelayOffset));
    const uint8_t* at = data + kEffectHeaderSize;
    effect.records.assign(at, at + recordBytes);
    at += recordBytes;
    effect.offsets.resize(static_cast<size_t>(elements));
    for (EffectOffset& offset : effect.offsets) {
        offset.x = Get16(at);
        offset.y = Get16(at + 2);
        at += 4;
    }
    return true;
}

bool EncodeEffectFile(const EffectFile& effect, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    // These are the same limits on elements, period and record size that the parser relies on; a
    // refusal leaves the output empty.
    if (effect.records.size() % kEffectRecordSize != 0 || effect.framePeriod == 0 ||
        effect.offsets.size() < static_cast<size_t>(kFewestElements))
        return false;
    bytes.assign(kEffectHeaderSize, 0);
    // This pointer goes into the vector's own storage, so the header must be finished before the
    // inserts below, which may reallocate it.
    uint8_t* h = bytes.data();
    const float mins[4] = {effect.xSpeedMin, effect.ySpeedMin, effect.thirdMin, effect.yAccelMin};
    const float maxs[4] = {effect.xSpeedMax, effect.ySpeedMax, effect.thirdMax, effect.yAccelMax};
    for (int i = 0; i < 4; ++i) {
        PutFloat(h + kXSpeedMinOffset + 4 * i, mins[i]);
        PutFloat(h + kXSpeedMaxOffset + 4 * i, maxs[i]);
    }
    Put32(h + kLifeOffset, static_cast<uint32_t>(effect.life));
    Put32(h + kStartDelayOffset, static_cast<uint32_t>(effect.startDelay));
    h[kLoopOffset] = effect.loop;
    Put32(h + kFramePeriodOffset, effect.framePeriod);
    Put32(h + kGrowthDelayOffset, static_cast<uint32_t>(effect.growthDelay));
    Put32(h + kRecordCountOffset, static_cast<uint32_t>(effect.records.size() / kEffectRecordSize));
    Put32(h + kElementCountOffset, static_cast<uint32_t>(effect.offsets.size()));
    bytes.insert(bytes.end(), effect.records.begin(), effect.records.end());
    for (const EffectOffset& offset : effect.offsets) {
        const auto x = static_cast<uint16_t>(offset.x);
        const auto y = static_cast<uint16_t>(offset.y);
        const uint8_t word[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y),
                                 static_cast<uint8_t>(y >> 8)};
        bytes.insert(bytes.end(), word, word + 4);
    }
    return true;
}

}  // namespace Lumo
