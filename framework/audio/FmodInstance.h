/*
 * Declares the table of library functions that callers reach through a shared pointer, and the
 * mode bits that describe a sample's format. Users pair AcquireFmod with ReleaseFmod, or borrow
 * the pointer with GetFmodInstance.
 */
#pragma once
// The entry points of the run-time library "fmod.dll", bound once per process and
// shared by reference count between the sound manager and the FMOD music back-end.
#include <cstdint>

#include "platform/types.h"

namespace Lumo {

// Owns the loaded module. The pointers are null only until the constructor has bound them.
struct FMOD_INSTANCE {
    FMOD_INSTANCE();
    virtual ~FMOD_INSTANCE();

    HMODULE module = nullptr;

    int (*FSOUND_SetBufferSize)(int milliseconds) = nullptr;
    int (*FSOUND_SetHWND)(void* window) = nullptr;
    int (*FSOUND_Init)(int frequency, int channels, unsigned flags) = nullptr;
    void (*FSOUND_Close)() = nullptr;
    void* (*FSOUND_Sample_Load)(int index, const char* name, unsigned mode, int offset, int length) = nullptr;
    // The length is in frames, unlike the byte counts of the lock below.
    void* (*FSOUND_Sample_Alloc)(int index, int length, unsigned mode, int frequency, int volume, int pan,
                                 int priority) = nullptr;
    void (*FSOUND_Sample_Free)(void* sample) = nullptr;
    // Offset and length are in bytes. The locked range may come back in two pieces; both pointers
    // and both lengths go back unchanged to the unlock.
    int (*FSOUND_Sample_Lock)(void* sample, int offset, int length, void** ptr1, void** ptr2, unsigned* len1,
                              unsigned* len2) = nullptr;
    int (*FSOUND_Sample_Unlock)(void* sample, void* ptr1, void* ptr2, unsigned len1, unsigned len2) = nullptr;
    int (*FSOUND_Sample_SetLoopPoints)(void* sample, int start, int end) = nullptr;
    unsigned (*FSOUND_Sample_GetLength)(void* sample) = nullptr;
    // Callers pass null for the values they do not need.
    int (*FSOUND_Sample_GetDefaults)(void* sample, int* frequency, int* volume, int* pan, int* priority) = nullptr;
    unsigned (*FSOUND_Sample_GetMode)(void* sample) = nullptr;
    // The music player passes its song id as the channel.
    int (*FSOUND_PlaySound)(int channel, void* sample) = nullptr;
    int (*FSOUND_StopSound)(int channel) = nullptr;
    int (*FSOUND_SetVolume)(int channel, int volume) = nullptr;
    int (*FSOUND_SetPaused)(int channel, int paused) = nullptr;
    int (*FSOUND_SetLoopMode)(int channel, unsigned mode) = nullptr;
    int (*FSOUND_IsPlaying)(int channel) = nullptr;
    void* (*FSOUND_Stream_OpenFile)(const char* name, unsigned mode, int length) = nullptr;
    int (*FSOUND_Stream_Close)(void* stream) = nullptr;
    int (*FSOUND_Stream_Play)(int channel, void* stream) = nullptr;
    // Returns a module handle for the other FMUSIC calls, or null on failure.
    void* (*FMUSIC_LoadSong)(const char* name) = nullptr;
    int (*FMUSIC_PlaySong)(void* module) = nullptr;
    int (*FMUSIC_StopSong)(void* module) = nullptr;
    int (*FMUSIC_SetLooping)(void* module, int looping) = nullptr;
    int (*FMUSIC_SetOrder)(void* module, int order) = nullptr;
    int (*FMUSIC_SetPaused)(void* module, int paused) = nullptr;
    int (*FMUSIC_SetMasterVolume)(void* module, int volume) = nullptr;
    int (*FMUSIC_IsPlaying)(void* module) = nullptr;
};

FMOD_INSTANCE* AcquireFmod();
void ReleaseFmod();
FMOD_INSTANCE* GetFmodInstance();

// Sample mode bits.
constexpr unsigned kFsoundLoopOff = 1;
constexpr unsigned kFsoundLoopNormal = 2;
constexpr unsigned kFsound8Bits = 0x8;
constexpr unsigned kFsound16Bits = 0x10;
constexpr unsigned kFsoundMono = 0x20;
constexpr unsigned kFsoundStereo = 0x40;
// The bits combine: signed 16-bit stereo without a loop is 0x100 + 0x40 + 0x10 + 1 = 0x151.
constexpr unsigned kFsoundSigned = 0x100;

}  // namespace Lumo
