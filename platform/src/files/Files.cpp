/*
 * Carries out Win32 file calls, and some helpers of the platform layer, with POSIX calls. Paths
 * from callers go through HostPath with their intended use, which decides between the program's
 * own folder and the player's kept copy of it; what exists only in the program's folder is not
 * deleted or renamed. A search reads its whole listing in FindFirstFileA, and FindNextFileA then
 * steps through that list until FindClose. The Win32 functions report failures through
 * SetLastError, while the helpers that open, rename and flush use errno.
 */
#include "platform/files.h"

#include "core/Context.h"
#include "core/Handles.h"
#include "files/PathResolve.h"
#include "files/ProgramFolderStore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace LumoPlatform;

namespace {

// The results of one search, gathered at its start, so later changes in the folder don't show.
// `next` is the index FindNextFileA hands out next; entry 0 has already gone out with
// FindFirstFileA.
struct FindSearch : HandleObject {
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

// Several errno values fold into one Windows code. Where ENOENT could mean either a missing file
// or a missing folder, callers ask MissingError instead.
DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
    case ENAMETOOLONG: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
    }
}

// A missing file whose folder is missing too is a missing path.
DWORD MissingError(std::string resolved)
{
    // Without this, "/a/b/" would have "/a/b" tested as its folder instead of "/a".
    while (resolved.size() > 1 && resolved.back() == '/') {
        resolved.pop_back();
    }
    size_t slash = resolved.find_last_of('/');
    // The folder is then the current one or the root, which needs no test.
    if (slash == std::string::npos || slash == 0) {
        return ERROR_FILE_NOT_FOUND;
    }
    struct stat st {};
    // For "/a/b.txt" the answer depends on "/a": if it exists only the file is missing, otherwise
    // the path is.
    return stat(resolved.substr(0, slash).c_str(), &st) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// For the functions that report through SetLastError; a true result means the error is already set
// and the caller just returns its failure value. Those using errno ask ShouldFail themselves.
bool Injected(const char* call)
{
    DWORD error = 0;
    if (!ShouldFail(call, &error)) {
        return false;
    }
    SetLastError(error != 0 ? error : ERROR_ACCESS_DENIED);
    return true;
}

// Windows wildcard match without case: '*' any run, '?' one character; a trailing
// ".*" also matches a name that has nothing left.
bool Matches(const char* pattern, const char* name)
{
    while (*pattern != '\0') {
        if (*pattern == '*') {
            while (*pattern == '*') {
                ++pattern;
            }
            if (*pattern == '\0') {
                return true;
            }
            // Tries the rest of the pattern at each remaining place in the name. "*.txt" on
            // "a.b.txt" fails at the first dot and succeeds at the second. The empty end of the
            // name is tried too, which is how "read*.*" comes to match "readme".
            for (const char* n = name;; ++n) {
                if (Matches(pattern, n)) {
                    return true;
                }
                if (*n == '\0') {
                    return false;
                }
            }
        }
        if (*name == '\0') {
            // The name is used up but the pattern is not: "save.*" matches "save", while "save?"
            // does not.
            return std::strcmp(pattern, ".*") == 0;
        }
        if (*pattern != '?' && AsciiLower(*pattern) != AsciiLower(*name)) {
            return false;
        }
        ++pattern;
        ++name;
    }
    return *name == '\0';
}

DWORD AttributesOf(const std::string& path, const char* name, const struct stat& st)
{
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    // Asks whether this process may write instead of reading the mode bits, so a file on a
    // read-only mount counts as read-only too.
    if (access(path.c_str(), W_OK) != 0) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    // A leading dot is the Unix way of hiding a file; "." and ".." are ordinary entries and stay
    // visible.
    if (name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    }
    // A symbolic link is marked, so that code walking a tree to delete it can remove the
    // link instead of descending into whatever it points at.
    struct stat link {};
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    }
    return attributes;
}

