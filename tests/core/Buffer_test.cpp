/*
 * Checks a buffer that packs values bit by bit, with separate read and write positions counted in
 * bits. Fields come back in the order they were written, so a test must read them with the same
 * widths, or call RewindRead to start again. highWater marks the end of the stored bits, while
 * reads are limited by the stored bytes. The cases cover packing, sign extension, strings with a
 * stored length, replaced contents and reads past the end.
 */
#include "core/Buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Lumo::Buffer;

namespace {

std::vector<uint8_t> Bytes(const Buffer& b) { return b.data; }

TEST(Buffer, BitsFillEachByteFromTheLowBitUp)
{
    Buffer b;
    b.PutBits(5, 3);
    b.PutByte(0xFF);
    // 5 fills bits 0 to 2 as 101. The 0xFF then fills bits 3 to 10, giving 11111101 (0xFD) and
    // three leftover ones (0x07), 11 bits in total.
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0xFD, 0x07}));
    EXPECT_EQ(b.highWater, 11);
    EXPECT_EQ(b.ByteLength(), 2);

    EXPECT_EQ(b.GetBits(3, false), 5);
    EXPECT_EQ(b.GetByte(), 0xFF);
    EXPECT_EQ(b.readPos, 11);
    EXPECT_TRUE(b.IsReadAtEnd());
}

TEST(Buffer, GetBitsSignExtendsFromTheLastBitRead)
{
    Buffer b;
    b.PutBits(0b101, 3);
    // The third bit read is 1, so 101 means 5 - 8 = -3.
    EXPECT_EQ(b.GetBits(3, true), -3);
    b.RewindRead();
    EXPECT_EQ(b.GetBits(3, false), 5);
    b.RewindRead();
    EXPECT_EQ(b.GetBits(2, true), 1);  // last bit read is 0: no extension

    Buffer full;
    full.PutBits(0x80000001u, 32);
    // A full-width read has no higher bits left to fill, a case where shifting by 32 would be
    // undefined.
    EXPECT_EQ(full.GetBits(32, true), static_cast<int32_t>(0x80000001u));
}

TEST(Buffer, ReadsStopAtTheStoredBytes)
{
    Buffer b;
    b.PutBits(0x7, 3);
    // Eight bits requested, only the single stored byte can be read: the rest stay 0.
    EXPECT_EQ(b.GetBits(12, false), 0x7);
    // The read stops at the end of the stored byte, not at the three bits written, so readPos may
    // pass highWater.
    EXPECT_EQ(b.readPos, 8);
    EXPECT_EQ(b.GetBits(4, false), 0);
    EXPECT_EQ(b.readPos, 8);

    // An unaligned GetByte on the last, partly filled byte returns 0 and stays put.
    Buffer c;
    c.PutBits(0x1FF, 9);
    c.GetBits(1, false);
    EXPECT_EQ(c.GetByte(), 0xFF);
    EXPECT_EQ(c.readPos, 9);
    // Seven bits remain in the second byte, but a whole byte from bit 9 would need a third.
    EXPECT_EQ(c.GetByte(), 0);
    EXPECT_EQ(c.readPos, 9);
    EXPECT_EQ(c.ByteLength(), 2);
}

TEST(Buffer, IntegersAreLowByteFirstAtAnyBitOffset)
{
    for (int offset : {0, 3}) {
        SCOPED_TRACE(offset);
        Buffer b;
        // Offset 0 also checks that writing zero bits changes nothing. Offset 3 makes the later
        // fields straddle byte borders.
        b.PutBits(0, offset);
        b.PutBool(true);
        b.PutInt16(-2);
        b.PutInt32(0x12345678);
        b.PutInt32(-1);
        b.GetBits(offset, false);
        EXPECT_TRUE(b.GetBool());
        EXPECT_EQ(b.GetInt16(), -2);
        EXPECT_EQ(b.GetInt32(), 0x12345678);
        EXPECT_EQ(b.GetInt32(), -1);
        EXPECT_TRUE(b.IsReadAtEnd());
    }
    Buffer b;
    b.PutInt16(0x1234);
    b.PutInt32(0x0A0B0C0D);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0x34, 0x12, 0x0D, 0x0C, 0x0B, 0x0A}));
}

