#pragma once
// Playing a sound file by name (the multimedia library's PlaySoundA).
#include "platform/types.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_FILENAME = 0x00020000;

// A file that does not exist plays nothing and answers FALSE (no default sound stands
// in for it). Playing an existing file is not supported here: logged, FALSE.
extern "C" LUMO_PLATFORM_API BOOL PlaySoundA(const char* sound, HMODULE module, DWORD flags);
