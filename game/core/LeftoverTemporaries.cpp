#include "game/core/LeftoverTemporaries.h"

#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Lumo {

namespace {

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsProfilesFile(const std::string& name) { return name == "profile.dat"; }

bool IsSavedGame(const std::string& name) { return EndsWith(name, ".sav"); }

// The score library's table, and its game records "Ranklet_<profile>.sav" whose profile
// part holds letters, digits and '_' only.
bool IsScoreFile(const std::string& name)
{
    static const std::string kRecordPrefix = "Ranklet_";
    if (name == "Ranklet.sav")
        return true;
    if (name.compare(0, kRecordPrefix.size(), kRecordPrefix) != 0 || !EndsWith(name, ".sav"))
        return false;
    for (size_t i = kRecordPrefix.size(); i + 4 < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

int RemoveIn(const std::string& folder, bool (*isWritersFile)(const std::string&))
{
    const std::string host = PlatformResolvePath(folder.empty() ? "." : folder.c_str());
    DIR* listing = opendir(host.c_str());
    if (listing == nullptr)
        return 0;
    int removed = 0;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        const std::string target = PlatformTemporaryTarget(name);
        if (target.empty() || !isWritersFile(target))
            continue;
        // A writer makes a plain file; a folder or a link under such a name is someone
        // else's.
        struct stat info {};
        if (fstatat(dirfd(listing), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (unlinkat(dirfd(listing), name.c_str(), 0) == 0)
            ++removed;
    }
    closedir(listing);
    return removed;
}

}  // namespace

int RemoveLeftoverTemporaries(const WriterFolders& folders)
{
    return RemoveIn(folders.profiles, IsProfilesFile) + RemoveIn(folders.saves, IsSavedGame) +
           RemoveIn(folders.scores, IsScoreFile);
}

}  // namespace Lumo
