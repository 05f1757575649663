/*
 * Loads the music library, binds its functions into a table and shares that table between users.
 * AcquireBass counts a reference and builds the instance if there is none; ReleaseBass drops a
 * reference and destroys the instance with the last one. The constructor settles which version it
 * found before binding, because two functions take different arguments in each. A failed load or a
 * missing required function ends the process, so a caller of AcquireBass does not get a partly
 * bound table.
 */
#include "audio/BassInstance.h"

#include <cstdio>
#include <cstdlib>

#include "platform/modules.h"
#include "platform/msgbox.h"

namespace Lumo {

namespace {

BASS_INSTANCE* gBassInstance = nullptr;
std::atomic<int32_t> gBassReferences{0};

// Does not return, so the code after a failed check can rely on the pointer it tested.
[[noreturn]] void FailBass(const char* text)
{
    MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONERROR);
    // Music cannot run without the library: the program ends, and says it failed.
    std::exit(1);
}

// `CheckBassEntry`: a required entry point that did not resolve ends the program.
void CheckBassEntry(FARPROC proc, const char* name)
{
    if (proc != nullptr)
        return;
    char text[160];
    std::snprintf(text, sizeof(text), "%s function not found in bass.dll", name);
    FailBass(text);
}

// The field's own type supplies the signature for the cast, and nothing checks it against the
// library, so each declaration must match the real function. An optional entry that is absent
// leaves its field null, to be tested before a call.
template <typename Pointer>
void Bind(HMODULE module, const char* name, Pointer& field, bool required)
{
    FARPROC proc = GetProcAddress(module, name);
    if (required)
        CheckBassEntry(proc, name);
    field = reinterpret_cast<Pointer>(proc);
}

}  // namespace

BASS_INSTANCE::BASS_INSTANCE()
{
    // A bare name: the layer looks in the program's folder only, never the working folder.
    module = LoadLibraryA("bass.dll");
    if (module == nullptr)
        FailBass("Can't find bass.dll.");
    // Version 2 is told by the presence of BASS_SetConfig; Init and MusicLoad are bound
    // under the argument lists of the version found.
    version2 = GetProcAddress(module, "BASS_SetConfig") != nullptr;
    // One of BASS_Init and BASS_Init1 is filled and the other stays null; version2 tells users
    // which to call. BASS_MusicLoad and BASS_MusicLoad1 follow the same rule.
    if (version2)
        Bind(module, "BASS_Init", BASS_Init, true);
    else
        Bind(module, "BASS_Init", BASS_Init1, true);
    Bind(module, "BASS_Free", BASS_Free, true);
    Bind(module, "BASS_Stop", BASS_Stop, true);
    Bind(module, "BASS_Start", BASS_Start, true);
    Bind(module, "BASS_SetGlobalVolumes", BASS_SetGlobalVolumes, false);
    Bind(module, "BASS_SetVolume", BASS_SetVolume, false);
    // Either volume function will do, so both are bound as optional and the program ends only if
    // neither exists.
    if (BASS_SetGlobalVolumes == nullptr && BASS_SetVolume == nullptr)
        FailBass("Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll");
    Bind(module, "BASS_SetConfig", BASS_SetConfig, false);
    Bind(module, "BASS_GetConfig", BASS_GetConfig, false);
    Bind(module, "BASS_GetVolume", BASS_GetVolume, true);
    Bind(module, "BASS_GetInfo", BASS_GetInfo, true);
    Bind(module, "BASS_GetVersion", BASS_GetVersion, true);
    Bind(module, "BASS_ChannelStop", BASS_ChannelStop, true);
    Bind(module, "BASS_ChannelPlay", BASS_ChannelPlay, true);
    Bind(module, "BASS_ChannelPause", BASS_ChannelPause, true);
    Bind(module, "BASS_ChannelSetAttributes", BASS_ChannelSetAttributes, true);
    Bind(module, "BASS_ChannelGetAttributes", BASS_ChannelGetAttributes, true);
    Bind(module, "BASS_ChannelSetPosition", BASS_ChannelSetPosition, true);
    Bind(module, "BASS_ChannelGetPosition", BASS_ChannelGetPosition, true);
    Bind(module, "BASS_ChannelIsActive", BASS_ChannelIsActive, true);
    Bind(module, "BASS_ChannelSetFlags", BASS_ChannelSetFlags, true);
    const char* const channelExtras[] = {
        "BASS_ChannelSlideAttributes", "BASS_ChannelIsSliding", "BASS_ChannelGetLevel", "BASS_ChannelSetSync",
        "BASS_ChannelRemoveSync",      "BASS_ChannelGetData",   "BASS_FXSetParameters", "BASS_FXGetParameters",
        "BASS_ChannelSetFX",           "BASS_ChannelRemoveFX"};
    // Runs on through both lists of extra names: the first ten fill entries 0 to 9, the next nine
    // 10 to 18.
    int extra = 0;
    for (const char* name : channelExtras)
        Bind(module, name, otherEntries[extra++], true);
    if (version2)
        Bind(module, "BASS_MusicLoad", BASS_MusicLoad, true);
    else
        Bind(module, "BASS_MusicLoad", BASS_MusicLoad1, true);
    Bind(module, "BASS_MusicFree", BASS_MusicFree, true);
    Bind(module, "BASS_MusicGetAttribute", BASS_MusicGetAttribute, true);
    Bind(module, "BASS_MusicSetAttribute", BASS_MusicSetAttribute, true);
    Bind(module, "BASS_StreamCreateFile", BASS_StreamCreateFile, true);
    Bind(module, "BASS_StreamFree", BASS_StreamFree, true);
    const char* const laterExtras[] = {
        "BASS_MusicGetOrders", "BASS_MusicGetOrderPosition", "BASS_SampleLoad",       "BASS_SampleFree",
        "BASS_SampleSetInfo",  "BASS_SampleGetInfo",         "BASS_SampleGetChannel", "BASS_SampleStop",
        "BASS_ErrorGetCode"};
    for (const char* name : laterExtras)
        Bind(module, name, otherEntries[extra++], true);
    if (version2) {
        const char* const optional[] = {"BASS_PluginLoad", "BASS_ChannelGetLength", "BASS_ChannelPreBuf"};
        for (int i = 0; i < 3; ++i)
            Bind(module, optional[i], version2Entries[i], false);
    }
}

BASS_INSTANCE::~BASS_INSTANCE()
{
    if (module)
        FreeLibrary(module);
}

// Each call needs its own ReleaseBass: after two acquires, the first release leaves the library
// loaded and the second frees it.
BASS_INSTANCE* AcquireBass()
{
    ++gBassReferences;
    if (gBassInstance == nullptr)
        gBassInstance = new BASS_INSTANCE();
    return gBassInstance;
}

void ReleaseBass()
{
    // Without an instance the count is left alone, so a surplus release cannot push it below zero
    // and spoil a later acquire.
    if (gBassInstance != nullptr && --gBassReferences <= 0) {
        delete gBassInstance;
        gBassInstance = nullptr;
        gBassReferences = 0;
    }
}

// Takes no reference and does not load: null before the first acquire and after the last release.
BASS_INSTANCE* GetBassInstance() { return gBassInstance; }

}  // namespace Lumo
