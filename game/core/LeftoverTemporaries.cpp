/*
 * Scans the profile, save and score folders for temporaries and deletes those whose target name
 * fits the writer of that folder. RemoveIn does the listing and the deleting, and a predicate
 * passed to it decides by the target name, not by the temporary's own.
 */
#include "game/core/LeftoverTemporaries.h"

#include "platform/files.h"

#include <filesystem>
#include <system_error>

namespace Lumo {

namespace {

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The text must be longer than the tail, so a bare ".sav" is not a saved game.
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
    // The bound leaves out the four characters of ".sav". "Ranklet_Al_1.sav" passes, while
    // "Ranklet_Al-1.sav" fails at the '-'.
    for (size_t i = kRecordPrefix.size(); i + 4 < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

int RemoveIn(const std::string& folder, bool (*isWritersFile)(const std::string&))
{
    namespace fs = std::filesystem;
    const std::string host = PlatformResolvePath(folder.empty() ? "." : folder.c_str());
    std::error_code error;
    // A folder that is missing or cannot be listed counts as nothing removed.
    fs::directory_iterator listing(host, error);
    if (error)
        return 0;
    int removed = 0;
    for (const fs::directory_entry& entry : listing) {
        const std::string name = entry.path().filename().string();
        const std::string target = PlatformTemporaryTarget(name);
        if (target.empty() || !isWritersFile(target))
            continue;
        // A writer makes a plain file; a folder or a link under such a name is someone
        // else's.
        std::error_code kind;
        // symlink_status looks at the link itself and does not follow it, so a link to a plain
        // file is skipped too.
        if (!fs::is_regular_file(entry.symlink_status(kind)) || kind)
            continue;
        std::error_code gone;
        if (fs::remove(entry.path(), gone) && !gone)
            ++removed;
    }
    return removed;
}

}  // namespace

int RemoveLeftoverTemporaries(const WriterFolders& folders)
{
    // Two of the folders may be the same: a file deleted in one pass is gone for the next, so it
    // is counted once.
    return RemoveIn(folders.profiles, IsProfilesFile) + RemoveIn(folders.saves, IsSavedGame) +
           RemoveIn(folders.scores, IsScoreFile);
}

}  // namespace Lumo
