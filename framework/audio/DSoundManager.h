#pragma once
// The sound-effect manager over the sound device. In this form it holds no sounds and
// plays nothing: every load fails and no channel is handed out, so callers take their
// "no sound" paths. The master and mixer volumes are kept.
#include "audio/SoundManager.h"

namespace Lumo {

class DSoundManager : public SoundManager {
public:
    DSoundManager(HWND window, bool useFmod);
    ~DSoundManager() override = default;

    bool HasDevice() override { return false; }
    int32_t FindOrLoadSound(const std::string& fileName) override;
    bool LoadSoundSlot(int32_t id, const std::string& fileNameWithoutExtension) override;
    void UnloadSound(int32_t id) override {}
    void SetGlobalVolume(double volume) override { masterVolume = volume; }
    bool SetSlotVolume(int32_t id, double volume) override { return false; }
    bool SetSlotPan(int32_t id, int32_t pan) override { return false; }
    SoundInstance* CreateChannel(int32_t id) override { return nullptr; }
    void UnloadAllSounds() override {}
    void DeleteAllChannels() override {}
    double ReadMixerWaveVolume() override { return mixerVolume; }
    void WriteMixerWaveVolume(double volume) override { mixerVolume = volume; }
    void AttachWindow(HWND newWindow, bool windowed) override { window = newWindow; }
    void StopAllChannels() override {}
    int32_t FirstFreeSlot() override { return 0; }
    int32_t CountLoadedSounds() override { return 0; }

    double GetMasterVolume() const { return masterVolume; }

private:
    HWND window = nullptr;
    bool useFmod = false;
    double masterVolume = 1.0;
    double mixerVolume = 1.0;
};

}  // namespace Lumo
