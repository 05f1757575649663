// MP3 streams of the BASS-style music module (libmpg123 behind the module's stream entry
// point): every file that is neither RIFF nor Ogg.
#include <cstring>

#include "FuzzInputFile.h"
#include "MusicModules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 4 && (std::memcmp(data, "RIFF", 4) == 0 || std::memcmp(data, "OggS", 4) == 0)) {
        return 0;
    }
    FuzzInputFile input(data, size, ".mp3");
    if (input) {
        FuzzBassStream(input.Name());
    }
    return 0;
}
