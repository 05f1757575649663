#pragma once
// The image fuzz targets: the input is given as a file's bytes to one decoder, and every
// pixel of a decoded image is read, so that a buffer shorter than the size it claims
// shows.
#include "resources/ImageLib.h"

#include <cstddef>
#include <cstdint>
#include <memory>

inline int FuzzImageDecoder(const uint8_t* data, size_t size, ImageLib::Image* (*decode)(const uint8_t*, size_t))
{
    std::unique_ptr<ImageLib::Image> image(decode(data, size));
    if (image) {
        volatile uint32_t sum = 0;
        const uint32_t* pixels = image->GetPixels();
        for (int64_t i = 0; i < int64_t{image->GetWidth()} * image->GetHeight(); ++i) {
            sum = sum + pixels[i];
        }
    }
    return 0;
}
