#pragma once
// The system version and the version block of a program file.
#include "platform/types.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
};

struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};

static_assert(sizeof(OSVERSIONINFOA) == 148);
static_assert(sizeof(OSVERSIONINFOEXA) == 156);

// Fills the record whose size is in dwOSVersionInfoSize (either structure above; the
// extended one may be passed cast to the basic one). Any other size fails with
// ERROR_INSUFFICIENT_BUFFER. The answer is an NT system, version 6.1.
extern "C" LUMO_PLATFORM_API BOOL GetVersionExA(OSVERSIONINFOA* info);

// Version blocks. A program file carries its block in the ".lumo_version" section,
// placed there by LUMO_PRODUCT_VERSION below; the block's values are looked up by
// their path, e.g. "\StringFileInfo\040904B0\ProductVersion". A file without one has
// no version block (size 0, ERROR_RESOURCE_TYPE_NOT_FOUND).
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

extern "C" LUMO_PLATFORM_API DWORD GetFileVersionInfoSizeA(const char* path, DWORD* handle);
extern "C" LUMO_PLATFORM_API BOOL GetFileVersionInfoA(const char* path, DWORD handle, DWORD length, void* data);
// Finds a value in a block read by GetFileVersionInfoA: *buffer points into the block
// at the value's text (terminated) and *length is its length in characters with the
// terminator.
extern "C" LUMO_PLATFORM_API BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* length);

// Gives the program file a version block with its product version (US English,
// Unicode code page), e.g. LUMO_PRODUCT_VERSION("1.0.2.5") at namespace scope in one
// source file of the program. The block is "path\0value\0" pairs.
#define LUMO_PRODUCT_VERSION(text)                                                    \
    extern "C" __attribute__((used, section(".lumo_version"), visibility("default"))) \
    const char lumoProductVersionBlock[] =                                            \
        "\\StringFileInfo\\040904B0\\ProductVersion"                                  \
        "\0" text;