TEST(Buffer, SizedStrings)
{
    Buffer b;
    EXPECT_TRUE(b.PutSizedString("hello"));
    EXPECT_TRUE(b.PutSizedString(""));
    b.PutInt32(7);
    EXPECT_EQ(b.GetSizedString(), "hello");
    EXPECT_EQ(b.GetSizedString(), "");
    EXPECT_EQ(b.GetInt32(), 7);
    // The length comes first as a 16-bit integer, low byte first, so "hello" starts with 05 00.
    EXPECT_EQ(Bytes(b)[0], 5);
    EXPECT_EQ(Bytes(b)[1], 0);
}

TEST(Buffer, TooLongSizedStringIsRefusedSoLaterFieldsStayAligned)
{
    Buffer b;
    // 32767 is the largest length a signed 16-bit prefix can hold.
    std::string longest(32767, 'a');
    std::string tooLong(40000, 'b');
    EXPECT_TRUE(b.PutSizedString(longest));
    int32_t before = b.writePos;
    EXPECT_FALSE(b.PutSizedString(tooLong));
    // A refused string must not leave even its length behind, or the next read would take that as
    // a field.
    EXPECT_EQ(b.writePos, before);
    EXPECT_FALSE(b.PutSizedString(std::string(32768, 'c')));
    b.PutInt32(42);
    EXPECT_EQ(b.GetSizedString(), longest);
    EXPECT_EQ(b.GetInt32(), 42);
    EXPECT_TRUE(b.IsReadAtEnd());
}

TEST(Buffer, NegativeOrShortStoredLengthsReadSafely)
{
    Buffer b;
    // 40000 wraps to 40000 - 65536 = -25536. A negative length gives an empty string and uses up
    // just the 16-bit prefix.
    b.PutInt16(static_cast<int16_t>(40000));  // as a file written elsewhere might hold
    EXPECT_EQ(b.GetSizedString(), "");
    EXPECT_EQ(b.readPos, 16);

    Buffer shortData;
    shortData.PutInt16(10);
    shortData.PutByte('x');
    std::string s = shortData.GetSizedString();
    // The result keeps the declared length of 10, with zero bytes in place of the missing data.
    ASSERT_EQ(s.size(), 10u);
    EXPECT_EQ(s[0], 'x');
    EXPECT_EQ(s[1], '\0');
}

TEST(Buffer, AssignKeepsPositionsAndRewindReads)
{
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0xAA};
    Buffer b;
    b.PutInt32(99);
    b.GetInt32();
    b.Assign(bytes, sizeof(bytes));
    EXPECT_EQ(b.highWater, 40);
    // Assign replaces the bytes and sets highWater to 5 * 8 = 40, but both positions stay at 32
    // from the earlier write and read. A caller must rewind to read the new data from its start.
    EXPECT_EQ(b.readPos, 32);
    EXPECT_EQ(b.writePos, 32);
    b.RewindRead();
    EXPECT_EQ(b.GetInt32(), 0x04030201);
    uint8_t last = 0;
    b.GetBytes(1, &last);
    EXPECT_EQ(last, 0xAA);
    EXPECT_TRUE(b.IsReadAtEnd());
}

TEST(Buffer, WritesAfterAShorterAssignStayInBounds)
{
    Buffer b;
    b.PutBits(0, 13);
    b.Assign(nullptr, 0);
    EXPECT_EQ(b.Data(), nullptr);
    b.PutBits(1, 1);  // writePos still points into the second byte
    b.PutByte(0xFF);
    // The write position survives Assign at 13, so 13 + 1 + 8 = 22 bits need three bytes although
    // the storage was just emptied. Growing by the new bits alone would write out of bounds.
    EXPECT_EQ(b.writePos, 22);
    EXPECT_GE(b.data.size(), 3u);
}

TEST(Buffer, EmptyAndClear)
{
    Buffer b;
    EXPECT_EQ(b.Data(), nullptr);
    EXPECT_EQ(b.ByteLength(), 0);
    EXPECT_TRUE(b.IsReadAtEnd());
    EXPECT_EQ(b.GetByte(), 0);
    EXPECT_EQ(b.GetInt32(), 0);
    b.PutBits(0x1FF, 9);
    EXPECT_EQ(b.ByteLength(), 2);
    ASSERT_NE(b.Data(), nullptr);
    const uint8_t bytes[] = {'a', 'b'};
    b.PutBytes(bytes, 2);
    b.Clear();
    EXPECT_EQ(b.Data(), nullptr);
    EXPECT_EQ(b.highWater, 0);
    EXPECT_EQ(b.readPos, 0);
    EXPECT_EQ(b.writePos, 0);
}

}  // namespace
