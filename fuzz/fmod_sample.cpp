// Samples of the FMOD-style music module: a WAV, Ogg Vorbis or MP3 file decoded whole by
// the module's sample loader, then played looping on a channel.
#include "FuzzInputFile.h"
#include "MusicModules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInputFile input(data, size, ".wav");
    if (!input) {
        return 0;
    }
    FmodModule& fmod = Fmod();
    if (!fmod.Init(44100, 32, 0)) {
        std::abort();
    }
    void* sample = fmod.SampleLoad(-1, input.Name(), 0, 0, 0);
    if (sample == nullptr) {
        return 0;
    }
    const unsigned length = fmod.SampleGetLength(sample);
    if (length > 2) {
        fmod.SampleSetLoopPoints(sample, 1, int(length - 2));
    }
    fmod.PlaySound(0, sample);
    fmod.SetLoopMode(0, FmodModule::kLoopNormal);
    RenderMix(4096);
    fmod.StopSound(0);
    fmod.SampleFree(sample);
    return 0;
}
