#pragma once
// The sound-effect manager over the sound device: 256 numbered sounds, each in one
// static buffer, played through at most 32 channels that duplicate those buffers.
#include <array>
#include <memory>
#include <string>

#include "audio/SoundManager.h"
#include "platform/types.h"

struct IDirectSound;
struct IDirectSoundBuffer;
struct WAVEFORMATEX;

namespace Lumo {

class DSoundInstance;

class DSoundManager : public SoundManager {
public:
    static constexpr int32_t kSoundCount = 256;
    static constexpr int32_t kChannelCount = 32;

    DSoundManager(HWND window, bool useFmod);
    ~DSoundManager() override;

    bool HasDevice() override { return device != nullptr; }
    int32_t FindOrLoadSound(const std::string& fileName) override;
    bool LoadSoundSlot(int32_t id, const std::string& fileNameWithoutExtension) override;
    std::string FindSoundFile(const std::string& fileNameWithoutExtension) override;
    void UnloadSound(int32_t id) override;
    void SetGlobalVolume(double volume) override;
    bool SetSlotVolume(int32_t id, double volume) override;
    bool SetSlotPan(int32_t id, int32_t pan) override;
    SoundInstance* CreateChannel(int32_t id) override;
    void UnloadAllSounds() override;
    void DeleteAllChannels() override;
    double ReadMixerWaveVolume() override;
    void WriteMixerWaveVolume(double volume) override;
    void AttachWindow(HWND window, bool windowed) override;
    void StopAllChannels() override;
    int32_t FirstFreeSlot() override;
    int32_t CountLoadedSounds() override;

    double GetMasterVolume() const { return masterVolume; }
    IDirectSound* GetDevice() const { return device; }
    // The sound buffer of an id (null when free or out of range).
    IDirectSoundBuffer* GetSoundBuffer(int32_t id) const;
    uint32_t GetSoundDataSize(int32_t id) const;

    // The folder decoded sounds are cached under (with a trailing separator). By default
    // the data folder, or the user's cache folder where the data folder is not set.
    void SetCacheFolder(const std::string& folder) { cacheFolder = folder; }
    const std::string& GetCacheFolder() const { return cacheFolder; }
    // The cache file of a source name; empty when the name may not be cached.
    std::string CachePathFor(const std::string& sourceName) const;

    // Loaders (each fills the id's buffer from one file, true on success).
    // A data name is read through the pack layer; the cache file (a path of the
    // program's own, often absolute) straight from the disk, and only when it names
    // its source (see audio/SoundCache.h).
    bool ReadWaveFile(int32_t id, const std::string& fileName, bool programFile = false);
    bool WriteCachedWave(const std::string& cachePath, int32_t id, const std::string& sourceFileName);
    bool LoadWithFmod(int32_t id, const std::string& fileName);
    bool LoadOgg(int32_t id, const std::string& fileName);
    bool LoadAu(int32_t id, const std::string& fileName);

    // Attenuation in hundredths of a decibel for a volume 0..1.
    static int32_t VolumeToDirectSound(double volume);

    // The scramble key of cache files written here.
    static constexpr uint8_t kCacheKey = 0x5A;

private:
    struct Sound {
        IDirectSoundBuffer* buffer = nullptr;
        std::string name;
        uint32_t dataSize = 0;
        double volume = 1.0;
        int32_t pan = 0;
    };

    // A decoded format LoadSoundSlot tries after ".wav", when this manager wants it.
    struct Decoder {
        bool (DSoundManager::*load)(int32_t, const std::string&);
        const char* extension;
        bool (*wanted)(const DSoundManager&);
    };
    static const Decoder decoders[3];

    // Creates the id's buffer for PCM data of this shape (the id must be free).
    bool CreateSoundBuffer(int32_t id, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataSize);
    int32_t FindChannelSlot();

    IDirectSound* device = nullptr;
    IDirectSoundBuffer* primaryBuffer = nullptr;
    bool useFmod = false;
    bool fmodAcquired = false;
    std::array<Sound, kSoundCount> sounds{};
    std::array<std::unique_ptr<DSoundInstance>, kChannelCount> channels;
    double masterVolume = 1.0;
    uint32_t lastReap = 0;
    std::string cacheFolder;
};

// The last-write time and size of a file on the disk (not in a pack); false and zeros
// when it cannot be found.
bool GetFileWriteTime(const std::string& fileName, FILETIME* time, uint64_t* size = nullptr);

}  // namespace Lumo
