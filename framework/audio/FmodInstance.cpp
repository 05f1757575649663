/*
 * Loads "fmod.dll" at run time and keeps one table of its entry points for the process. The first
 * AcquireFmod creates the table, and its constructor either binds every listed function or ends
 * the program, so callers need no null checks on the pointers. Later calls only raise the count,
 * and the ReleaseFmod that brings it to zero unloads the library.
 */
#include "audio/FmodInstance.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/modules.h"
#include "platform/msgbox.h"

namespace Lumo {

namespace {

FMOD_INSTANCE* gFmodInstance = nullptr;
std::atomic<int32_t> gFmodReferences{0};

// Does not return, which lets Bind and the constructor go on as if their lookups had succeeded.
[[noreturn]] void FailFmod(const char* text)
{
    MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONERROR);
    std::exit(1);  // sound cannot run without the library: the program ends, and says it failed
}

// The entry point under its decorated name ("_FSOUND_Init@12"), else under its C name
// ("FSOUND_Init"): stdcall decoration cannot be part of a symbol of our modules.
FARPROC FindEntry(HMODULE module, const char* decorated)
{
    if (FARPROC proc = GetProcAddress(module, decorated))
        return proc;
    // Drops the leading underscore and everything from the '@': "_FSOUND_Init@12" becomes
    // "FSOUND_Init".
    std::string plain(decorated[0] == '_' ? decorated + 1 : decorated);
    plain = plain.substr(0, plain.find('@'));
    return GetProcAddress(module, plain.c_str());
}

// The pointer type is taken from the field, so the cast is only as right as the signature declared
// in the header; nothing checks it at run time.
template <typename Pointer>
void Bind(HMODULE module, const char* name, Pointer& field)
{
    FARPROC proc = FindEntry(module, name);
    if (proc == nullptr) {
        char text[160];
        std::snprintf(text, sizeof(text), "\"%s\" function not found in fmod.dll", name);
        FailFmod(text);
    }
    field = reinterpret_cast<Pointer>(proc);
}

}  // namespace

FMOD_INSTANCE::FMOD_INSTANCE()
{
    module = LoadLibraryA("fmod.dll");
    if (module == nullptr)
        FailFmod("Can't find fmod.dll.");
    Bind(module, "_FSOUND_SetBufferSize@4", FSOUND_SetBufferSize);
    Bind(module, "_FSOUND_SetHWND@4", FSOUND_SetHWND);
    Bind(module, "_FSOUND_Init@12", FSOUND_Init);
    Bind(module, "_FSOUND_Close@0", FSOUND_Close);
    Bind(module, "_FSOUND_Sample_Load@16", FSOUND_Sample_Load);
    Bind(module, "_FSOUND_Sample_Alloc@28", FSOUND_Sample_Alloc);
    Bind(module, "_FSOUND_Sample_Free@4", FSOUND_Sample_Free);
    Bind(module, "_FSOUND_Sample_Lock@28", FSOUND_Sample_Lock);
    Bind(module, "_FSOUND_Sample_Unlock@20", FSOUND_Sample_Unlock);
    Bind(module, "_FSOUND_Sample_SetLoopPoints@12", FSOUND_Sample_SetLoopPoints);
    Bind(module, "_FSOUND_Sample_GetLength@4", FSOUND_Sample_GetLength);
    Bind(module, "_FSOUND_Sample_GetDefaults@20", FSOUND_Sample_GetDefaults);
    Bind(module, "_FSOUND_Sample_GetMode@4", FSOUND_Sample_GetMode);
    Bind(module, "_FSOUND_PlaySound@8", FSOUND_PlaySound);
    Bind(module, "_FSOUND_StopSound@4", FSOUND_StopSound);
    Bind(module, "_FSOUND_SetVolume@8", FSOUND_SetVolume);
    Bind(module, "_FSOUND_SetPaused@8", FSOUND_SetPaused);
    Bind(module, "_FSOUND_SetLoopMode@8", FSOUND_SetLoopMode);
    Bind(module, "_FSOUND_IsPlaying@4", FSOUND_IsPlaying);
    Bind(module, "_FSOUND_Stream_OpenFile@12", FSOUND_Stream_OpenFile);
    Bind(module, "_FSOUND_Stream_Close@4", FSOUND_Stream_Close);
    Bind(module, "_FSOUND_Stream_Play@8", FSOUND_Stream_Play);
    Bind(module, "_FMUSIC_LoadSong@4", FMUSIC_LoadSong);
    Bind(module, "_FMUSIC_PlaySong@4", FMUSIC_PlaySong);
    Bind(module, "_FMUSIC_StopSong@4", FMUSIC_StopSong);
    Bind(module, "_FMUSIC_SetLooping@8", FMUSIC_SetLooping);
    Bind(module, "_FMUSIC_SetOrder@8", FMUSIC_SetOrder);
    Bind(module, "_FMUSIC_SetPaused@8", FMUSIC_SetPaused);
    Bind(module, "_FMUSIC_SetMasterVolume@8", FMUSIC_SetMasterVolume);
    Bind(module, "_FMUSIC_IsPlaying@4", FMUSIC_IsPlaying);
}

// After this every bound pointer refers to unloaded code and must not be called.
FMOD_INSTANCE::~FMOD_INSTANCE()
{
    if (module)
        FreeLibrary(module);
}

// Each call must be paired with one ReleaseFmod.
FMOD_INSTANCE* AcquireFmod()
{
    ++gFmodReferences;
    if (gFmodInstance == nullptr)
        gFmodInstance = new FMOD_INSTANCE();
    return gFmodInstance;
}

void ReleaseFmod()
{
    // Without an instance the count is left alone, so a surplus release cannot drive it below
    // zero.
    if (gFmodInstance != nullptr && --gFmodReferences <= 0) {
        delete gFmodInstance;
        gFmodInstance = nullptr;
        gFmodReferences = 0;
    }
}

// Adds no reference: null before the first AcquireFmod, and valid only while another holder keeps
// its reference.
FMOD_INSTANCE* GetFmodInstance() { return gFmodInstance; }

}  // namespace Lumo
