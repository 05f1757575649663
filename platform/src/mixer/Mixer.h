#pragma once
// The one mixer of the process: every playing sound buffer and every added source is
// mixed here into 44100 Hz 16-bit stereo, which the host's audio device plays (or a
// test renders while the layer is headless).
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/mixer.h"

namespace LumoPlatform {

constexpr int kMixRate = 44100;

// The sample memory of a buffer, shared between a buffer and its duplicates.
struct SoundData {
    std::vector<uint8_t> bytes;
    uint16_t channels = 1;
    uint16_t bits = 16;
    uint32_t rate = 22050;
};

// The playing state of one buffer, read by the mixer under its lock.
struct Voice {
    std::shared_ptr<SoundData> data;
    int32_t volume = 0;      // hundredths of a decibel
    int32_t pan = 0;         // hundredths of a decibel, left negative
    uint32_t frequency = 0;  // samples per second
    bool playing = false;
    bool looping = false;
    double position = 0.0;  // in frames of the data
};

class Mixer {
public:
    static Mixer& Get();

    std::mutex& Lock() { return mutex; }
    // Caller holds the lock.
    void AddVoice(Voice* voice);
    void RemoveVoice(Voice* voice);

    // Starts the host's audio device (once; not while headless). False when none opens.
    bool EnsureDevice();

    int AddSource(PlatformMixerRenderProc render, void* user);
    void RemoveSource(int id);

    void Render(int16_t* out, int frames);

    uint32_t waveVolume = 0xFFFF;  // under the lock

private:
    struct Source {
        int id;
        PlatformMixerRenderProc render;
        void* user;
    };
    std::mutex mutex;
    std::vector<Voice*> voices;
    std::vector<Source> sources;
    std::vector<float> scratch;
    int nextSourceId = 1;
    uint32_t device = 0;
    bool deviceTried = false;
};

}  // namespace LumoPlatform
