#include "audio/CacheFolder.h"

#include <cstdlib>

#include "core/Paths.h"

namespace Lumo {

std::string DefaultSoundCacheFolder()
{
    std::string data = GetDataFolder();
    if (!data.empty())
        return EnsureTrailingSlash(data) + "cached/";
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        return std::string(cache) + "/lumo/cached/";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::string(home) + "/.cache/lumo/cached/";
    return {};
}

}  // namespace Lumo
