/*
 * Loads files into byte vectors in 64 KiB blocks until a read returns nothing, so the length is
 * never asked for; a path that is null or won't open gives false.
 */
#include "ModuleFiles.h"

#include "platform/files.h"

namespace LumoModules {

std::vector<uint8_t> ReadToEnd(FILE* file)
{
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof(block), file)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    return bytes;
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    FILE* f = path ? PlatformOpenFile(path, "rb") : nullptr;
    if (!f)
        return false;
    bytes = ReadToEnd(f);
    std::fclose(f);
    return true;
}

}  // namespace LumoModules
