#pragma once
// The music player. This base is the silent back-end: every operation does nothing,
// AddSong and IsSongPlaying answer false.
#include <cstdint>
#include <string>

namespace Lumo {

class MusicInterface {
public:
    MusicInterface() = default;
    virtual ~MusicInterface() = default;

    virtual bool AddSong(int32_t id, const std::string& fileName) { return false; }
    virtual void StartSong(int32_t id, int32_t offset, bool noLoop) {}
    virtual void HaltSong(int32_t id) {}
    virtual void PauseSong(int32_t id) {}
    virtual void ResumeSong(int32_t id) {}
    virtual void HaltAllSongs() {}
    virtual void RemoveSong(int32_t id) {}
    virtual void RemoveAllSongs() {}
    virtual void PauseAllSongs() {}
    virtual void ResumeAllSongs() {}
    virtual void FadeSongIn(int32_t id, int32_t offset, double step, bool noLoop) {}
    virtual void FadeSongOut(int32_t id, bool stopWhenSilent, double step) {}
    virtual void FadeAllSongsOut(bool stopWhenSilent, double step) {}
    virtual void SetSongGain(int32_t id, double volume) {}
    virtual void SetSongGainCap(int32_t id, double cap) {}
    virtual bool IsSongPlaying(int32_t id) { return false; }
    virtual void SetOverallVolume(double volume) {}
    virtual void SetSongAmplification(int32_t id, double amplification) {}
    virtual void StepFades() {}

protected:
    // One tick of a song's fade: moves the volume by the step and ends the fade at the
    // cap or at silence. True when the song has to stop (silent with stopWhenSilent).
    static bool StepFade(double& volume, double& step, double cap, bool stopWhenSilent)
    {
        volume += step;
        if (volume > cap) {
            volume = cap;
            step = 0.0;
        } else if (volume < 0.0) {
            volume = 0.0;
            step = 0.0;
            return stopWhenSilent;
        }
        return false;
    }
};

}  // namespace Lumo
