#pragma once
// The FMOD music back-end: tracker music and decoded samples through "fmod.dll". The
// sound manager started with the FMOD setting initialises the library before this
// player is made.
#include <map>
#include <mutex>

#include "audio/MusicInterface.h"

namespace Lumo {

struct FMOD_INSTANCE;
struct CachedSound;

struct FModSong {
    void* sample = nullptr;
    void* module = nullptr;
    double volume = 0.0;
    double step = 0.0;
    double cap = 1.0;
    bool stopWhenSilent = false;
    bool loop = false;
};

class FModMusicInterface : public MusicInterface {
public:
    FModMusicInterface();
    ~FModMusicInterface() override;

    bool AddSong(int32_t id, const std::string& fileName) override;
    void StartSong(int32_t id, int32_t offset, bool noLoop) override;
    void HaltSong(int32_t id) override;
    void PauseSong(int32_t id) override;
    void ResumeSong(int32_t id) override;
    void HaltAllSongs() override;
    void FadeSongIn(int32_t id, int32_t offset, double step, bool noLoop) override;
    void FadeSongOut(int32_t id, bool stopWhenSilent, double step) override;
    void FadeAllSongsOut(bool stopWhenSilent, double step) override;
    void SetSongGain(int32_t id, double volume) override;
    bool IsSongPlaying(int32_t id) override;
    void SetOverallVolume(double volume) override;
    void StepFades() override;

    virtual bool AddIntroLoopSong(int32_t id, const std::string& intro, const std::string& loopPart, bool loop);
    virtual bool AddSampleSong(int32_t id, const std::string& fileNameWithoutExtension, bool loop);

    // The decoded sample of name + ".ogg", through the sound manager's cache of decoded
    // sounds under the cache folder (relative names only).
    void* LoadSample(const std::string& fileNameWithoutExtension);
    void SetCacheFolder(const std::string& folder) { cacheFolder = folder; }
    bool GetSong(int32_t id, FModSong* song);

private:
    FModSong* Find(int32_t id);
    // Stores a song under an id, stopping and freeing what the id held before.
    void Store(int32_t id, const FModSong& song);
    void* SampleFromCache(const CachedSound& cached);
    void ApplyVolume(int32_t id, const FModSong& song, double volume);
    void Stop(int32_t id, const FModSong& song);

    std::recursive_mutex songLock;
    std::map<int32_t, FModSong> songs;
    double overallVolume = 1.0;
    int32_t trackerScale = 100;
    int32_t sampleScale = 100;
    FMOD_INSTANCE* fmod = nullptr;
    std::string cacheFolder;
};

}  // namespace Lumo
