#pragma once
// The entry points of the run-time music library ".\bass.dll", bound by name once per
// process and shared by reference count.
#include <atomic>
#include <cstdint>

#include "platform/modules.h"
#include "platform/types.h"

namespace Lumo {

using BassQword = uint64_t;

struct BASS_INSTANCE {
    BASS_INSTANCE();
    virtual ~BASS_INSTANCE();

    HMODULE module = nullptr;
    bool version2 = false;

    // Start-up and shut-down (Init and MusicLoad have a second form for version 1).
    BOOL (*BASS_Init)(int device, DWORD frequency, DWORD flags, HWND window, const void* classId) = nullptr;
    BOOL (*BASS_Init1)(int device, DWORD frequency, DWORD flags, HWND window) = nullptr;
    BOOL (*BASS_Free)() = nullptr;
    BOOL (*BASS_Stop)() = nullptr;
    BOOL (*BASS_Start)() = nullptr;
    BOOL (*BASS_SetGlobalVolumes)(int music, int sample, int stream) = nullptr;
    BOOL (*BASS_SetVolume)(DWORD volume) = nullptr;
    DWORD (*BASS_SetConfig)(DWORD option, DWORD value) = nullptr;
    DWORD (*BASS_GetConfig)(DWORD option) = nullptr;
    DWORD (*BASS_GetVolume)() = nullptr;
    BOOL (*BASS_GetInfo)(void* info) = nullptr;
    DWORD (*BASS_GetVersion)() = nullptr;
    // Channels.
    BOOL (*BASS_ChannelStop)(DWORD handle) = nullptr;
    BOOL (*BASS_ChannelPlay)(DWORD handle, BOOL restart) = nullptr;
    BOOL (*BASS_ChannelPause)(DWORD handle) = nullptr;
    BOOL (*BASS_ChannelSetAttributes)(DWORD handle, int frequency, int volume, int pan) = nullptr;
    BOOL (*BASS_ChannelGetAttributes)(DWORD handle, DWORD* frequency, DWORD* volume, int* pan) = nullptr;
    BOOL (*BASS_ChannelSetPosition)(DWORD handle, BassQword position) = nullptr;
    BassQword (*BASS_ChannelGetPosition)(DWORD handle) = nullptr;
    DWORD (*BASS_ChannelIsActive)(DWORD handle) = nullptr;
    DWORD (*BASS_ChannelSetFlags)(DWORD handle, DWORD flags) = nullptr;
    // Music and streams.
    DWORD(*BASS_MusicLoad)
    (BOOL memory, const void* file, BassQword offset, DWORD length, DWORD flags, DWORD frequency) = nullptr;
    DWORD (*BASS_MusicLoad1)(BOOL memory, const void* file, BassQword offset, DWORD length, DWORD flags) = nullptr;
    BOOL (*BASS_MusicFree)(DWORD handle) = nullptr;
    DWORD (*BASS_MusicGetAttribute)(DWORD handle, DWORD attribute) = nullptr;
    BOOL (*BASS_MusicSetAttribute)(DWORD handle, DWORD attribute, DWORD value) = nullptr;
    DWORD(*BASS_StreamCreateFile)
    (BOOL memory, const void* file, BassQword offset, BassQword length, DWORD flags) = nullptr;
    BOOL (*BASS_StreamFree)(DWORD handle) = nullptr;
    // Entry points that are looked up and required but not called, by name.
    FARPROC otherEntries[22] = {};
    FARPROC version2Entries[3] = {};
};

// The shared instance; AcquireBass loads the library on first use (ending the program
// when it or a required entry point is missing), ReleaseBass frees it with the last
// reference.
BASS_INSTANCE* AcquireBass();
void ReleaseBass();
BASS_INSTANCE* GetBassInstance();

}  // namespace Lumo
