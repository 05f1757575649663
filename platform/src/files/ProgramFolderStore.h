#pragma once
// The program's folder kept as a protected folder: names under it are read from the
// player's copy when there is one, else from the program's own file, and written to the
// player's copy only.
#include <string>

namespace LumoPlatform {

enum class FileUse {
    // The file as it is seen: the player's copy when it exists, else the program's.
    Read,
    // The player's copy (which may not exist yet).
    Write,
    // The player's copy, its folders made where the program's folder has them.
    Create,
};

// The host's name for `path` (resolved as ResolvePath does) for that use. Names outside
// the kept folder, or with nothing kept, are only resolved.
std::string HostPath(const char* path, FileUse use);

// True when `path` names something only the program's folder holds: it is seen, but the
// player's copy does not exist, so it cannot be changed or removed.
bool OnlyInProgramFolder(const char* path);

// Works the fault report's path out again (see PlatformSetFaultReportName), after the
// current folder or the kept program folder changed.
void RefreshFaultReportPath();

}  // namespace LumoPlatform
