#pragma once
// The sound-effect manager: numbered sounds (ids 0 to 255) played through channels.
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace Lumo {

class SoundInstance;

class SoundManager {
public:
    virtual ~SoundManager() = default;
    virtual bool HasDevice() = 0;
    virtual int32_t FindOrLoadSound(const std::string& fileName) = 0;
    virtual bool LoadSoundSlot(int32_t id, const std::string& fileNameWithoutExtension) = 0;
    // The file LoadSoundSlot reads the name from, when one is there (whatever it
    // holds); empty when none is, or when the manager does not tell.
    virtual std::string FindSoundFile(const std::string&) { return std::string(); }
    virtual void UnloadSound(int32_t id) = 0;
    virtual void SetGlobalVolume(double volume) = 0;
    virtual bool SetSlotVolume(int32_t id, double volume) = 0;
    virtual bool SetSlotPan(int32_t id, int32_t pan) = 0;
    // A new channel for the sound of the id; null when the id has no sound or no
    // channel is free.
    virtual SoundInstance* CreateChannel(int32_t id) = 0;
    virtual void UnloadAllSounds() = 0;
    virtual void DeleteAllChannels() = 0;
    virtual double ReadMixerWaveVolume() = 0;
    virtual void WriteMixerWaveVolume(double volume) = 0;
    virtual void NoOperation() {}
    virtual void AttachWindow(HWND window, bool windowed) = 0;
    virtual void StopAllChannels() = 0;
    virtual int32_t FirstFreeSlot() = 0;
    virtual int32_t CountLoadedSounds() = 0;
};

}  // namespace Lumo