bool FillFindData(const std::string& path, const char* name, WIN32_FIND_DATAA* data)
{
    struct statx sx {};
    // Both this and stat below follow links, so a link that leads nowhere fails and is left out of
    // the listing. statx is used because plain stat has no creation time.
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        return false;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false;
    }
    size_t nameLength = std::strlen(name);
    // cFileName holds MAX_PATH characters with the terminator; a longer name is left out, since a
    // shortened one would not open.
    if (nameLength >= MAX_PATH) {
        return false;
    }
    std::memset(data, 0, sizeof(*data));
    data->dwFileAttributes = AttributesOf(path, name, st);
    data->ftLastWriteTime = PlatformFileTimeFromUnix(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    data->ftLastAccessTime = PlatformFileTimeFromUnix(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    // Not every file system records a creation time. The mask tells whether the field was filled;
    // if not, the last write time serves.
    data->ftCreationTime = (sx.stx_mask & STATX_BTIME) != 0
                               ? PlatformFileTimeFromUnix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                               : data->ftLastWriteTime;
    if (!S_ISDIR(st.st_mode)) {
        // Splits the size in two halves: 5 GiB is 0x140000000, giving high 1 and low 0x40000000.
        // Folders keep the 0 from the memset.
        uint64_t size = static_cast<uint64_t>(st.st_size);
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    }
    std::memcpy(data->cFileName, name, nameLength + 1);
    return true;
}

// The bytes of `from` as a new file `to`, made exclusively; false (and no file) when a
// step fails.
bool CopyFileBytes(const std::string& from, const std::string& to)
{
    FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr) {
        return false;
    }
    // The "x" makes the open fail if the file exists, so a copy can't overwrite anything.
    FILE* out = std::fopen(to.c_str(), "wbx");
    bool ok = out != nullptr;
    char chunk[8192];
    while (ok) {
        size_t got = std::fread(chunk, 1, sizeof chunk, in);
        ok = std::fwrite(chunk, 1, got, out) == got;
        // A short read is the end of the file or an error, and ferror tells which. A file of
        // exactly 8192 bytes takes one more round that reads 0.
        if (got < sizeof chunk) {
            ok = ok && std::ferror(in) == 0;
            break;
        }
    }
    std::fclose(in);
    if (out != nullptr) {
        // fclose stands first so that it runs even after a failure; it also writes the last
        // buffered bytes, so its result counts. The removal can only hit a file made here, as
        // `out` is null otherwise.
        ok = std::fclose(out) == 0 && ok;
        if (!ok) {
            std::remove(to.c_str());
        }
    }
    return ok;
}

}  // namespace

