// Image files of one format through their decoder.
#include "FuzzImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImageDecoder(data, size, &ImageLib::LoadGif);
}
