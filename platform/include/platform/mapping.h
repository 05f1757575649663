#pragma once
// Read-only files mapped whole into memory, and small named sections shared by the
// modules of one process. Only what the packed-file layer calls is declared.
//
// Handles made here (files opened by CreateFileA, mappings) are closed with
// CloseMappingHandle; views with UnmapViewOfFile.
#include "platform/types.h"

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x00000001u;
constexpr DWORD OPEN_EXISTING = 3;

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;

constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001Fu;

constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

// Opens an existing file for reading (GENERIC_READ with OPEN_EXISTING); `\` separators
// and letter case are resolved against the disk. Any other access or disposition is
// not supported and fails. INVALID_HANDLE_VALUE on failure (GetLastError tells why).
extern "C" LUMO_PLATFORM_API HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode,
                                                void* securityAttributes, DWORD creationDisposition,
                                                DWORD flagsAndAttributes, HANDLE templateFile);

// Size of an open file: the low 32 bits returned, the high 32 bits in *sizeHigh when
// given. INVALID_FILE_SIZE on failure.
extern "C" LUMO_PLATFORM_API DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);

// A mapping of an open file (PAGE_READONLY; a size of 0 means the whole file, and an
// empty file cannot be mapped), or, with file INVALID_HANDLE_VALUE, a named section of
// memory of the given size (PAGE_READWRITE) that every module of the process finds
// under the same name; a second call with a name already in use opens the existing
// section and sets the last error ERROR_ALREADY_EXISTS. Null on failure.
extern "C" LUMO_PLATFORM_API HANDLE CreateFileMappingA(HANDLE file, void* securityAttributes, DWORD protect,
                                                       DWORD maximumSizeHigh, DWORD maximumSizeLow, const char* name);

// A view of a mapping from the given offset; 0 bytes means up to the end. File views
// are read-only. Null on failure.
extern "C" LUMO_PLATFORM_API void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD fileOffsetHigh,
                                                 DWORD fileOffsetLow, size_t numberOfBytesToMap);

extern "C" LUMO_PLATFORM_API BOOL UnmapViewOfFile(const void* baseAddress);

// Closes a file or mapping handle made by the calls above. Views stay valid until they
// are unmapped; named sections live until the process ends.
extern "C" LUMO_PLATFORM_API BOOL CloseMappingHandle(HANDLE handle);

extern "C" LUMO_PLATFORM_API DWORD GetCurrentProcessId();
