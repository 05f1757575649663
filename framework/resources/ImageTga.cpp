#include "resources/ImageLib.h"

namespace ImageLib {

namespace {

uint16_t U16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

}  // namespace

Image* LoadTga(const uint8_t* data, size_t size)
{
    constexpr size_t kHeaderSize = 18;
    if (data == nullptr || size < kHeaderSize) {
        return nullptr;
    }
    const uint8_t idLength = data[0], colourMapType = data[1], imageType = data[2];
    const uint16_t colourMapLength = U16(data + 5);
    const uint8_t colourMapEntrySize = data[7];
    const uint16_t width = U16(data + 12), height = U16(data + 14);
    const uint8_t bitsPerPixel = data[16], descriptor = data[17];
    // Uncompressed true colour, 32 bits with 8 alpha bits, top-left origin. Run-length
    // and colour-mapped files are refused rather than read as garbage.
    if (bitsPerPixel != 32 || descriptor != 0x28 || imageType != 2) {
        return nullptr;
    }
    if (!ImageSizeAcceptable(width, height)) {
        return nullptr;
    }
    // An image ID and a colour map, when present, lie between the header and the pixels.
    size_t skip = idLength;
    if (colourMapType != 0) {
        skip += static_cast<size_t>(colourMapLength) * ((colourMapEntrySize + 7) / 8);
    }
    size_t count = static_cast<size_t>(width) * height;
    // A file too short for its pixels is refused before the image is allocated.
    size_t start = kHeaderSize + skip;
    if (size < start || size - start < count * 4) {
        return nullptr;
    }
    auto image = std::make_unique<Image>(width, height);
    // Blue, green, red, alpha per pixel: the little-endian form of 0xAARRGGBB.
    uint32_t* pixels = image->GetPixels();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + start + 4 * i;
        pixels[i] = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                    (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    return image.release();
}

}  // namespace ImageLib
