#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lumo {

// A growable byte array written and read as a stream of bits. Bits fill each byte
// from its least significant bit up; integers are stored low byte first; strings
// carry a 16-bit length. Reads never go past the stored bytes.
class Buffer {
public:
    // Longest text a sized string can carry: its length is read back as a signed
    // 16-bit number.
    static constexpr size_t kMaxSizedString = 32767;

    Buffer() = default;
    virtual ~Buffer() = default;

    void Clear();
    void RewindRead() { readPos = 0; }

    void PutBits(uint32_t value, int count);
    void PutByte(uint8_t byte);
    void PutBool(bool flag);
    void PutInt16(int16_t value);
    void PutInt32(int32_t value);
    // Refuses (returns false, writes nothing) a text longer than kMaxSizedString:
    // its length would read back negative and every later field would be misread.
    bool PutSizedString(const std::string& text);
    void PutBytes(const void* bytes, size_t count);
    // The data become a copy of the bytes; the read and write positions are kept.
    void Assign(const void* bytes, size_t count);

    int32_t GetBits(int count, bool signExtend);
    uint8_t GetByte();
    bool GetBool();
    int16_t GetInt16();
    int32_t GetInt32();
    std::string GetSizedString();
    void GetBytes(size_t count, void* destination);

    // Null when there are no data.
    const uint8_t* Data() const { return data.empty() ? nullptr : data.data(); }
    uint8_t* Data() { return data.empty() ? nullptr : data.data(); }
    int32_t ByteLength() const { return (highWater + 7) / 8; }
    bool IsReadAtEnd() const { return readPos >= highWater; }

    std::vector<uint8_t> data;
    int32_t highWater = 0;  // number of valid bits
    int32_t readPos = 0;    // in bits
    int32_t writePos = 0;   // in bits

private:
    uint8_t& ByteAtWritePos();
};

}  // namespace Lumo
