#pragma once
// Modules loaded at run time by name, and their entry points.
//
// A name without a folder ("fmod.dll") is looked up only in the program's folder, never
// on a search path; a name with a folder (".\bass.dll") in that folder. Without an
// extension ".dll" is added. In the folder, the file is tried under the exact name
// (matched without case), then as "lib<stem>.so" and "<stem>.so" with the stem in
// lower case. The file is loaded by its absolute path.
//
// Some system modules are provided by the layer itself ("built-in": "version.dll",
// "shell32.dll", "shfolder.dll", and whatever other areas of the layer register): a
// bare name of one of those loads the built-in module, whose entry points are the
// registered functions.
#include "platform/errors.h"
#include "platform/types.h"

// The generic function pointer type (converts to any other without a warning).
using FARPROC = void (*)();

// NULL with ERROR_MOD_NOT_FOUND when nothing loads. Loading the same module again
// returns the same handle and counts one more reference.
extern "C" LUMO_PLATFORM_API HMODULE LoadLibraryA(const char* name);
// NULL with ERROR_PROC_NOT_FOUND for a missing entry point.
extern "C" LUMO_PLATFORM_API FARPROC GetProcAddress(HMODULE module, const char* procName);
// Drops one reference; the module is unloaded with the last.
extern "C" LUMO_PLATFORM_API BOOL FreeLibrary(HMODULE module);
// The file of a module (NULL: the program). Returns the length copied without the
// terminator; a short buffer receives a terminated, cut name and the result is `size`
// with ERROR_INSUFFICIENT_BUFFER.
extern "C" LUMO_PLATFORM_API DWORD GetModuleFileNameA(HMODULE module, char* fileName, DWORD size);

// The file of the module (the program or a shared library) whose code or data holds
// `address`, e.g. a library's own file. Returns the length copied without the
// terminator; 0 when the address is in no module or the buffer is too small.
extern "C" LUMO_PLATFORM_API DWORD PlatformModuleFileOfAddress(const void* address, char* fileName, DWORD size);

// For areas of the layer: makes the built-in module `moduleName` (e.g. "ddraw.dll",
// compared without case) exist, and `procName` of it resolve to `address`. Call them
// from a static initialiser of the area.
extern "C" LUMO_PLATFORM_API void PlatformRegisterBuiltinModule(const char* moduleName);
extern "C" LUMO_PLATFORM_API void PlatformRegisterBuiltinProc(const char* moduleName, const char* procName,
                                                              void* address);

// The loaded segments of the program and its libraries that hold writable data, as the
// loader mapped them (never unmapped memory), in ascending address order. Calls
// `visit` once per segment; returns how many there were.
extern "C" LUMO_PLATFORM_API int PlatformListWritableSegments(void (*visit)(uintptr_t start, size_t size, void* user),
                                                              void* user);
