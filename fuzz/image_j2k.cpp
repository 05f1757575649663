// JPEG 2000 codestreams and files through the codec module loaded from the program's
// folder.
#include "FuzzImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool loaded = (ImageLib::LoadJpeg2000Codec(), true);
    (void)loaded;
    return FuzzImageDecoder(data, size, &ImageLib::LoadJpeg2000);
}
