#include "resources/ImageLib.h"

#include "resources/PakFile.h"

namespace ImageLib {

namespace {

struct PakFileCloser {
    void operator()(PakHandle* handle) const { PakClose(handle); }
};
using PakFilePtr = std::unique_ptr<PakHandle, PakFileCloser>;

bool ReadU8(PakHandle* file, uint8_t& value)
{
    return PakRead(&value, 1, 1, file) == 1;
}

bool ReadU16(PakHandle* file, uint16_t& value)
{
    uint8_t bytes[2];
    if (PakRead(bytes, 1, 2, file) != 2) {
        return false;
    }
    value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

} // namespace

Image* LoadTga(const std::string& path)
{
    PakFilePtr file(PakOpen(path.c_str(), "rb"));
    if (!file) {
        return nullptr;
    }
    uint8_t idLength = 0, colourMapType = 0, imageType = 0, colourMapEntrySize = 0;
    uint16_t colourMapFirst = 0, colourMapLength = 0, xOrigin = 0, yOrigin = 0, width = 0, height = 0;
    uint8_t bitsPerPixel = 0, descriptor = 0;
    if (!ReadU8(file.get(), idLength) || !ReadU8(file.get(), colourMapType) || !ReadU8(file.get(), imageType) ||
        !ReadU16(file.get(), colourMapFirst) || !ReadU16(file.get(), colourMapLength) ||
        !ReadU8(file.get(), colourMapEntrySize) || !ReadU16(file.get(), xOrigin) || !ReadU16(file.get(), yOrigin) ||
        !ReadU16(file.get(), width) || !ReadU16(file.get(), height) || !ReadU8(file.get(), bitsPerPixel) ||
        !ReadU8(file.get(), descriptor)) {
        return nullptr;
    }
    // Uncompressed true colour, 32 bits with 8 alpha bits, top-left origin. Run-length
    // and colour-mapped files are refused rather than read as garbage.
    if (bitsPerPixel != 32 || descriptor != 0x28 || imageType != 2) {
        return nullptr;
    }
    if (!ImageSizeAcceptable(width, height)) {
        return nullptr;
    }
    // An image ID and a colour map, when present, lie between the header and the pixels.
    int skip = idLength;
    if (colourMapType != 0) {
        skip += colourMapLength * ((colourMapEntrySize + 7) / 8);
    }
    if (skip > 0 && PakSeek(file.get(), 18 + skip, SEEK_SET) != 0) {
        return nullptr;
    }
    size_t count = static_cast<size_t>(width) * height;
    // A file too short for its pixels is refused before the image is allocated.
    int start = PakTell(file.get());
    if (start < 0 || PakSeek(file.get(), 0, SEEK_END) != 0) {
        return nullptr;
    }
    int end = PakTell(file.get());
    if (end < start || static_cast<size_t>(end - start) < count * 4 || PakSeek(file.get(), start, SEEK_SET) != 0) {
        return nullptr;
    }
    auto image = std::make_unique<Image>(width, height);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(image->GetPixels());
    if (PakRead(bytes, 4, count, file.get()) != count) {
        return nullptr;
    }
    // Blue, green, red, alpha per pixel: the little-endian form of 0xAARRGGBB.
    uint32_t* pixels = image->GetPixels();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes + 4 * i;
        pixels[i] = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                    (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    return image.release();
}

} // namespace ImageLib
