// Songs of the FMOD-style music module: tracker music loaded by the module's song
// loader, played and moved between orders. The module frees its songs only when it is
// closed, so it is closed after each input.
#include "FuzzInputFile.h"
#include "MusicModules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInputFile input(data, size, ".xm");
    if (!input) {
        return 0;
    }
    FmodModule& fmod = Fmod();
    if (!fmod.Init(44100, 32, 0)) {
        std::abort();
    }
    void* song = fmod.LoadSong(input.Name());
    if (song != nullptr) {
        fmod.SetMasterVolume(song, 200);
        fmod.PlaySong(song);
        RenderMix(4096);
        fmod.SetOrder(song, 1);
        RenderMix(2048);
        fmod.StopSong(song);
    }
    fmod.Close();
    return 0;
}
