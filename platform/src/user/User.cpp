/*
 * Answers GetUserNameA and GetTempPathA from the Unix account and environment. The name comes from
 * the user database, then from USER or LOGNAME. The temporary folder is one that passes
 * IsPrivateFolder: the session's runtime folder if it qualifies, otherwise a folder named after
 * the user id. The helpers return an empty string for failure, which the two calls turn into an
 * error.
 */
#include "platform/user.h"

#include "core/Context.h"
#include "platform/errors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string LoginName()
{
    struct passwd entry;
    struct passwd* found = nullptr;
    char scratch[4096];
    // getpwuid_r also returns 0 when the user has no entry, so found is tested too. The name
    // points into scratch and is copied into the returned string before scratch goes away.
    if (getpwuid_r(getuid(), &entry, scratch, sizeof(scratch), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && found->pw_name[0] != '\0')
        return found->pw_name;
    const char* fromEnvironment = std::getenv("USER");
    if (fromEnvironment == nullptr || fromEnvironment[0] == '\0')
        fromEnvironment = std::getenv("LOGNAME");
    return fromEnvironment != nullptr ? fromEnvironment : "";
}

// A folder that only this user can reach: a real folder (not a link), owned by us,
// with no access for group or others.
bool IsPrivateFolder(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

std::string PrivateTempFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime))
        return runtime;
    const char* base = std::getenv("TMPDIR");
    std::string folder = (base != nullptr && base[0] == '/') ? base : "/tmp";
    // "/var/tmp//" becomes "/var/tmp"; the size test keeps a lone "/" from being emptied.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += "/lumo-" + std::to_string(getuid());
    // The folder stays between runs, so an existing one is no error here. The check below then
    // decides whether it may be used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return "";
    return IsPrivateFolder(folder) ? folder : "";
}

}  // namespace

extern "C" BOOL GetUserNameA(char* buffer, DWORD* size)
{
    if (size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD error = 0;
    if (LumoPlatform::ShouldFail("GetUserNameA", &error))
        return FALSE;
    const std::string name = LoginName();
    if (name.empty()) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    // Both sizes count the terminator: the name "ann" needs 4.
    const DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (buffer == nullptr || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), needed);
    *size = needed;
    return TRUE;
}

extern "C" DWORD GetTempPathA(DWORD bufferLength, char* buffer)
{
    if (LumoPlatform::ShouldFail("GetTempPathA"))
        return 0;
    std::string folder = PrivateTempFolder();
    if (folder.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    if (folder.back() != '/')
        folder += '/';
    const DWORD length = static_cast<DWORD>(folder.size());
    // Too small a buffer returns the size needed with the terminator, success the length without
    // it. For "/tmp/lumo-1000/" those are 16 and 15.
    if (buffer == nullptr || bufferLength < length + 1)
        return length + 1;
    std::memcpy(buffer, folder.c_str(), length + 1);
    return length;
}
