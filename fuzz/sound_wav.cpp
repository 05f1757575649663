// WAV sound files through their reader.
#include "FuzzInputFile.h"
#include "sound_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInputFile input(data, size, ".wav");
    if (!input) {
        return 0;
    }
    const std::string path = input.Name();
    Lumo::DSoundManager& manager = FuzzSoundManager();
    if (manager.ReadWaveFile(0, path)) {
        TouchSound(manager, 0);
    }
    // Id 0 serves each input in the one shared manager, so it is also unloaded here when
    // ReadWaveFile refuses the file.
    manager.UnloadSound(0);
    return 0;
}
