// AU sound files through their reader.
#include "FuzzInputFile.h"
#include "sound_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInputFile input(data, size, ".au");
    if (!input) {
        return 0;
    }
    const std::string path = input.Name();
    Lumo::DSoundManager& manager = FuzzSoundManager();
    if (manager.LoadAu(0, path)) {
        TouchSound(manager, 0);
    }
    // Also reached after a refused file or an early return in TouchSound, since the one manager is
    // kept for the next input.
    manager.UnloadSound(0);
    return 0;
}
