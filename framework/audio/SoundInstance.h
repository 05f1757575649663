#pragma once
// One playing copy of a loaded sound effect.
#include <cstdint>

namespace Lumo {

class SoundInstance {
public:
    virtual ~SoundInstance() = default;
    virtual void MarkReleased() = 0;
    virtual void SetDefaultVolume(double volume) = 0;
    virtual void SetDefaultPan(int32_t pan) = 0;
    virtual void ShiftPitch(double semitones) = 0;
    virtual void SetChannelVolume(double volume) = 0;
    // Pan in hundredths of a decibel, -10000 (left) to 10000 (right).
    virtual void SetChannelPan(int32_t pan) = 0;
    virtual bool StartPlaying(bool looping, bool autoRelease) = 0;
    virtual void Halt() = 0;
    virtual bool IsSounding() = 0;
    virtual bool CheckReleased() = 0;
    virtual double GetChannelVolume() = 0;
};

}  // namespace Lumo
