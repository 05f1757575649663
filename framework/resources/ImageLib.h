#pragma once
// Image files to 32-bit pixels and back: TGA, JPEG, PNG, GIF and JPEG 2000 decoding
// (every file read through the pack-aware file functions, so images may lie in a pack),
// PNG and JPEG writing. PNG and JPEG go through libpng and libjpeg; GIF and TGA are
// decoded here; JPEG 2000 through a codec module loaded at run time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ImageLib {

// Width, height and an owned array of width x height pixels, row after row from the
// top, each 0xAARRGGBB (bytes in memory: blue, green, red, alpha).
class Image {
public:
    Image() = default;
    Image(int width, int height);
    virtual ~Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    uint32_t* GetPixels() { return mPixels.get(); }
    const uint32_t* GetPixels() const { return mPixels.get(); }

    int mWidth = 0;
    int mHeight = 0;
    std::unique_ptr<uint32_t[]> mPixels;
};

// Largest image the decoders accept, per side and in pixels; larger claims in a file's
// header are refused before anything is allocated.
constexpr int kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t{1} << 26;
bool ImageSizeAcceptable(int64_t width, int64_t height);

// The colour (RGB) given to the pixels of an image that exists only as an alpha file,
// unless the loader asks for another.
constexpr uint32_t kDefaultAlphaImageColor = 0xFFFFFF;

// Decodes `path`, trying the formats in order when it has no extension; with
// `lookForAlpha`, combines the result with a separate alpha image found by name. An
// image found only as its alpha file takes `alphaImageColor` (RGB) as its colour. The
// colour travels with the call: the loading thread and the main thread decode at once.
Image* DecodeImageFile(const std::string& path, bool lookForAlpha, uint32_t alphaImageColor = kDefaultAlphaImageColor);
// The file DecodeImageFile(path, ...) takes its colour from, when one is there: `path`
// itself when it names a format's extension, else the first of its names with the
// formats' extensions that opens; empty when none does. Tells a damaged image from a
// missing one.
std::string FindImageFile(const std::string& path);
// Decodes the `size` bytes at `data` of a file whose name ends in `extension` (".png",
// any letter case), which chooses the format; an empty one tries the formats in order.
// There is no name to find an alpha image by.
Image* DecodeImageFile(const uint8_t* data, size_t size, const std::string& extension);

// One format each: a file by its path, or a file's bytes in memory. The path forms read
// the whole file and decode its bytes.
Image* LoadTga(const std::string& path);
Image* LoadTga(const uint8_t* data, size_t size);
Image* LoadJpeg(const std::string& path);
Image* LoadJpeg(const uint8_t* data, size_t size);
Image* LoadPng(const std::string& path);
Image* LoadPng(const uint8_t* data, size_t size);
Image* LoadGif(const std::string& path);
Image* LoadGif(const uint8_t* data, size_t size);
Image* LoadJpeg2000(const std::string& path);
Image* LoadJpeg2000(const uint8_t* data, size_t size);

// Plain files (not through the pack layer).
bool SavePng(const std::string& path, const Image* image);
bool SaveJpeg(const std::string& path, const Image* image);

// The JPEG 2000 codec module ("j2k-codec.dll"); without it .j2k and .jp2 decode nothing.
void LoadJpeg2000Codec();
void FreeJpeg2000Codec();

}  // namespace ImageLib
