/*
 * Packs values into a byte vector at bit granularity and unpacks them again. The multi-byte Put
 * and Get methods are built on PutByte and GetByte, which work at any bit offset, so they can be
 * mixed freely with PutBits and GetBits. No type tags are stored, so a reader must ask for the
 * same kinds and widths in the order they were written. The read and write positions move
 * independently, while highWater follows the furthest write.
 */
#include "core/Buffer.h"

#include <algorithm>

namespace Lumo {

void Buffer::Clear()
{
    data.clear();
    highWater = 0;
    readPos = 0;
    writePos = 0;
}

// Writes append at writePos, which normally sits at the end of the data. After
// Assign or a direct change of the fields it may point past them; the byte is then
// created rather than written out of bounds.
uint8_t& Buffer::ByteAtWritePos()
{
    size_t index = static_cast<size_t>(writePos) / 8;
    if (index >= data.size())
        data.resize(index + 1, 0);
    return data[index];
}

// The lowest bit goes first. On an empty buffer, value 5 with count 3 sets bits 0 and 2, leaving
// data[0] at 5 and writePos at 3.
void Buffer::PutBits(uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) {
        if (writePos % 8 == 0)
            data.push_back(0);
        // Bits from 32 up are written as zeros, since shifting a 32-bit value that far is
        // undefined.
        if (i < 32 && ((value >> i) & 1u) != 0)
            ByteAtWritePos() |= static_cast<uint8_t>(1u << (writePos % 8));
        ++writePos;
    }
    highWater = std::max(highWater, writePos);
}

void Buffer::PutByte(uint8_t byte)
{
    if (writePos % 8 == 0) {
        data.push_back(byte);
    } else {
        // Off a byte boundary the value is split: at shift 3 its low 5 bits fill the top of the
        // current byte and its high 3 bits begin a new one.
        int shift = writePos % 8;
        ByteAtWritePos() |= static_cast<uint8_t>(byte << shift);
        data.push_back(static_cast<uint8_t>(byte >> (8 - shift)));
    }
    writePos += 8;
    highWater = std::max(highWater, writePos);
}

void Buffer::PutBool(bool flag) { PutByte(flag ? 1 : 0); }

void Buffer::PutInt16(int16_t value)
{
    uint16_t v = static_cast<uint16_t>(value);
    PutByte(static_cast<uint8_t>(v & 0xFF));
    PutByte(static_cast<uint8_t>(v >> 8));
}

void Buffer::PutInt32(int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        PutByte(static_cast<uint8_t>(v >> (8 * i)));
}

bool Buffer::PutSizedString(const std::string& text)
{
    if (text.size() > kMaxSizedString)
        return false;
    PutInt16(static_cast<int16_t>(text.size()));
    PutBytes(text.data(), text.size());
    return true;
}

void Buffer::PutBytes(const void* bytes, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i)
        PutByte(p[i]);
}

void Buffer::Assign(const void* bytes, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (count == 0)
        data.clear();
    else
        data.assign(p, p + count);
    highWater = static_cast<int32_t>(count * 8);
}

int32_t Buffer::GetBits(int count, bool signExtend)
{
    uint32_t value = 0;
    int lastBit = 0;
    for (int i = 0; i < count; ++i) {
        size_t index = static_cast<size_t>(readPos) / 8;
        if (readPos < 0 || index >= data.size())
            break;
        lastBit = (data[index] >> (readPos % 8)) & 1;
        if (lastBit != 0 && i < 32)
            value |= 1u << i;
        ++readPos;
    }
    // The last bit read is the sign: the three bits 101 give 5, or -3 once bits 3 to 31 are set. A
    // count of 32 needs no extension, and that shift would be undefined.
    if (signExtend && lastBit != 0 && count < 32)
        value |= ~0u << count;
    return static_cast<int32_t>(value);
}

uint8_t Buffer::GetByte()
{
    // Rounding up finds the last byte the read touches: at bit 8 that is byte 1, at bit 9 it is
    // byte 2, as an unaligned read spans two bytes. If it is missing, the result is 0 and readPos
    // stays put.
    if (readPos < 0 || static_cast<size_t>((readPos + 7) / 8) >= data.size())
        return 0;
    size_t index = static_cast<size_t>(readPos) / 8;
    uint8_t result;
    if (readPos % 8 == 0) {
        result = data[index];
    } else {
        int shift = readPos % 8;
        result = static_cast<uint8_t>((data[index] >> shift) | (data[index + 1] << (8 - shift)));
    }
    readPos += 8;
    return result;
}

bool Buffer::GetBool() { return GetByte() != 0; }

int16_t Buffer::GetInt16()
{
    // Separate statements fix the order of the two reads; within one expression it would be
    // unspecified.
    uint16_t lo = GetByte();
    uint16_t hi = GetByte();
    return static_cast<int16_t>(lo | (hi << 8));
}

int32_t Buffer::GetInt32()
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(GetByte()) << (8 * i);
    return static_cast<int32_t>(v);
}

std::string Buffer::GetSizedString()
{
    int16_t length = GetInt16();
    std::string text;
    if (length <= 0)
        return text;
    text.resize(static_cast<size_t>(length));
    for (int16_t i = 0; i < length; ++i)
        text[static_cast<size_t>(i)] = static_cast<char>(GetByte());
    return text;
}

void Buffer::GetBytes(size_t count, void* destination)
{
    uint8_t* p = static_cast<uint8_t*>(destination);
    for (size_t i = 0; i < count; ++i)
        p[i] = GetByte();
}

}  // namespace Lumo
