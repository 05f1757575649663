#pragma once
// The default music back-end: streams and tracker music through the run-time music
// library ".\bass.dll".
#include <map>
#include <mutex>

#include "audio/MusicInterface.h"
#include "platform/types.h"

namespace Lumo {

struct BASS_INSTANCE;

struct BassSong {
    DWORD music = 0;
    DWORD stream = 0;
    double volume = 0.0;
    double step = 0.0;
    double cap = 1.0;
    bool stopWhenSilent = false;

    DWORD Channel() const { return music != 0 ? music : stream; }
};

class BassMusicInterface : public MusicInterface {
public:
    explicit BassMusicInterface(HWND window);
    ~BassMusicInterface() override;

    bool AddSong(int32_t id, const std::string& fileName) override;
    void StartSong(int32_t id, int32_t offset, bool noLoop) override;
    void HaltSong(int32_t id) override;
    void PauseSong(int32_t id) override;
    void ResumeSong(int32_t id) override;
    void HaltAllSongs() override;
    void RemoveSong(int32_t id) override;
    void RemoveAllSongs() override;
    void PauseAllSongs() override;
    void ResumeAllSongs() override;
    void FadeSongIn(int32_t id, int32_t offset, double step, bool noLoop) override;
    void FadeSongOut(int32_t id, bool stopWhenSilent, double step) override;
    void FadeAllSongsOut(bool stopWhenSilent, double step) override;
    void SetSongGain(int32_t id, double volume) override;
    void SetSongGainCap(int32_t id, double cap) override;
    bool IsSongPlaying(int32_t id) override;
    void SetOverallVolume(double volume) override;
    void SetSongAmplification(int32_t id, double amplification) override;
    void StepFades() override;

    // The song's fade state (a copy), for inspection; false for an unknown id.
    bool GetSong(int32_t id, BassSong* song);

private:
    BassSong* Find(int32_t id);
    void ApplyVolume(const BassSong& song);
    void Halt(BassSong& song);
    void PlayMusicFrom(BassSong& song, int32_t offset, bool noLoop, DWORD version2Flags);
    void PlayStreamFrom(BassSong& song, int32_t offset, bool noLoop);
    void FreeSong(BassSong& song);

    // Songs are added by the loading thread while the main thread steps the fades.
    std::recursive_mutex songLock;
    std::map<int32_t, BassSong> songs;
    int32_t fullVolume1 = 40;
    BASS_INSTANCE* bass = nullptr;
};

}  // namespace Lumo
