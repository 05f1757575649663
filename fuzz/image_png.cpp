// Image files of one format through their decoder.
#include "resources/ImageLib.h"

#include "FuzzInputFile.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = WriteFuzzInput(data, size, ".png");
    if (path.empty()) {
        return 0;
    }
    std::unique_ptr<ImageLib::Image> image(ImageLib::LoadPng(path));
    if (image) {
        // Touch every pixel so that a short buffer shows.
        volatile uint32_t sum = 0;
        const uint32_t* pixels = image->GetPixels();
        for (int64_t i = 0; i < int64_t{image->GetWidth()} * image->GetHeight(); ++i) {
            sum = sum + pixels[i];
        }
    }
    return 0;
}
