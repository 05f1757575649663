/*
 * Answers Windows folder calls from the XDG environment variables and the POSIX working directory.
 * SHGetFolderPathA takes its folder from DataHome, has MakeFolders create it on request, and is
 * registered under two DLL names during static initialisation. SetCurrentDirectoryA resolves the
 * name before chdir and then has the fault report's path worked out again, since a relative report
 * name depends on the current folder.
 */
#include "platform/folders.h"

#include "core/Context.h"
#include "files/PathResolve.h"
#include "files/ProgramFolderStore.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/modules.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace LumoPlatform;

namespace {

std::string DataHome()
{
    // A relative XDG_DATA_HOME is passed over. With HOME=/home/player the result is
    // "/home/player/.local/share"; without HOME it starts at the current folder.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        return data;
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr && home[0] != '\0' ? home : ".") + "/.local/share";
}

bool MakeFolders(const std::string& folder)
{
    // Makes the parents first: "/a/b" makes "/a", then "/a/b". The search starts at 1 to step over
    // the root slash.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = slash == std::string::npos ? folder : folder.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

}  // namespace

extern "C" HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, char* path)
{
    if (path == nullptr) {
        return E_INVALIDARG;
    }
    // Emptied before the other checks, so a refused call leaves an empty string in the buffer.
    path[0] = '\0';
    if ((folder & ~CSIDL_FLAG_CREATE) != CSIDL_COMMON_APPDATA) {
        LogUnsupported("SHGetFolderPathA for a folder other than the common application data");
        return E_FAIL;
    }
    if (ShouldFail("SHGetFolderPathA")) {
        return E_FAIL;
    }
    std::string result = DataHome();
    // A lone "/" is kept, since removing it would leave no path.
    while (result.size() > 1 && result.back() == '/') {
        result.pop_back();
    }
    // The terminator needs a place too, so the longest path accepted is MAX_PATH - 1 characters.
    if (result.size() >= MAX_PATH) {
        return E_FAIL;
    }
    if ((folder & CSIDL_FLAG_CREATE) != 0 && !MakeFolders(result)) {
        return E_FAIL;
    }
    std::memcpy(path, result.c_str(), result.size() + 1);
    return S_OK;
}

extern "C" DWORD GetCurrentDirectoryA(DWORD size, char* buffer)
{
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof(cwd)) == nullptr) {
        SetLastError(ERROR_GEN_FAILURE);
        return 0;
    }
    DWORD length = static_cast<DWORD>(std::strlen(cwd));
    // Too small a buffer gets the size needed, terminator included; success gives the length
    // without it. For "/tmp" a size of 4 returns 5, and a size of 5 returns 4.
    if (buffer == nullptr || size <= length) {
        return length + 1;
    }
    std::memcpy(buffer, cwd, length + 1);
    return length;
}

extern "C" BOOL SetCurrentDirectoryA(const char* path)
{
    if (path == nullptr || path[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD error = 0;
    if (ShouldFail("SetCurrentDirectoryA", &error)) {
        SetLastError(error != 0 ? error : ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (chdir(ResolvePath(path).c_str()) != 0) {
        SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED
                                     : (errno == ENOTDIR ? ERROR_DIRECTORY : ERROR_FILE_NOT_FOUND));
        return FALSE;
    }
    RefreshFaultReportPath();
    return TRUE;
}

std::string PlatformProgramFolder() { return ProgramFolder(); }

std::string PlatformUserCacheFolder()
{
    // Unlike DataHome this has no fallback to the current folder: the result is empty when neither
    // variable holds an absolute path.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
        return cache;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::string(home) + "/.cache";
    }
    return {};
}

namespace {
const bool kShellFoldersRegistered = [] {
    PlatformRegisterBuiltinProc("shell32.dll", "SHGetFolderPathA", reinterpret_cast<void*>(&SHGetFolderPathA));
    PlatformRegisterBuiltinProc("shfolder.dll", "SHGetFolderPathA", reinterpret_cast<void*>(&SHGetFolderPathA));
    return true;
}();
}
