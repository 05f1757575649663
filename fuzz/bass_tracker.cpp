// Tracker music of the BASS-style music module (libopenmpt behind the module's music
// entry point), loaded from a file as the program does, played and moved between orders.
#include "FuzzInputFile.h"
#include "MusicModules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInputFile input(data, size, ".mod");
    if (!input) {
        return 0;
    }
    BassModule& bass = Bass();
    const DWORD music = bass.MusicLoad(FALSE, input.Name(), 0, 0, BassModule::kLoop, 0);
    if (music == 0) {
        return 0;
    }
    bass.MusicSetAttribute(music, 0, 60);
    bass.ChannelPlay(music, TRUE);
    RenderMix(4096);
    const DWORD orders = bass.MusicGetOrders(music);
    bass.ChannelSetPosition(music, 0x80000000u | (orders > 1 ? 1 : 0) | (3u << 16));
    RenderMix(2048);
    bass.ChannelGetPosition(music);
    bass.MusicFree(music);
    return 0;
}
