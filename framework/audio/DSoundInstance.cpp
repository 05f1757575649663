/*
 * Plays one sound on a duplicate of a loaded buffer, so channels can share samples yet differ in
 * volume, pan and pitch. Volume multiplies the channel's own value, its default and the manager's
 * master volume, while pan adds own and default values; setting a part recomputes the result. The
 * manager polls CheckReleased to learn when a channel may be dropped.
 */
#include "audio/DSoundInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/DSoundManager.h"
#include "platform/dsound.h"
#include "platform/msgbox.h"

namespace Lumo {

namespace {

const char* DuplicationErrorName(HRESULT hr)
{
    switch (hr) {
    case DSERR_ALLOCATED: return "DSERR_ALLOCATED";
    case DSERR_INVALIDCALL: return "DSERR_INVALIDCALL";
    case DSERR_UNINITIALIZED: return "DSERR_UNINITIALIZED";
    case DSERR_OUTOFMEMORY: return "DSERR_OUTOFMEMORY";
    case DSERR_INVALIDPARAM: return "DSERR_INVALIDPARAM";
    default: return nullptr;
    }
}

}  // namespace

DSoundInstance::DSoundInstance(IDirectSoundBuffer* soundBuffer, DSoundManager* manager)
    : manager(manager), soundBuffer(soundBuffer)
{
    if (soundBuffer != nullptr) {
        IDirectSound* device = manager->GetDevice();
        // A missing device is reported as an error code, so it takes the same fatal path as a
        // failed duplication.
        HRESULT hr = device ? device->DuplicateSoundBuffer(soundBuffer, &channelBuffer) : DSERR_UNINITIALIZED;
        if (hr != DS_OK || channelBuffer == nullptr) {
            // A channel that cannot be made is fatal; the exit code says it failed.
            if (const char* name = DuplicationErrorName(hr))
                MessageBoxA(nullptr, name, "Hey", MB_OK);
            std::exit(1);
        }
        DWORD frequency = 0;
        if (channelBuffer->GetFrequency(&frequency) == DS_OK && frequency != 0)
            baseFrequency = frequency;
    }
    ApplyVolume();
}

DSoundInstance::~DSoundInstance()
{
    if (channelBuffer != nullptr)
        channelBuffer->Release();
}

uint32_t DSoundInstance::ShiftedFrequency(uint32_t base, double semitones)
{
    // The factor is the twelfth root of 2: 12 semitones turn 44100 into 88200, while 24 would give
    // 176400 and are held at 100000.
    const double frequency = base * std::pow(1.0594630943592953, semitones);
    return static_cast<uint32_t>(std::clamp(frequency, 100.0, 100000.0));
}

void DSoundInstance::ApplyVolume()
{
    if (channelBuffer != nullptr)
        channelBuffer->SetVolume(
            DSoundManager::VolumeToDirectSound(ownVolume * defaultVolume * manager->GetMasterVolume()));
}

void DSoundInstance::ApplyPan()
{
    // The sum can leave the range even though both parts are clamped: -8000 and -4000 give -10000.
    if (channelBuffer != nullptr)
        channelBuffer->SetPan(std::clamp(ownPan + defaultPan, DSBPAN_LEFT, DSBPAN_RIGHT));
}

void DSoundInstance::MarkReleased()
{
    Halt();
    released = true;
}

void DSoundInstance::SetDefaultVolume(double volume)
{
    defaultVolume = std::clamp(volume, 0.0, 1.0);
    ApplyVolume();
}

void DSoundInstance::SetChannelVolume(double volume)
{
    ownVolume = std::clamp(volume, 0.0, 1.0);
    ApplyVolume();
}

void DSoundInstance::SetDefaultPan(int32_t pan)
{
    defaultPan = std::clamp(pan, DSBPAN_LEFT, DSBPAN_RIGHT);
    ApplyPan();
}

void DSoundInstance::SetChannelPan(int32_t pan)
{
    ownPan = std::clamp(pan, DSBPAN_LEFT, DSBPAN_RIGHT);
    ApplyPan();
}

void DSoundInstance::ShiftPitch(double semitones)
{
    // Computed from the buffer's original frequency, so repeated shifts replace each other and do
    // not add up.
    if (channelBuffer != nullptr)
        channelBuffer->SetFrequency(ShiftedFrequency(baseFrequency, semitones));
}

bool DSoundInstance::StartPlaying(bool looping, bool autoReleaseWanted)
{
    // Must come before the assignment of autoRelease, because Halt clears that flag.
    Halt();
    started = true;
    autoRelease = autoReleaseWanted;
    if (channelBuffer == nullptr)
        return false;
    return channelBuffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0) == DS_OK;
}

void DSoundInstance::Halt()
{
    if (channelBuffer == nullptr)
        return;
    channelBuffer->Stop();
    channelBuffer->SetCurrentPosition(0);
    autoRelease = false;
}

bool DSoundInstance::IsSounding()
{
    if (!started || channelBuffer == nullptr)
        return false;
    DWORD status = 0;
    return channelBuffer->GetStatus(&status) == DS_OK && (status & DSBSTATUS_PLAYING) != 0;
}

bool DSoundInstance::CheckReleased()
{
    // A channel that was never started is kept, and so is one stopped by Halt, which clears
    // autoRelease. A silent channel started with autoRelease never sounds, so it is released at
    // the next check.
    if (!released && autoRelease && started && !IsSounding())
        MarkReleased();
    return released;
}

}  // namespace Lumo
