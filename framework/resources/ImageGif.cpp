#include "resources/ImageLib.h"

#include <algorithm>
#include <vector>

namespace ImageLib {

namespace {

// The whole file in memory, so that every read below is checked against its end.
class GifReader {
public:
    GifReader(const uint8_t* data, size_t size) : mData(data), mSize(data != nullptr ? size : 0) {}

    bool AtEnd() const { return mPos >= mSize; }
    bool Byte(uint8_t& value)
    {
        if (mPos >= mSize) {
            return false;
        }
        value = mData[mPos++];
        return true;
    }
    bool Word(uint16_t& value)
    {
        uint8_t low = 0, high = 0;
        if (!Byte(low) || !Byte(high)) {
            return false;
        }
        value = static_cast<uint16_t>(low | (high << 8));
        return true;
    }
    bool Bytes(uint8_t* out, size_t count)
    {
        if (mSize - mPos < count) {
            return false;
        }
        std::copy(mData + mPos, mData + mPos + count, out);
        mPos += count;
        return true;
    }
    // One sub-block: a count byte and that many bytes, appended to `out` when given.
    // Returns the count, or -1 when the file ends inside it.
    int ReadGifBlock(std::vector<uint8_t>* out)
    {
        uint8_t count = 0;
        if (!Byte(count) || mSize - mPos < count) {
            return -1;
        }
        if (out != nullptr) {
            out->insert(out->end(), mData + mPos, mData + mPos + count);
        }
        mPos += count;
        return count;
    }
    // Sub-blocks up to the terminating empty one; false when the file ends first.
    bool ReadBlocks(std::vector<uint8_t>* out)
    {
        for (;;) {
            int count = ReadGifBlock(out);
            if (count < 0) {
                return false;
            }
            if (count == 0) {
                return true;
            }
        }
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

bool ReadColourTable(GifReader& reader, uint8_t flags, uint32_t (&table)[256])
{
    int entries = 1 << ((flags & 7) + 1);
    for (int i = 0; i < entries; ++i) {
        uint8_t rgb[3];
        if (!reader.Bytes(rgb, 3)) {
            return false;
        }
        table[i] = 0xFF000000u + rgb[0] * 65536u + rgb[1] * 256u + rgb[2];
    }
    for (int i = entries; i < 256; ++i) {
        table[i] = 0xFF000000u;  // indices past the table's end read as black
    }
    return true;
}

// Decodes the LZW stream into at most `count` indices; returns how many were produced.
size_t DecodeLzw(const std::vector<uint8_t>& data, int minimumCodeSize, uint8_t* indices, size_t count)
{
    constexpr int kMaxCodes = 4096;
    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;
    uint16_t prefix[kMaxCodes];
    uint8_t suffix[kMaxCodes];
    uint8_t firstByte[kMaxCodes];
    uint8_t stack[kMaxCodes + 1];
    for (int i = 0; i < clearCode; ++i) {
        prefix[i] = 0;
        suffix[i] = static_cast<uint8_t>(i);
        firstByte[i] = static_cast<uint8_t>(i);
    }

    int codeSize = minimumCodeSize + 1;
    int nextFree = clearCode + 2;
    int previous = -1;
    uint32_t bitBuffer = 0;
    int bitCount = 0;
    size_t bytePos = 0;
    size_t produced = 0;

    while (produced < count) {
        while (bitCount < codeSize) {
            if (bytePos >= data.size()) {
                return produced;
            }
            bitBuffer |= static_cast<uint32_t>(data[bytePos++]) << bitCount;
            bitCount += 8;
        }
        int code = static_cast<int>(bitBuffer & ((1u << codeSize) - 1));
        bitBuffer >>= codeSize;
        bitCount -= codeSize;

        if (code == clearCode) {
            codeSize = minimumCodeSize + 1;
            nextFree = clearCode + 2;
            previous = -1;
            continue;
        }
        if (code == endCode || code > nextFree || (code == nextFree && previous < 0)) {
            return produced;
        }
        if (previous < 0) {
            indices[produced++] = static_cast<uint8_t>(code);
            previous = code;
            continue;
        }

        // Unwind the string of `code` (for the not-yet-defined code: previous + its first).
        int depth = 0;
        int walk = code;
        uint8_t first = 0;
        if (code == nextFree) {
            first = firstByte[previous];
            stack[depth++] = first;
            walk = previous;
        }
        while (walk >= clearCode) {
            stack[depth++] = suffix[walk];
            walk = prefix[walk];
        }
        stack[depth++] = static_cast<uint8_t>(walk);
        first = static_cast<uint8_t>(walk);
        while (depth > 0 && produced < count) {
            indices[produced++] = stack[--depth];
        }

        if (nextFree < kMaxCodes) {
            prefix[nextFree] = static_cast<uint16_t>(previous);
            suffix[nextFree] = first;
            firstByte[nextFree] = firstByte[previous];
            ++nextFree;
            if (nextFree == (1 << codeSize) && codeSize < 12) {
                ++codeSize;
            }
        }
        previous = code;
    }
    return produced;
}

// The most indices an LZW stream of `bytes` bytes can decode to. Every code takes at
// least minimumCodeSize + 1 bits. The first code after a clear is a single index, and
// each later one is a string of the table, which grows by one entry per code, each entry
// one index longer at most than an earlier one: the k-th code since the last clear
// yields at most k indices, and never more than the table's 4096 entries. Clear codes
// only restart that count, so the sum over k = 1..codes of min(k, 4096) bounds it.
uint64_t MaximumLzwOutput(size_t bytes, int minimumCodeSize)
{
    constexpr uint64_t kMaxString = 4096;
    const uint64_t codes = static_cast<uint64_t>(bytes) * 8 / static_cast<uint64_t>(minimumCodeSize + 1);
    if (codes <= kMaxString) {
        return codes * (codes + 1) / 2;
    }
    return kMaxString * (kMaxString + 1) / 2 + (codes - kMaxString) * kMaxString;
}

// Pictures up to this many pixels are made even when their data stops early (the rest
// stays transparent): they cost little. A larger one must be one its data could fill.
constexpr uint64_t kPixelsAlwaysAccepted = 65536;

}  // namespace

Image* LoadGif(const uint8_t* data, size_t size)
{
    GifReader reader(data, size);
    uint8_t signature[6];
    if (!reader.Bytes(signature, 6) || signature[0] != 'G' || signature[1] != 'I' || signature[2] != 'F' ||
        signature[3] != '8' || (signature[4] != '7' && signature[4] != '9')) {
        return nullptr;
    }
    uint16_t screenWidth = 0, screenHeight = 0;
    uint8_t screenFlags = 0, background = 0, aspect = 0;
    if (!reader.Word(screenWidth) || !reader.Word(screenHeight) || !reader.Byte(screenFlags) ||
        !reader.Byte(background) || !reader.Byte(aspect)) {
        return nullptr;
    }
    uint32_t globalTable[256];
    bool hasGlobal = (screenFlags & 0x80) != 0;
    if (hasGlobal && !ReadColourTable(reader, screenFlags, globalTable)) {
        return nullptr;
    }

    int transparent = -1;
    for (;;) {
        uint8_t block = 0;
        if (!reader.Byte(block) || block == ';') {
            return nullptr;  // no image before the end
        }
        if (block == '!') {
            uint8_t label = 0;
            if (!reader.Byte(label)) {
                return nullptr;
            }
            if (label == 0xF9) {
                std::vector<uint8_t> control;
                if (!reader.ReadBlocks(&control)) {
                    return nullptr;
                }
                if (control.size() >= 4 && (control[0] & 1) != 0) {
                    transparent = control[3];
                }
            } else if (!reader.ReadBlocks(nullptr)) {
                return nullptr;
            }
            continue;
        }
        if (block != ',') {
            return nullptr;  // not a GIF block
        }

        uint16_t left = 0, top = 0, width = 0, height = 0;
        uint8_t flags = 0;
        if (!reader.Word(left) || !reader.Word(top) || !reader.Word(width) || !reader.Word(height) ||
            !reader.Byte(flags)) {
            return nullptr;
        }
        if (!ImageSizeAcceptable(width, height)) {
            return nullptr;
        }
        uint32_t localTable[256];
        const uint32_t* table = hasGlobal ? globalTable : nullptr;
        if ((flags & 0x80) != 0) {
            if (!ReadColourTable(reader, flags, localTable)) {
                return nullptr;
            }
            table = localTable;
        }
        if (table == nullptr) {
            return nullptr;  // no colours to give the indices
        }
        bool interlaced = (flags & 0x40) != 0;

        uint8_t minimumCodeSize = 0;
        if (!reader.Byte(minimumCodeSize) || minimumCodeSize < 1 || minimumCodeSize > 8) {
            return nullptr;
        }
        std::vector<uint8_t> data;
        // A stream whose block chain is cut keeps what it holds.
        reader.ReadBlocks(&data);

        size_t count = static_cast<size_t>(width) * height;
        // Dimensions are only claims: never allocate for more than the data can fill.
        if (count > kPixelsAlwaysAccepted && count > MaximumLzwOutput(data.size(), minimumCodeSize)) {
            return nullptr;
        }
        std::vector<uint8_t> indices(count, 0);
        size_t produced = DecodeLzw(data, minimumCodeSize, indices.data(), count);

        auto image = std::make_unique<Image>(width, height);
        uint32_t* pixels = image->GetPixels();
        auto colourOf = [&](uint8_t index) -> uint32_t {
            return static_cast<int>(index) == transparent ? 0u : table[index];
        };
        // Pixels past where decoding stopped stay transparent black.
        size_t taken = 0;
        auto fillRow = [&](int row) {
            uint32_t* target = pixels + static_cast<size_t>(row) * width;
            for (int x = 0; x < width && taken < produced; ++x) {
                target[x] = colourOf(indices[taken++]);
            }
        };
        if (interlaced) {
            static const int kStart[4] = {0, 4, 2, 1};
            static const int kStep[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int row = kStart[pass]; row < height; row += kStep[pass]) {
                    fillRow(row);
                }
            }
        } else {
            for (int row = 0; row < height; ++row) {
                fillRow(row);
            }
        }
        return image.release();
    }
}

}  // namespace ImageLib
