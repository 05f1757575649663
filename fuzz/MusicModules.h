/*
 * Loads the entry points of two music modules into tables of function pointers and plays a stream
 * file through one of them. Bass() and Fmod() fill their table on the first call and return the
 * same object afterwards. Bass() also starts its module, while Fmod() leaves Init to its caller.
 * FuzzBassStream alternates channel calls with RenderMix, which pulls the mixed output.
 */
#pragma once
// The music modules as the program reaches them: opened by name from the program's
// folder, driven through their exported entry points, and their output pulled from the
// layer's mixer with no sound device. A missing module or entry point aborts, so that a
// replay cannot pass without reaching the readers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/mixer.h"
#include "platform/modules.h"
#include "platform/testing.h"

// Function cannot be deduced from the arguments, so the caller names it. The cast below is
// unchecked: the type must match the signature of the export, or the call through the pointer is
// undefined.
template <typename Function>
Function ModuleEntry(HMODULE module, const char* name)
{
    FARPROC entry = GetProcAddress(module, name);
    if (entry == nullptr) {
        std::fprintf(stderr, "%s is missing from the music module\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(entry);
}

inline HMODULE OpenMusicModule(const char* name)
{
    // Set before the load, so that headless mode is already on when the module's own start-up code
    // and its Init run.
    PlatformTestSetHeadless(1);
    HMODULE module = LoadLibraryA(name);
    if (module == nullptr) {
        std::fprintf(stderr, "%s does not load from the program's folder\n", name);
        std::abort();
    }
    // The handle is not released by the callers here, and the entry pointers taken from it hold
    // only while the module stays loaded.
    return module;
}

// Pulls `frames` frames of the mix, in blocks as a sound device would.
inline void RenderMix(int frames)
{
    // Room for one block of 1024 frames with two 16-bit samples each. Every block overwrites the
    // one before, as only the act of rendering matters.
    static std::vector<int16_t> out(1024 * 2);
    // Counts in whole blocks, so the request is rounded up: 4096 frames take four blocks, 1025
    // take two, and zero or less takes none.
    for (int done = 0; done < frames; done += 1024) {
        PlatformTestRenderAudio(out.data(), 1024);
    }
}

using QWORD = uint64_t;

// The field types serve twice: as the signatures used for calls and, through decltype in Bass(),
// as the types the exports are cast to. A wrong parameter here compiles and fails only when
// called.
struct BassModule {
    BOOL (*Init)(int, DWORD, DWORD, HWND, const void*);
    BOOL (*Start)();
    DWORD (*StreamCreateFile)(BOOL, const void*, QWORD, QWORD, DWORD);
    DWORD (*MusicLoad)(BOOL, const void*, QWORD, DWORD, DWORD, DWORD);
    BOOL (*StreamFree)(DWORD);
    BOOL (*MusicFree)(DWORD);
    BOOL (*ChannelPlay)(DWORD, BOOL);
    DWORD (*ChannelIsActive)(DWORD);
    BOOL (*ChannelSetPosition)(DWORD, QWORD);
    QWORD (*ChannelGetPosition)(DWORD);
    BOOL (*ChannelGetAttributes)(DWORD, DWORD*, DWORD*, int*);
    DWORD (*MusicGetOrders)(DWORD);
    BOOL (*MusicSetAttribute)(DWORD, DWORD, DWORD);

    // Passed as the flags of StreamCreateFile to make the stream repeat.
    static constexpr DWORD kLoop = 4;
};

// The table is built inside the initializer of a static, so the module is loaded and started once
// per process however many inputs run. The object is not deleted, which keeps the pointers usable
// until the process ends.
inline BassModule& Bass()
{
    static BassModule* bass = [] {
        HMODULE module = OpenMusicModule("bass.dll");
        auto* b = new BassModule();
        // Each cast follows its field's type by itself, but the export name is a plain string. A
        // misspelt one is found only at run time, when ModuleEntry aborts.
        b->Init = ModuleEntry<decltype(b->Init)>(module, "BASS_Init");
        b->Start = ModuleEntry<decltype(b->Start)>(module, "BASS_Start");
        b->StreamCreateFile = ModuleEntry<decltype(b->StreamCreateFile)>(module, "BASS_StreamCreateFile");
        b->MusicLoad = ModuleEntry<decltype(b->MusicLoad)>(module, "BASS_MusicLoad");
        b->StreamFree = ModuleEntry<decltype(b->StreamFree)>(module, "BASS_StreamFree");
        b->MusicFree = ModuleEntry<decltype(b->MusicFree)>(module, "BASS_MusicFree");
        b->ChannelPlay = ModuleEntry<decltype(b->ChannelPlay)>(module, "BASS_ChannelPlay");
        b->ChannelIsActive = ModuleEntry<decltype(b->ChannelIsActive)>(module, "BASS_ChannelIsActive");
        b->ChannelSetPosition = ModuleEntry<decltype(b->ChannelSetPosition)>(module, "BASS_ChannelSetPosition");
        b->ChannelGetPosition = ModuleEntry<decltype(b->ChannelGetPosition)>(module, "BASS_ChannelGetPosition");
        b->ChannelGetAttributes = ModuleEntry<decltype(b->ChannelGetAttributes)>(module, "BASS_ChannelGetAttributes");
        b->MusicGetOrders = ModuleEntry<decltype(b->MusicGetOrders)>(module, "BASS_MusicGetOrders");
        b->MusicSetAttribute = ModuleEntry<decltype(b->MusicSetAttribute)>(module, "BASS_MusicSetAttribute");
        // In BASS, device -1 is the default device and 44100 the output rate in hertz. Start is
        // not tried when Init fails, and either failure ends the run.
        if (!b->Init(-1, 44100, 0, nullptr, nullptr) || !b->Start()) {
            std::fprintf(stderr, "the music module does not start\n");
            std::abort();
        }
        return b;
    }();
    return *bass;
}

// A stream file through the module: opened, played looping (so that the decoder is
// also sought back to its start), moved about and freed.
inline void FuzzBassStream(const char* path)
{
    BassModule& bass = Bass();
    // FALSE tells BASS that the pointer is a file name and not a block of memory. The two zeros
    // are offset and length, which means the whole file.
    const DWORD stream = bass.StreamCreateFile(FALSE, path, 0, 0, BassModule::kLoop);
    // Zero is BASS's answer for a file it cannot open as a stream. That is an ordinary outcome for
    // a fuzz input, so it returns quietly where a missing module would abort, and there is no
    // handle to free.
    if (stream == 0) {
        return;
    }
    DWORD frequency = 0;
    bass.ChannelGetAttributes(stream, &frequency, nullptr, nullptr);
    // TRUE asks for playback from the beginning. The blocks pulled next carry the channel's
    // output.
    bass.ChannelPlay(stream, TRUE);
    RenderMix(4096);
    bass.ChannelGetPosition(stream);
    // BASS counts a stream position in bytes, so 1000 is frame 250 of a 16-bit stereo stream. The
    // render that follows makes the decoder continue from there.
    bass.ChannelSetPosition(stream, 1000);
    RenderMix(2048);
    // Restarts from the beginning once more, this time after a seek.
    bass.ChannelPlay(stream, TRUE);
    RenderMix(2048);
    // The module lives on between inputs, so a stream left unfreed would remain for the next one.
    bass.StreamFree(stream);
}

// The FSOUND entries work on samples and numbered channels, the FMUSIC ones on the song pointer
// that LoadSong returns. Both kinds of object are untyped pointers here, so the compiler does not
// catch a sample passed as a song.
struct FmodModule {
    int (*Init)(int, int, unsigned);
    void (*Close)();
    void* (*SampleLoad)(int, const char*, unsigned, int, int);
    void (*SampleFree)(void*);
    unsigned (*SampleGetLength)(void*);
    int (*SampleSetLoopPoints)(void*, int, int);
    int (*PlaySound)(int, void*);
    int (*SetLoopMode)(int, unsigned);
    int (*StopSound)(int);
    void* (*LoadSong)(const char*);
    int (*PlaySong)(void*);
    int (*SetOrder)(void*, int);
    int (*SetMasterVolume)(void*, int);
    int (*StopSong)(void*);

    // In FMOD, the mode that repeats a sample forwards.
    static constexpr unsigned kLoopNormal = 2;
};

// Built once in the same way as Bass(), but it only resolves the entry points: Init has to be
// called through the table before anything is played.
inline FmodModule& Fmod()
{
    static FmodModule* fmod = [] {
        HMODULE module = OpenMusicModule("fmod.dll");
        auto* f = new FmodModule();
        f->Init = ModuleEntry<decltype(f->Init)>(module, "FSOUND_Init");
        f->Close = ModuleEntry<decltype(f->Close)>(module, "FSOUND_Close");
        f->SampleLoad = ModuleEntry<decltype(f->SampleLoad)>(module, "FSOUND_Sample_Load");
        f->SampleFree = ModuleEntry<decltype(f->SampleFree)>(module, "FSOUND_Sample_Free");
        f->SampleGetLength = ModuleEntry<decltype(f->SampleGetLength)>(module, "FSOUND_Sample_GetLength");
        f->SampleSetLoopPoints = ModuleEntry<decltype(f->SampleSetLoopPoints)>(module, "FSOUND_Sample_SetLoopPoints");
        f->PlaySound = ModuleEntry<decltype(f->PlaySound)>(module, "FSOUND_PlaySound");
        f->SetLoopMode = ModuleEntry<decltype(f->SetLoopMode)>(module, "FSOUND_SetLoopMode");
        f->StopSound = ModuleEntry<decltype(f->StopSound)>(module, "FSOUND_StopSound");
        f->LoadSong = ModuleEntry<decltype(f->LoadSong)>(module, "FMUSIC_LoadSong");
        f->PlaySong = ModuleEntry<decltype(f->PlaySong)>(module, "FMUSIC_PlaySong");
        f->SetOrder = ModuleEntry<decltype(f->SetOrder)>(module, "FMUSIC_SetOrder");
        f->SetMasterVolume = ModuleEntry<decltype(f->SetMasterVolume)>(module, "FMUSIC_SetMasterVolume");
        f->StopSong = ModuleEntry<decltype(f->StopSong)>(module, "FMUSIC_StopSong");
        return f;
    }();
    return *fmod;
}