extern "C" FILETIME PlatformFileTimeFromUnix(int64_t seconds, uint32_t nanoseconds)
{
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
    // FILETIME counts 100 ns steps from 1601: Unix second 0 becomes 116444736000000000, and 250 ns
    // add 2 steps. Times before 1601 become 0 below.
    int64_t ticks = (seconds + kSecondsFrom1601To1970) * 10000000 + nanoseconds / 100;
    if (ticks < 0) {
        ticks = 0;
    }
    uint64_t value = static_cast<uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

extern "C" HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data)
{
    if (pattern == nullptr || data == nullptr || pattern[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (Injected("FindFirstFileA")) {
        return INVALID_HANDLE_VALUE;
    }
    std::string full(pattern);
    // With one kind of slash the split is simple: "save\*.dat" becomes folder "save/" and pattern
    // "*.dat". The folder keeps its slash, so names can be appended directly.
    std::replace(full.begin(), full.end(), '\\', '/');
    size_t slash = full.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    std::string namePattern = slash == std::string::npos ? full : full.substr(slash + 1);
    if (namePattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Matches would accept the same names for "*.*", dotless ones included; the shorter pattern
    // just gets there sooner.
    if (namePattern == "*.*") {
        namePattern = "*";
    }
    // Under the kept program folder the player's copy of the folder is listed first; a
    // name it holds hides the program's own file of that name.
    std::vector<std::string> folders;
    for (FileUse use : {FileUse::Write, FileUse::Read}) {
        std::string host = HostPath(folder.empty() ? "./" : folder.c_str(), use);
        if (host.empty() || host.back() != '/') {
            host += '/';
        }
        // Both uses may lead to the same folder, which is then read once.
        if (std::find(folders.begin(), folders.end(), host) == folders.end()) {
            folders.push_back(host);
        }
    }
    bool anyFolder = false;
    auto search = std::make_shared<FindSearch>();
    for (const std::string& resolvedFolder : folders) {
        DIR* dir = opendir(resolvedFolder.c_str());
        // One of the two folders may well be missing; the search fails only if neither opens.
        if (dir == nullptr) {
            continue;
        }
        anyFolder = true;
        bool isRoot = resolvedFolder == "/";
        while (dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            bool dotEntry = std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
            // The root lists no "." and "..", as a Windows drive root has none. Elsewhere they
            // count as matches, so "*" in an empty folder still finds them.
            if ((dotEntry && isRoot) || !Matches(namePattern.c_str(), name)) {
                continue;
            }
            // Compares exact bytes, so "A.txt" and "a.txt" are two entries. The folder read first
            // wins, which makes the order of the uses above matter.
            bool listed = std::any_of(search->entries.begin(), search->entries.end(),
                                      [name](const WIN32_FIND_DATAA& e) { return std::strcmp(e.cFileName, name) == 0; });
            WIN32_FIND_DATAA found;
            if (!listed && FillFindData(resolvedFolder + name, name, &found)) {
                search->entries.push_back(found);
            }
        }
        closedir(dir);
    }
    if (!anyFolder) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // A stable order: by name without case, then by bytes.
    std::sort(search->entries.begin(), search->entries.end(), [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
        // readdir promises no order. Names are unique by now, so the byte comparison settles ties
        // between names differing only in case.
        int byCase = strcasecmp(a.cFileName, b.cFileName);
        return byCase != 0 ? byCase < 0 : std::strcmp(a.cFileName, b.cFileName) < 0;
    });
    *data = search->entries[0];
    search->next = 1;
    return RegisterHandle(search);
}

extern "C" BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data)
{
    auto search = LookupHandleAs<FindSearch>(handle);
    if (search == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // At the end `data` is left untouched, and further calls give the same answer.
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = search->entries[search->next++];
    return TRUE;
}

extern "C" BOOL FindClose(HANDLE handle)
{
    // The lookup comes first so that UnregisterHandle runs only for a handle accepted as a search.
    if (LookupHandleAs<FindSearch>(handle) == nullptr || !UnregisterHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

extern "C" DWORD GetFileAttributesA(const char* path)
{
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (Injected("GetFileAttributesA")) {
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string resolved = HostPath(path, FileUse::Read);
    struct stat st {};
    if (stat(resolved.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT ? MissingError(resolved) : ErrorFromErrno(errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string trimmed = resolved;
    // Cuts out the last part of the path for the hidden test: "/a/.cfg/" gives ".cfg". The root
    // gives an empty name, which is not hidden.
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    size_t slash = trimmed.find_last_of('/');
    std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    return AttributesOf(resolved, name.c_str(), st);
}

extern "C" BOOL CreateDirectoryA(const char* path, void* securityAttributes)
{
    if (path == nullptr || path[0] == '\0') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (Injected("CreateDirectoryA")) {
        return FALSE;
    }
    struct stat seen {};
    // Looks where a reader would find the name, since mkdir below sees only the place for new
    // files. lstat also counts a link that leads nowhere as existing.
    if (lstat(HostPath(path, FileUse::Read).c_str(), &seen) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    std::string resolved = HostPath(path, FileUse::Create);
    if (mkdir(resolved.c_str(), 0777) != 0) {
        // ENOENT from mkdir means the parent is missing, so no MissingError is needed.
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL RemoveDirectoryA(const char* path)
{
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Injected("RemoveDirectoryA")) {
        return FALSE;
    }
    if (OnlyInProgramFolder(path)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::string resolved = HostPath(path, FileUse::Write);
    // With a slash at the end lstat would follow a link, and the test below would miss it.
    while (resolved.size() > 1 && resolved.back() == '/') {
        resolved.pop_back();
    }
    // A link to a folder is removed as the link, never through it.
    struct stat link {};
    struct stat target {};
    if (lstat(resolved.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && stat(resolved.c_str(), &target) == 0 &&
        S_ISDIR(target.st_mode)) {
        // rmdir refuses a symbolic link, so the link goes with unlink and its target stays.
        if (unlink(resolved.c_str()) != 0) {
            SetLastError(ErrorFromErrno(errno));
            return FALSE;
        }
        return TRUE;
    }
    if (rmdir(resolved.c_str()) != 0) {
        SetLastError(errno == ENOENT ? MissingError(resolved) : ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL DeleteFileA(const char* path)
{
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (Injected("DeleteFileA")) {
        return FALSE;
    }
    if (OnlyInProgramFolder(path)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::string resolved = HostPath(path, FileUse::Write);
    struct stat st {};
    // Refused here so that a folder gives one fixed error. lstat doesn't follow links, so a link
    // to a folder passes and is itself deleted.
    if (lstat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(resolved.c_str()) != 0) {
        SetLastError(errno == ENOENT ? MissingError(resolved) : ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

FILE* PlatformOpenFile(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    DWORD error = 0;
    if (ShouldFail("PlatformOpenFile", &error)) {
        errno = EACCES;
        return nullptr;
    }
    // The C library here knows no text mode; keep only the portable letters.
    std::string hostMode;
    // Drops the letters not listed: "rt" becomes "r" and "wtb" becomes "wb".
    for (const char* m = mode; *m != '\0'; ++m) {
        if (std::strchr("rwab+x", *m) != nullptr) {
            hostMode += *m;
        }
    }
    // Any of these letters can create or change a file, so the path is then resolved for creating
    // instead of reading.
    const bool reading = hostMode.find_first_of("wax+") == std::string::npos;
    if (reading) {
        return std::fopen(HostPath(path, FileUse::Read).c_str(), hostMode.c_str());
    }
    const std::string target = HostPath(path, FileUse::Create);
    // A change to a file the program brought along starts from a copy of it.
    const bool keepsBytes = hostMode.find('a') != std::string::npos || hostMode.find("r+") != std::string::npos;
    // The copy must lie at the target before the fopen below, or an append would start from an
    // empty file. Once the player has a copy, OnlyInProgramFolder is expected to say no and that
    // copy is used directly.
    if (keepsBytes && OnlyInProgramFolder(path) && !CopyFileBytes(HostPath(path, FileUse::Read), target)) {
        return nullptr;
    }
    return std::fopen(target.c_str(), hostMode.c_str());
}

bool PlatformReadFileBytes(const char* path, std::vector<uint8_t>& bytes, size_t maxSize)
{
    bytes.clear();
    FILE* file = PlatformOpenFile(path, "rb");
    if (file == nullptr) {
        return false;
    }
    uint8_t chunk[4096];
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, file);
        // Tested before the insert, so `bytes` never grows past maxSize. With a limit of 4096 a
        // file of 4096 bytes passes, and one of 5000 fails on its second chunk.
        if (bytes.size() + got > maxSize) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < sizeof chunk) {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    if (!ok) {
        // All or nothing: a failed read leaves no partial data. An empty file succeeds with no
        // bytes, so callers must look at the result, not the size.
        bytes.clear();
    }
    return ok;
}

BOOL PlatformRenameFile(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr) {
        errno = EINVAL;
        return FALSE;
    }
    DWORD error = 0;
    if (ShouldFail("PlatformRenameFile", &error)) {
        errno = EACCES;
        return FALSE;
    }
    if (OnlyInProgramFolder(from)) {
        errno = EACCES;
        return FALSE;
    }
    // rename replaces an existing target in one step, but fails between file systems; no copying
    // is tried then.
    return std::rename(HostPath(from, FileUse::Write).c_str(), HostPath(to, FileUse::Create).c_str()) == 0 ? TRUE
                                                                                                           : FALSE;
}

BOOL PlatformFlushFile(FILE* file)
{
    if (file == nullptr) {
        errno = EINVAL;
        return FALSE;
    }
    DWORD error = 0;
    if (ShouldFail("PlatformFlushFile", &error)) {
        errno = EIO;
        return FALSE;
    }
    // The order matters: fflush passes the stream's buffer to the system, and fsync then waits for
    // the device. The file stays open.
    return std::fflush(file) == 0 && fsync(fileno(file)) == 0 ? TRUE : FALSE;
}
