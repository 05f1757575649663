/*
 * Checks that an effect written by EncodeEffectFile comes back unchanged from ParseEffectFile, and
 * that both refuse the same kinds of bad data. The tests share one valid three-element effect and
 * damage it in one place at a time. On failure each side must also clear its output: the reader
 * leaves a default EffectFile, the writer an empty byte vector.
 */
#include "game/core/EffectFile.h"

#include <gtest/gtest.h>

#include <limits>

namespace Lumo {
namespace {

EffectFile ThreeElements()
{
    EffectFile effect;
    effect.xSpeedMin = -0.5f;
    effect.ySpeedMin = -1.25f;
    effect.thirdMin = 0.1f;
    effect.yAccelMin = 0.01f;
    effect.xSpeedMax = 0.5f;
    effect.ySpeedMax = 0.25f;
    effect.thirdMax = 0.2f;
    effect.yAccelMax = 0.04f;
    effect.life = 90;
    effect.startDelay = 3;
    effect.loop = 1;
    effect.framePeriod = 4;
    effect.growthDelay = 2;
    // Two records filled with a non-zero byte, so records that were dropped or zeroed on the way
    // fail the comparison.
    effect.records.assign(2 * kEffectRecordSize, 0xA5);
    // Covers a negative offset and both ends of the signed 16-bit range; each pair takes 4 bytes
    // in the file.
    effect.offsets = {{0, 0}, {-300, 7}, {32767, -32768}};
    return effect;
}

// Overwrites one little-endian 32-bit word: 3 becomes the bytes 03 00 00 00. The four bytes must
// already exist, as the vector is not grown.
void Poke32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(EffectFile, WrittenFileReadsBackWhole)
{
    const EffectFile effect = ThreeElements();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(EncodeEffectFile(effect, bytes));
    EXPECT_EQ(bytes.size(), kEffectHeaderSize + 2 * kEffectRecordSize + 3 * 4);
    // The offsets sit after the records the game skips.
    EXPECT_EQ(bytes[kEffectHeaderSize + 2 * kEffectRecordSize + 4], 0xD4);  // -300 low byte
    EffectFile read;
    ASSERT_TRUE(ParseEffectFile(bytes.data(), bytes.size(), read));
    EXPECT_TRUE(read == effect);
}

TEST(EffectFile, ReaderRejectsWhatTheGameCannotRun)
{
    std::vector<uint8_t> good;
    ASSERT_TRUE(EncodeEffectFile(ThreeElements(), good));
    struct Case {
        const char* what;
        size_t offset;  // word to change, or SIZE_MAX to cut the file instead
        uint32_t value;
        // Bytes left after a cut; read only in the rows whose offset is the maximum.
        size_t keep;
    };
    const size_t max = std::numeric_limits<size_t>::max();
    // The good file holds 2 records and 3 elements, so counts of 3 and 4 ask for one more than is
    // there. The huge counts guard the size arithmetic: 0x7FFFFFFF elements of 4 bytes would wrap
    // to 0xFFFFFFFC in 32 bits. One element would fit in the file and is refused for the count
    // itself.
    const Case cases[] = {
        {"shorter than the header", max, 0, kEffectHeaderSize - 1},
        {"last offset cut short", max, 0, good.size() - 1},
        {"negative record count", 80, 0xFFFFFFFFu, 0},
        {"records past the end", 80, 3, 0},
        {"huge record count", 80, 0x7FFFFFFFu, 0},
        {"elements past the end", 84, 4, 0},
        {"huge element count", 84, 0x7FFFFFFFu, 0},
        {"one element", 84, 1, 0},
        {"frame period 0", 64, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        if (c.offset == max)
            bytes.resize(c.keep);
        else
            Poke32(bytes, c.offset, c.value);
        // Starts out filled, so equality with a default EffectFile proves that a failed read
        // clears it.
        EffectFile read = ThreeElements();
        EXPECT_FALSE(ParseEffectFile(bytes.data(), bytes.size(), read)) << c.what;
        EXPECT_TRUE(read == EffectFile{}) << c.what;
    }
}

TEST(EffectFile, WriterRefusesFilesTheReaderWouldReject)
{
    EffectFile noPeriod = ThreeElements();
    noPeriod.framePeriod = 0;
    EffectFile oneElement = ThreeElements();
    oneElement.offsets.resize(1);
    EffectFile brokenRecord = ThreeElements();
    // One byte too many, so the data no longer divides into whole records.
    brokenRecord.records.push_back(0);
    for (const EffectFile* effect : {&noPeriod, &oneElement, &brokenRecord}) {
        // Starts with five bytes, so an empty vector afterwards shows that the writer cleared it.
        std::vector<uint8_t> bytes(5, 1);
        EXPECT_FALSE(EncodeEffectFile(*effect, bytes));
        EXPECT_TRUE(bytes.empty());
    }
}

}  // namespace
}  // namespace Lumo
