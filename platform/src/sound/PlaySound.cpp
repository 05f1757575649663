// PlaySoundA: the callers name the system's own sound files, which this system does
// not have; a missing file is silence, as the callers expect of a missing sound.
#include "platform/sound.h"

#include "core/Context.h"
#include "files/PathResolve.h"
#include "platform/errors.h"

#include <sys/stat.h>

extern "C" BOOL PlaySoundA(const char* sound, HMODULE, DWORD flags)
{
    if (!sound || !(flags & SND_FILENAME)) {
        LumoPlatform::LogUnsupported("PlaySoundA (sounds other than files)");
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return FALSE;
    }
    struct stat info {};
    const std::string path = LumoPlatform::ResolvePath(sound);
    if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    LumoPlatform::LogUnsupported("PlaySoundA (playing a sound file)");
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}
