// JPEG 2000 codestreams and files through the codec module loaded from the program's
// folder.
#include "resources/ImageLib.h"

#include "FuzzInputFile.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool loaded = (ImageLib::LoadJpeg2000Codec(), true);
    (void)loaded;
    std::string path = WriteFuzzInput(data, size, ".j2k");
    if (path.empty()) {
        return 0;
    }
    std::unique_ptr<ImageLib::Image> image(ImageLib::LoadJpeg2000(path));
    if (image) {
        volatile uint32_t sum = 0;
        const uint32_t* pixels = image->GetPixels();
        for (int64_t i = 0; i < int64_t{image->GetWidth()} * image->GetHeight(); ++i) {
            sum = sum + pixels[i];
        }
    }
    return 0;
}
