// Ogg Vorbis streams of the BASS-style music module (libvorbisfile behind the module's
// stream entry point). Only Ogg pages are taken: anything else is read as MP3.
#include <cstring>

#include "FuzzInputFile.h"
#include "MusicModules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || std::memcmp(data, "OggS", 4) != 0) {
        return 0;
    }
    FuzzInputFile input(data, size, ".ogg");
    if (input) {
        FuzzBassStream(input.Name());
    }
    return 0;
}
