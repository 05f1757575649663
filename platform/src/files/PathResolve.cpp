/*
 * Finds the file a name means on a disk whose names are case-sensitive, when the name may use
 * backslashes or other letter case. ResolvePath returns a name that exists as spelled at once;
 * otherwise it rebuilds it component by component, taking the spelling found by FindCaseVariant
 * where the given one is missing. A name that matches nothing still comes back, so that a new file
 * can be made under it. PlatformResolvePath enters through HostPath, which calls ResolvePath and
 * may then choose the player's copy.
 */
#include "platform/files.h"

#include "files/PathResolve.h"
#include "files/ProgramFolderStore.h"

#include <algorithm>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace LumoPlatform {

bool EqualsIgnoringAsciiCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

namespace {

bool Exists(const std::string& path)
{
    // lstat does not follow links, so a link whose target is missing still counts as existing.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` spelled like `name` without regard to case; the smallest by
// byte order when several differ only in case, so the choice does not depend on the
// order the folder lists them in. Empty when none.
std::string FindCaseVariant(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return {};
    }
    std::string best;
    while (dirent* entry = readdir(dir)) {
        if (EqualsIgnoringAsciiCase(name, entry->d_name) && (best.empty() || best > entry->d_name)) {
            best = entry->d_name;
        }
    }
    closedir(dir);
    return best;
}

}  // namespace

std::string ResolvePath(const char* path)
{
    if (path == nullptr) {
        return {};
    }
    std::string name(path);
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || Exists(name)) {
        return name;
    }

    std::vector<std::string> components;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) {
            slash = name.size();
        }
        if (slash > start) {
            components.push_back(name.substr(start, slash - start));
        }
        start = slash + 1;
    }

    std::string result = name[0] == '/' ? "/" : "";
    bool resolving = true;  // false once a component matched nothing on the disk
    for (size_t i = 0; i < components.size(); ++i) {
        const std::string& component = components[i];
        std::string folder = result;
        // Below a missing component nothing can be looked up, so the rest keeps its spelling. With
        // only /data/Maps on the disk, "\DATA\maps\New.txt" gives "/data/Maps/New.txt".
        if (resolving && component != "." && component != ".." && !Exists(result + component)) {
            std::string variant = FindCaseVariant(folder, component);
            if (variant.empty()) {
                resolving = false;
                result += component;
            } else {
                result += variant;
            }
        } else {
            result += component;
        }
        if (i + 1 < components.size()) {
            result += '/';
        }
    }
    // The split drops a closing slash, so it is put back: "dir\" must stay a folder name, "dir/".
    if (name.back() == '/' && (result.empty() || result.back() != '/')) {
        result += '/';
    }
    return result;
}

}  // namespace LumoPlatform

std::string PlatformResolvePath(const char* path)
{
    return LumoPlatform::HostPath(path, LumoPlatform::FileUse::Read);
}
