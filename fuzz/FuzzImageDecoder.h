#pragma once
// The image fuzz targets: the input is written as a file of the format's extension and
// given to one decoder, and every pixel of a decoded image is read, so that a buffer
// shorter than the size it claims shows.
#include "resources/ImageLib.h"

#include "FuzzInputFile.h"

#include <cstdint>
#include <memory>
#include <string>

inline int FuzzImageDecoder(const uint8_t* data, size_t size, const char* extension,
                            ImageLib::Image* (*decode)(const std::string&))
{
    std::string path = WriteFuzzInput(data, size, extension);
    if (path.empty()) {
        return 0;
    }
    std::unique_ptr<ImageLib::Image> image(decode(path));
    if (image) {
        volatile uint32_t sum = 0;
        const uint32_t* pixels = image->GetPixels();
        for (int64_t i = 0; i < int64_t{image->GetWidth()} * image->GetHeight(); ++i) {
            sum = sum + pixels[i];
        }
    }
    return 0;
}
