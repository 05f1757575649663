#pragma once
// The cache of decoded sounds, shared by the sound manager and the FMOD music back-end:
// one PCM WAV file per source name under the cache folder, recording the source's
// write time and size, so that a changed source is decoded again.
#include <cstdint>
#include <string>
#include <vector>

namespace Lumo {

// The cache file of a source name (without extension) under `cacheFolder` (with a
// trailing separator); empty when the name may not be cached: absolute names, names
// that climb out of the folder, and names of two characters or fewer.
std::string SoundCachePath(const std::string& cacheFolder, const std::string& sourceName);

struct CachedSound {
    uint16_t channels = 1;
    uint32_t rate = 0;
    uint16_t bits = 16;
    std::vector<uint8_t> data;  // PCM as in a WAV file: 8-bit unsigned or 16-bit signed
};

// The cached sound when the file names its source and that source has not changed.
bool ReadSoundCache(const std::string& cachePath, CachedSound* sound);
// Writes the cache file of `sourceFileName`'s decoded PCM; a file cut short is removed.
bool WriteSoundCache(const std::string& cachePath, uint16_t channels, uint32_t rate, uint16_t bits, const uint8_t* data,
                     uint32_t dataSize, const std::string& sourceFileName);

}  // namespace Lumo
