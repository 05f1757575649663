/*
 * Picks the sound cache folder, trying the data folder first; the user's cache folder gets an
 * extra "lumo" level.
 */
#include "audio/CacheFolder.h"

#include "core/Paths.h"
#include "platform/folders.h"

namespace Lumo {

std::string DefaultSoundCacheFolder()
{
    std::string data = GetDataFolder();
    if (!data.empty())
        return EnsureTrailingSlash(data) + "cached/";
    if (std::string cache = PlatformUserCacheFolder(); !cache.empty())
        return cache + "/lumo/cached/";
    return {};
}

}  // namespace Lumo
