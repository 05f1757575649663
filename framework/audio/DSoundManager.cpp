/*
 * Keeps sound effects in numbered slots and plays them through a fixed set of channels that
 * duplicate the slots' buffers. Loading tries the cached wave, then a .wav file, then the
 * decoders, whose result is written back to the cache. CreateChannel takes a free channel slot,
 * reclaiming released ones, and returns a pointer the manager still owns. Without a device, valid
 * ids still load and yield silent channels, so callers need no special case.
 */
#include "audio/DSoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Paths.h"
#include "core/Debug.h"
#include "audio/CacheFolder.h"
#include "audio/WaveOutVolume.h"
#include "audio/DSoundInstance.h"
#include "audio/FmodInstance.h"
#include "audio/SoundCache.h"
#include "resources/PakFile.h"
#include "platform/dsound.h"
#include "platform/modules.h"
#include "platform/time.h"

namespace Lumo {

namespace {

// The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295.
bool ValidId(int32_t id) { return static_cast<uint32_t>(id) < static_cast<uint32_t>(DSoundManager::kSoundCount); }

}  // namespace

DSoundManager::DSoundManager(HWND window, bool useFmod) : useFmod(useFmod), cacheFolder(DefaultSoundCacheFolder())
{
    if (window == nullptr)
        return;
    HMODULE module = LoadLibraryA("dsound.dll");
    auto create =
        module ? reinterpret_cast<DirectSoundCreateProc>(GetProcAddress(module, "DirectSoundCreate")) : nullptr;
    // On failure the device stays null and the manager runs silently, as it does without a window.
    if (create == nullptr || create(nullptr, &device, nullptr) != DS_OK) {
        device = nullptr;
        if (module)
            FreeLibrary(module);
        return;
    }
    if (module)
        FreeLibrary(module);  // the layer's built-in module stays
    if (useFmod) {
        FMOD_INSTANCE* fmod = AcquireFmod();
        fmodAcquired = true;
        fmod->FSOUND_SetHWND(window);
        fmod->FSOUND_SetBufferSize(200);
        fmod->FSOUND_Init(44100, 64, 2);
    }
    // Setting the primary buffer's format needs the priority level, so with only the normal level
    // the constructor ends here and primaryBuffer stays null.
    if (device->SetCooperativeLevel(window, DSSCL_PRIORITY) != DS_OK) {
        device->SetCooperativeLevel(window, DSSCL_NORMAL);
        return;
    }
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (device->CreateSoundBuffer(&desc, &primaryBuffer, nullptr) == DS_OK) {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = 44100;
        format.wBitsPerSample = 16;
        // Two channels of 16 bits make 4 bytes a frame, and 44100 frames make 176400 bytes a
        // second.
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = 176400;
        primaryBuffer->SetFormat(&format);
    } else {
        primaryBuffer = nullptr;
    }
}

DSoundManager::~DSoundManager()
{
    // Channels hold duplicates of the sound buffers, so they go first, and the device goes after
    // the buffers made from it.
    DeleteAllChannels();
    UnloadAllSounds();
    if (primaryBuffer)
        primaryBuffer->Release();
    if (device) {
        // fmodAcquired is only set once a device exists, so testing it inside this block misses
        // nothing.
        if (fmodAcquired) {
            GetFmodInstance()->FSOUND_Close();
            ReleaseFmod();
        }
        device->Release();
    }
}

int32_t DSoundManager::VolumeToDirectSound(double volume)
{
    volume = std::clamp(volume, 0.0, 1.0);
    // Volume 1 gives 0 and 0.5 gives (log10(5.5) - 1) * 2333, cut to -605. Volume 0 gives -2333,
    // which is below -2000 and so becomes full silence at -10000.
    const int32_t value = static_cast<int32_t>((std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0);
    return value < -2000 ? -10000 : value;
}

IDirectSoundBuffer* DSoundManager::GetSoundBuffer(int32_t id) const
{
    return ValidId(id) ? sounds[id].buffer : nullptr;
}

uint32_t DSoundManager::GetSoundDataSize(int32_t id) const { return ValidId(id) ? sounds[id].dataSize : 0; }

bool DSoundManager::CreateSoundBuffer(int32_t id, uint16_t channelCount, uint32_t rate, uint16_t bits,
                                      uint32_t dataSize)
{
    if (!ValidId(id) || device == nullptr)
        return false;
    // A buffer still in the slot is released first, or its reference would be lost.
    if (sounds[id].buffer) {
        sounds[id].buffer->Release();
        sounds[id].buffer = nullptr;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channelCount;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<WORD>(channelCount * bits / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * rate;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                   DSBCAPS_GLOBALFOCUS;
    desc.dwBufferBytes = dataSize;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    // On failure the slot keeps a null buffer, which is what marks it as free.
    if (device->CreateSoundBuffer(&desc, &buffer, nullptr) != DS_OK || buffer == nullptr)
        return false;
    sounds[id].buffer = buffer;
    sounds[id].dataSize = dataSize;
    return true;
}

// The decoded formats after ".wav", in the order they are tried.
const DSoundManager::Decoder DSoundManager::decoders[3] = {
    {&DSoundManager::LoadWithFmod, ".mp3", [](const DSoundManager& m) { return m.useFmod; }},
    {&DSoundManager::LoadOgg, ".ogg", [](const DSoundManager&) { return true; }},
    {&DSoundManager::LoadAu, ".au", [](const DSoundManager&) { return true; }},
};

std::string DSoundManager::CachePathFor(const std::string& name) const { return SoundCachePath(cacheFolder, name); }

bool DSoundManager::LoadSoundSlot(int32_t id, const std::string& name)
{
    if (!ValidId(id))
        return false;
    UnloadSound(id);
    if (device == nullptr)
        return true;
    // Set before loading and left in place if loading fails; FindOrLoadSound also checks the
    // buffer, so such a name is not matched.
    sounds[id].name = name;
    const std::string cache = CachePathFor(name);
    if (!cache.empty()) {
        if (ReadWaveFile(id, cache, true))
            return true;
        // After a cache miss the folder is made now, so that a decoded sound can be written there
        // below.
        MakeDirectoryPath(DirectoryOfPath(cache));
    }
    if (ReadWaveFile(id, name + ".wav"))
        return true;
    for (const auto& decoder : decoders) {
        if (!decoder.wanted(*this))
            continue;
        const std::string source = name + decoder.extension;
        if ((this->*decoder.load)(id, source)) {
            WriteCachedWave(cache, id, source);
            return true;
        }
    }
    return false;
}

// Follows the order of LoadSoundSlot without the cache, and only tests whether each file opens.
std::string DSoundManager::FindSoundFile(const std::string& name)
{
    if (PakFileOpens((name + ".wav").c_str()))
        return name + ".wav";
    for (const auto& decoder : decoders)
        if (decoder.wanted(*this) && PakFileOpens((name + decoder.extension).c_str()))
            return name + decoder.extension;
    return std::string();
}

int32_t DSoundManager::FindOrLoadSound(const std::string& name)
{
    for (int32_t id = 0; id < kSoundCount; ++id)
        if (sounds[id].buffer && sounds[id].name == name)
            return id;
    // Searches from 255 down, away from the low ids FirstFreeSlot hands out. Only one slot is
    // tried, so a failed load returns -1. Without a device no slot ever fills, and each call
    // returns 255.
    for (int32_t id = kSoundCount - 1; id >= 0; --id) {
        if (sounds[id].buffer == nullptr)
            return LoadSoundSlot(id, name) ? id : -1;
    }
    return -1;
}

// The slot's volume and pan survive and apply to the next sound loaded there.
void DSoundManager::UnloadSound(int32_t id)
{
    if (!ValidId(id) || sounds[id].buffer == nullptr)
        return;
    sounds[id].buffer->Release();
    sounds[id].buffer = nullptr;
    sounds[id].name.clear();
    sounds[id].dataSize = 0;
}

void DSoundManager::UnloadAllSounds()
{
    for (int32_t id = 0; id < kSoundCount; ++id)
        UnloadSound(id);
}

void DSoundManager::SetGlobalVolume(double volume)
{
    masterVolume = std::clamp(volume, 0.0, 1.0);
    for (auto& channel : channels)
        if (channel)
            channel->SetChannelVolume(channel->GetChannelVolume());
}

bool DSoundManager::SetSlotVolume(int32_t id, double volume)
{
    if (!ValidId(id))
        return false;
    // Channels copy this when CreateChannel makes them, so those already playing keep their old
    // default. The same holds for the pan.
    sounds[id].volume = std::clamp(volume, 0.0, 1.0);
    return true;
}

bool DSoundManager::SetSlotPan(int32_t id, int32_t pan)
{
    if (!ValidId(id))
        return false;
    sounds[id].pan = std::clamp(pan, -10000, 10000);
    return true;
}

int32_t DSoundManager::FindChannelSlot()
{
    const uint32_t now = GetTickCount();
    // The unsigned difference survives the tick counter's wrap: from 0xFFFFFF00 to 0x400 is 1280
    // ms. This sweep, run at most about once a second, also frees channels beyond the first free
    // slot, where the loop below stops.
    if (now - lastReap > 1000) {
        for (auto& channel : channels)
            if (channel && channel->CheckReleased())
                channel.reset();
        lastReap = now;
    }
    for (int32_t slot = 0; slot < kChannelCount; ++slot) {
        if (!channels[slot])
            return slot;
        if (channels[slot]->CheckReleased()) {
            channels[slot].reset();
            return slot;
        }
    }
    // With all 32 channels in use the request fails; no playing channel is cut off.
    return -1;
}

SoundInstance* DSoundManager::CreateChannel(int32_t id)
{
    if (!ValidId(id))
        return nullptr;
    const int32_t slot = FindChannelSlot();
    if (slot < 0)
        return nullptr;
    if (device && sounds[id].buffer == nullptr)
        return nullptr;
    // The array owns the channel, so the returned pointer is good only until the channel is
    // released and its slot reclaimed, or DeleteAllChannels runs.
    channels[slot] = std::make_unique<DSoundInstance>(device ? sounds[id].buffer : nullptr, this);
    DSoundInstance* channel = channels[slot].get();
    channel->SetDefaultPan(sounds[id].pan);
    channel->SetDefaultVolume(sounds[id].volume);
    return channel;
}

void DSoundManager::DeleteAllChannels()
{
    for (auto& channel : channels)
        channel.reset();
}

void DSoundManager::StopAllChannels()
{
    for (auto& channel : channels) {
        if (!channel)
            continue;
        // Halt clears the flag. Restoring it lets CheckReleased reclaim the stopped channels,
        // which would otherwise hold their slots.
        const bool autoRelease = channel->GetAutoRelease();
        channel->Halt();
        channel->SetAutoRelease(autoRelease);
    }
}

void DSoundManager::AttachWindow(HWND window, bool)
{
    if (device)
        device->SetCooperativeLevel(window, DSSCL_NORMAL);
}

double DSoundManager::ReadMixerWaveVolume()
{
    DWORD value = 0;
    WaveOutVolume(false, &value);
    // Scales 0..65535 to 0..1; WriteMixerWaveVolume goes the other way and cuts the fraction, so
    // 0.5 is written as 32767.
    return value / 65535.0;
}

void DSoundManager::WriteMixerWaveVolume(double volume)
{
    DWORD value = static_cast<DWORD>(std::clamp(volume, 0.0, 1.0) * 65535.0);
    WaveOutVolume(true, &value);
}

// A slot is free when its buffer is null, so without a device this returns 0 and CountLoadedSounds
// finds none.
int32_t DSoundManager::FirstFreeSlot()
{
    for (int32_t id = 0; id < kSoundCount; ++id)
        if (sounds[id].buffer == nullptr)
            return id;
    return -1;
}

int32_t DSoundManager::CountLoadedSounds()
{
    int32_t count = 0;
    for (const Sound& sound : sounds)
        count += sound.buffer != nullptr;
    return count;
}

}  // namespace Lumo
