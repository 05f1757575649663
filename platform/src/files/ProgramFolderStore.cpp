#include "files/ProgramFolderStore.h"

#include "core/Context.h"
#include "files/PathResolve.h"
#include "platform/crash.h"
#include "platform/errors.h"
#include "platform/files.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace LumoPlatform {

namespace {

struct Kept {
    std::string program;
    std::string user;
};

Kept CurrentKept()
{
    Context& c = Ctx();
    std::lock_guard<std::mutex> lock(c.folderLock);
    return Kept{c.keptProgramFolder, c.keptUserFolder};
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/a/./b//c/../d" -> "/a/b/d", by the letters only.
std::string Normalise(const std::string& absolute)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= absolute.size()) {
        size_t slash = absolute.find('/', start);
        if (slash == std::string::npos)
            slash = absolute.size();
        std::string part = absolute.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string result;
    for (const std::string& part : parts)
        result += "/" + part;
    return result.empty() ? "/" : result;
}

std::string Canonical(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

bool Within(const std::string& root, const std::string& absolute, std::string& rest)
{
    if (absolute == root) {
        rest.clear();
        return true;
    }
    if (absolute.size() > root.size() && absolute.compare(0, root.size(), root) == 0 &&
        (root == "/" || absolute[root.size()] == '/')) {
        rest = absolute.substr(root == "/" ? 1 : root.size() + 1);
        return true;
    }
    return false;
}

// The part of `resolved` below the kept folder; false when it lies elsewhere. The name
// is taken by its letters first and, failing that, through its folder's real path, so a
// link on the way to the program's folder does not hide it.
bool BelowKeptFolder(const std::string& root, const std::string& resolved, std::string& rest)
{
    std::string absolute = resolved;
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            return false;
        absolute = std::string(cwd) + "/" + absolute;
    }
    absolute = Normalise(absolute);
    if (Within(root, absolute, rest))
        return true;
    size_t slash = absolute.find_last_of('/');
    std::string folder = Canonical(slash == 0 ? "/" : absolute.substr(0, slash));
    if (folder.empty())
        return false;
    return Within(root, Normalise(folder + "/" + absolute.substr(slash + 1)), rest);
}

// The player's folders down to the one that holds `rest`, each made where the program's
// folder has it, so a write finds the folder it would have found beside the program.
void MakeUserFolders(const Kept& kept, const std::string& rest)
{
    for (size_t slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/', slash + 1)) {
        const std::string part = rest.substr(0, slash);
        const std::string user = kept.user + "/" + part;
        if (IsFolder(user))
            continue;
        if (!IsFolder(kept.program + "/" + part) || (mkdir(user.c_str(), 0777) != 0 && errno != EEXIST))
            return;
    }
}

bool MakeFolders(const std::string& folder)
{
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = slash == std::string::npos ? folder : folder.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

}  // namespace

std::string HostPath(const char* path, FileUse use)
{
    std::string resolved = ResolvePath(path);
    if (resolved.empty())
        return resolved;
    const Kept kept = CurrentKept();
    std::string rest;
    if (kept.program.empty() || !BelowKeptFolder(kept.program, resolved, rest))
        return resolved;
    if (use == FileUse::Create)
        MakeUserFolders(kept, rest);
    std::string user = kept.user;
    if (!rest.empty())
        user += "/" + rest;
    if (resolved.back() == '/' && user.back() != '/')
        user += '/';
    user = ResolvePath(user.c_str());
    if (use == FileUse::Read && !Exists(user))
        return resolved;
    return user;
}

bool OnlyInProgramFolder(const char* path)
{
    const std::string seen = HostPath(path, FileUse::Read);
    return seen != HostPath(path, FileUse::Write) && Exists(seen);
}

namespace {

// The fault report's name and its path in two slots: a new path is written into the slot
// not in use and then made current, so a fault handler on another thread never reads a
// half-written one.
constexpr size_t kFaultPathSize = 4096;
std::mutex gFaultPathLock;
char gFaultReportName[256];
char gFaultReportPaths[2][kFaultPathSize];
std::atomic<int> gFaultReportSlot{0};

}  // namespace

void RefreshFaultReportPath()
{
    std::lock_guard<std::mutex> lock(gFaultPathLock);
    if (gFaultReportName[0] == '\0')
        return;
    const std::string path = HostPath(gFaultReportName, FileUse::Write);
    if (path.empty() || path.size() >= kFaultPathSize)
        return;
    const int next = 1 - gFaultReportSlot.load();
    std::memcpy(gFaultReportPaths[next], path.c_str(), path.size() + 1);
    gFaultReportSlot.store(next);
}

}  // namespace LumoPlatform

using namespace LumoPlatform;

BOOL PlatformSetFaultReportName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || std::strlen(name) >= sizeof gFaultReportName)
        return FALSE;
    {
        std::lock_guard<std::mutex> lock(gFaultPathLock);
        std::memcpy(gFaultReportName, name, std::strlen(name) + 1);
    }
    RefreshFaultReportPath();
    return TRUE;
}

const char* PlatformFaultReportPath() { return gFaultReportPaths[gFaultReportSlot.load()]; }

BOOL PlatformKeepProgramFolder(const char* programFolder, const char* userFolder)
{
    Context& c = Ctx();
    if (programFolder == nullptr || programFolder[0] == '\0' || userFolder == nullptr || userFolder[0] == '\0') {
        {
            std::lock_guard<std::mutex> lock(c.folderLock);
            c.keptProgramFolder.clear();
            c.keptUserFolder.clear();
        }
        RefreshFaultReportPath();
        return TRUE;
    }
    const std::string program = Canonical(ResolvePath(programFolder));
    std::string user = ResolvePath(userFolder);
    if (program.empty() || user.empty() || user[0] != '/') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Either inside the other would send a write round in a circle; asked before the
    // player's folder is made, so a refused one leaves nothing behind.
    std::string rest;
    auto nested = [&](const std::string& folder) {
        return Within(program, folder, rest) || Within(folder, program, rest);
    };
    if (nested(Normalise(user))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!MakeFolders(Normalise(user)) || (user = Canonical(user)).empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (nested(user)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(c.folderLock);
        c.keptProgramFolder = program;
        c.keptUserFolder = user;
    }
    RefreshFaultReportPath();
    return TRUE;
}
