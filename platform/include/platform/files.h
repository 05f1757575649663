#pragma once
// Files and folders by Windows-style names. Every name passes through the layer's path
// resolution first: '\' separates components like '/', and a component missing under
// its exact spelling is matched case-insensitively against the disk.
//
// The program's folder can be kept as a protected folder (PlatformKeepProgramFolder):
// then every call here treats a name under it, relative or full, as two layers. What is
// written, made, renamed or removed there goes to the same place under the player's
// folder (its folders made as the program's folder has them); what is read, listed or
// asked about is the player's copy when there is one, else the program's own file. A
// file the program brought along cannot be removed or renamed (ERROR_ACCESS_DENIED /
// EACCES), and opening it for a change (append, update) first copies it to the player's
// folder. So code keeps the names it always used and the program's folder is never
// written.
#include "platform/errors.h"
#include "platform/types.h"

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

constexpr DWORD MAX_PATH = 260;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];
};

// Searches a folder for names matching the last component of `pattern` ('*' any run of
// characters, '?' one character, compared without case; "*.*" matches every name). As
// on the original system, "." and ".." are listed for a folder other than the root.
// Attributes: DIRECTORY for folders, ARCHIVE for files, READONLY when not writable,
// HIDDEN for names beginning with '.', REPARSE_POINT added for a symbolic link (a link
// to a folder is a DIRECTORY too, and RemoveDirectoryA removes the link). Times are FILETIMEs (100 ns since 1601, UTC);
// the creation time is the birth time where the file system records one, else the
// last-write time. Names longer than MAX_PATH - 1 bytes are skipped.
// Returns INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND (no match) or
// ERROR_PATH_NOT_FOUND (no such folder).
extern "C" LUMO_PLATFORM_API HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
// FALSE with ERROR_NO_MORE_FILES at the end.
extern "C" LUMO_PLATFORM_API BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
extern "C" LUMO_PLATFORM_API BOOL FindClose(HANDLE search);

extern "C" LUMO_PLATFORM_API DWORD GetFileAttributesA(const char* path);
// Fails with ERROR_ALREADY_EXISTS when the name exists, ERROR_PATH_NOT_FOUND when the
// parent folder is missing. Security attributes are not used.
extern "C" LUMO_PLATFORM_API BOOL CreateDirectoryA(const char* path, void* securityAttributes);
// Fails with ERROR_DIR_NOT_EMPTY on a folder with entries.
extern "C" LUMO_PLATFORM_API BOOL RemoveDirectoryA(const char* path);
extern "C" LUMO_PLATFORM_API BOOL DeleteFileA(const char* path);

// FILETIME <-> seconds and nanoseconds since 1970 (UTC).
extern "C" LUMO_PLATFORM_API FILETIME PlatformFileTimeFromUnix(int64_t seconds, uint32_t nanoseconds);

// The name as the host sees it: '\' becomes '/', and each component that does not
// exist under its exact spelling takes the spelling of an entry of its folder that
// equals it without regard to ASCII case. Components that match nothing (a file about
// to be created) are kept as given. A trailing separator is kept. Under a kept program
// folder it is the file as read: the player's copy when there is one.
LUMO_PLATFORM_API std::string PlatformResolvePath(const char* path);

// fopen on the resolved name, for code above the layer that reads and writes files
// with the C library: a mode that only reads opens the file as read, any other the
// player's copy under a kept program folder.
LUMO_PLATFORM_API FILE* PlatformOpenFile(const char* path, const char* mode);

// The whole file, read to its end (whatever it holds then is what `bytes` holds). False,
// and `bytes` empty, when it cannot be opened or read or holds more than `maxSize` bytes.
LUMO_PLATFORM_API bool PlatformReadFileBytes(const char* path, std::vector<uint8_t>& bytes, size_t maxSize);

// Replaces `to` with the file `from` (both by the layer's names, `to`'s folder made as
// above). FALSE with errno set on failure; takes part in failure injection under its
// own name.
LUMO_PLATFORM_API BOOL PlatformRenameFile(const char* from, const char* to);

// Keeps `programFolder` as a protected folder whose writes go to `userFolder` (made when
// missing), as described at the top. Null or empty names end it. FALSE when the program's
// folder does not exist, the player's folder is not a full name or cannot be made
// (ERROR_PATH_NOT_FOUND), or one lies inside the other (ERROR_INVALID_PARAMETER).
LUMO_PLATFORM_API BOOL PlatformKeepProgramFolder(const char* programFolder, const char* userFolder);

// Writes a stream's buffer out and waits until the disk holds its bytes, so that a file
// renamed into place afterwards is never found empty or half written after a crash.
// FALSE for a null stream or when either step fails; takes part in failure injection
// (platform/testing.h) under its own name.
LUMO_PLATFORM_API BOOL PlatformFlushFile(FILE* file);

// The file a writer's temporary stands in for: the program's writers put a new copy
// under "<file>.tmp" and six ASCII letters or digits, then rename it over the file.
// Empty when `name` is no such temporary.
LUMO_PLATFORM_API std::string PlatformTemporaryTarget(const std::string& name);

// Keeps the bytes of a damaged file aside, under the first of "<path>.bad",
// "<path>.bad1", "<path>.bad2", ... that does not exist yet: the copy is created
// exclusively (a file or a link already under a name is never replaced or written
// through) through PlatformOpenFile, and flushed to the disk. Returns the full path of
// the copy on the host, for telling the player where it is; empty when no copy could be
// made (a partial copy is then removed).
LUMO_PLATFORM_API std::string PlatformKeepDamagedCopy(const char* path, const void* bytes, size_t size);
