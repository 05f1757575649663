// The score library's INI file: 8-bit or UTF-16 text with a code-page line.
#include "ranklet/LibraryConfig.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Lumo::LibraryConfig config;
    config.Parse(data, size);
    return 0;
}
