#pragma once
// Well-known folders and the working folder.
#include "platform/types.h"

#include <string>

constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// The common application-data folder (CSIDL_COMMON_APPDATA) is "$XDG_DATA_HOME"
// ("~/.local/share" when unset), written into `path` (MAX_PATH bytes) without a
// trailing separator; with CSIDL_FLAG_CREATE it is created when missing. Other folders
// are not offered (E_FAIL). Also reachable as "SHGetFolderPathA" of the built-in
// "shell32.dll" and "shfolder.dll".
extern "C" LUMO_PLATFORM_API HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, char* path);

// The working folder. GetCurrentDirectoryA returns the length copied, or, when the
// buffer is too small, the size needed with the terminator (and copies nothing).
extern "C" LUMO_PLATFORM_API DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
extern "C" LUMO_PLATFORM_API BOOL SetCurrentDirectoryA(const char* path);

// The folder of the running program, without a trailing separator.
LUMO_PLATFORM_API std::string PlatformProgramFolder();

// The user's cache folder: "$XDG_CACHE_HOME" as given when it is an absolute path, else
// "$HOME/.cache" when HOME is absolute; empty when neither is known.
LUMO_PLATFORM_API std::string PlatformUserCacheFolder();
