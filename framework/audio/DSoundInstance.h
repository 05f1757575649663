#pragma once
// A channel on a duplicate of a sound id's buffer, sharing its sample memory.
#include "audio/SoundInstance.h"

struct IDirectSoundBuffer;

namespace Lumo {

class DSoundManager;

class DSoundInstance : public SoundInstance {
public:
    // A null buffer makes a silent channel.
    DSoundInstance(IDirectSoundBuffer* soundBuffer, DSoundManager* manager);
    ~DSoundInstance() override;

    void MarkReleased() override;
    void SetDefaultVolume(double volume) override;
    void SetDefaultPan(int32_t pan) override;
    void ShiftPitch(double semitones) override;
    void SetChannelVolume(double volume) override;
    void SetChannelPan(int32_t pan) override;
    bool StartPlaying(bool looping, bool autoRelease) override;
    void Halt() override;
    bool IsSounding() override;
    bool CheckReleased() override;
    double GetChannelVolume() override { return ownVolume; }

    IDirectSoundBuffer* GetChannelBuffer() const { return channelBuffer; }
    bool GetAutoRelease() const { return autoRelease; }
    void SetAutoRelease(bool value) { autoRelease = value; }

    // Frequency of a pitch shift, clamped to what a buffer plays.
    static uint32_t ShiftedFrequency(uint32_t baseFrequency, double semitones);

private:
    void ApplyVolume();
    void ApplyPan();

    DSoundManager* manager;
    IDirectSoundBuffer* soundBuffer;
    IDirectSoundBuffer* channelBuffer = nullptr;
    bool autoRelease = false;
    bool started = false;
    bool released = false;
    int32_t defaultPan = 0;
    double defaultVolume = 1.0;
    int32_t ownPan = 0;
    double ownVolume = 1.0;
    uint32_t baseFrequency = 44100;
};

}  // namespace Lumo
