// The FMOD library of the FSOUND/FMUSIC generation: whole decoded samples played on
// numbered channels and tracker music, mixed into the layer's mixer at 44100 Hz.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ModuleFiles.h"
#include "StreamDecoder.h"
#include "TrackerMusic.h"
#include "platform/mixer.h"
#include "platform/types.h"

#define FMOD_EXPORT extern "C" __attribute__((visibility("default")))

using namespace LumoModules;

namespace {

constexpr unsigned kLoopOff = 1, kLoopNormal = 2, kMode8Bits = 0x8, kMode16Bits = 0x10, kModeMono = 0x20,
                   kModeStereo = 0x40, kModeSigned = 0x100;
constexpr int kChannels = 256;
// Channel and music volumes run from 0 to 100, as the music back-end sends them: 100 is
// unity, as on the other music module, so both back-ends play a song equally loud.
constexpr int kFullVolume = 100;

// One decoded sound. Once AddSample has stored it, `data` keeps its size, which lets
// FSOUND_Sample_Lock hand out pointers into it.
struct Sample {
    std::vector<uint8_t> data;  // 16-bit signed or 8-bit signed PCM, interleaved
    unsigned mode = kMode16Bits | kModeMono;
    int rate = 44100;
    unsigned loopStart = 0, loopEnd = 0;  // frames, inclusive end
    // Only the mono and 8-bit flags are tested: a mode with neither counts as 16-bit stereo.
    unsigned Channels() const { return (mode & kModeMono) ? 1 : 2; }
    unsigned Bytes() const { return (mode & kMode8Bits) ? 1 : 2; }
    unsigned Frames() const { return unsigned(data.size() / (Channels() * Bytes())); }
    // Frame 10, right channel, in 16-bit stereo starts at byte (10 * 2 + 1) * 2 = 42. A channel
    // the sample lacks falls back to the first, which puts mono on both sides. The caller keeps
    // `frame` below Frames().
    float At(unsigned frame, unsigned channel) const
    {
        const size_t index = (size_t(frame) * Channels() + (channel < Channels() ? channel : 0)) * Bytes();
        if (Bytes() == 1)
            return int8_t(data[index]) / 128.0f;
        // The two bytes join as an int from 0 to 65535; the cast brings back the sign, so FF FF is
        // -1.
        return int16_t(data[index] | (data[index + 1] << 8)) / 32768.0f;
    }
};

// State of one channel. `sample` is borrowed from Library::samples, so whatever erases a sample
// must also reset the voices that point to it. `position` counts source frames and keeps its
// fraction.
struct Voice {
    Sample* sample = nullptr;
    double position = 0;
    bool playing = false, paused = false;
    unsigned loopMode = kLoopOff;
    float volume = 1.0f;
};

struct Song {
    std::unique_ptr<TrackerModule> module;
    bool playing = false, paused = false, looping = true;
    float volume = 1.0f;
};

// Everything the callers share with the mixer, guarded by `mutex`. Handles are numbers from
// `next`, which samples and songs share and which only goes up, even over FSOUND_Close: an old
// handle is simply not found, and 0 stays free to mean failure. `source` is 0 while no mixer
// source is registered.
struct Library {
    std::mutex mutex;
    std::map<uintptr_t, std::unique_ptr<Sample>> samples;
    std::map<uintptr_t, std::unique_ptr<Song>> songs;
    uintptr_t next = 1;
    Voice voices[kChannels];
    int source = 0;
    std::vector<float> scratch;
};

Library& Lib()
{
    static Library* library = new Library();  // the mixer thread may outlive static destruction
    return *library;
}

// Call with the mutex held; once it is released, another thread may erase the sample.
Sample* FindSample(uintptr_t handle)
{
    auto it = Lib().samples.find(handle);
    return it == Lib().samples.end() ? nullptr : it->second.get();
}

Song* FindSong(uintptr_t handle)
{
    auto it = Lib().songs.find(handle);
    return it == Lib().songs.end() ? nullptr : it->second.get();
}

// Adds the next `frames` stereo frames to what `mix` already holds. The mutex is held for the
// whole pass, so no sample or song is freed halfway; in turn, long work under the mutex elsewhere
// would hold up the audio.
void Render(void*, float* mix, int frames)
{
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.mutex);
    for (Voice& v : lib.voices) {
        if (!v.playing || v.paused || !v.sample)
            continue;
        const Sample& s = *v.sample;
        const unsigned total = s.Frames();
        // Source frames per output frame: 22050 Hz gives 0.5, so each frame is used twice, and
        // 88200 Hz gives 2, so every other one is skipped. There is no interpolation.
        const double step = double(s.rate) / kMixRate;
        for (int i = 0; i < frames; ++i) {
            unsigned frame = unsigned(v.position);
            // The end frame is itself played, and the wrap keeps the overshoot: with a loop of 100
            // to 199, position 200.5 becomes 100 + (200.5 - 199 - 1) = 100.5. Dropping the
            // fraction would stretch each round a little.
            if (v.loopMode == kLoopNormal && s.loopEnd > s.loopStart && frame > s.loopEnd) {
                v.position = s.loopStart + (v.position - s.loopEnd - 1);
                frame = unsigned(v.position);
            }
            if (frame >= total) {
                // Looping voices get here when the loop points don't apply, as in a one-frame
                // sample whose start and end are both 0; the whole sample then restarts.
                if (v.loopMode == kLoopNormal && total > 0) {
                    v.position = 0;
                    frame = 0;
                } else {
                    v.playing = false;
                    break;
                }
            }
            mix[i * 2] += s.At(frame, 0) * v.volume;
            mix[i * 2 + 1] += s.At(frame, 1) * v.volume;
            v.position += step;
        }
    }
    for (auto& [handle, song] : lib.songs) {
        if (!song->playing || song->paused)
            continue;
        if (!song->module->MixInto(mix, frames, song->volume, lib.scratch))
            song->playing = false;
    }
}

// Takes the mutex itself, so call it without: one thread can't lock a std::mutex twice.
uintptr_t AddSample(std::unique_ptr<Sample> sample)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    const uintptr_t handle = Lib().next++;
    Lib().samples[handle] = std::move(sample);
    return handle;
}

// A negative channel is refused, not taken as a request for a free one.
bool ValidChannel(int channel) { return channel >= 0 && channel < kChannels; }

}  // namespace

FMOD_EXPORT int FSOUND_SetBufferSize(int) { return 1; }
FMOD_EXPORT int FSOUND_SetHWND(void*) { return 1; }

FMOD_EXPORT int FSOUND_Init(int, int, unsigned)
{
    {
        // A second Init keeps the source already registered; another would run Render twice per
        // block and advance the voices at double speed.
        std::lock_guard<std::mutex> guard(Lib().mutex);
        if (Lib().source)
            return 1;
    }
    // Called with the mutex released, because Render takes it too: if the mixer waited here for a
    // running Render, holding it would block both.
    const int source = PlatformMixerAddSource(&Render, nullptr);
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Lib().source = source;
    return source != 0;
}

FMOD_EXPORT void FSOUND_Close()
{
    // The number is taken and zeroed under the mutex, so a second Close finds nothing to remove,
    // but the removal itself runs outside it for the same reason as in FSOUND_Init.
    int source;
    {
        std::lock_guard<std::mutex> guard(Lib().mutex);
        source = Lib().source;
        Lib().source = 0;
    }
    if (source)
        PlatformMixerRemoveSource(source);
    std::lock_guard<std::mutex> guard(Lib().mutex);
    // Voices point into the samples, so both are cleared under one lock and Render can't meet a
    // voice whose sample is gone.
    for (Voice& v : Lib().voices)
        v = Voice{};
    Lib().samples.clear();
    Lib().songs.clear();
}

// Decodes the whole file into a 16-bit sample.
FMOD_EXPORT void* FSOUND_Sample_Load(int, const char* name, unsigned, int, int)
{
    if (!name)
        return nullptr;
    // Decoding runs before the mutex is taken, so a long file does not hold up Render. The unnamed
    // arguments have no effect.
    std::unique_ptr<StreamDecoder> decoder = OpenStreamDecoder(name);
    if (!decoder)
        return nullptr;
    auto sample = std::make_unique<Sample>();
    sample->rate = int(decoder->Rate());
    const bool mono = decoder->Channels() == 1;
    sample->mode = kMode16Bits | kModeSigned | (mono ? kModeMono : kModeStereo) | kLoopOff;
    std::vector<float> block(4096 * 2);
    long got;
    while ((got = decoder->Read(block.data(), 4096)) > 0) {
        for (long i = 0; i < got; ++i) {
            // Read's output is stereo even for mono sources, so a mono sample keeps the left of
            // two equal values.
            for (unsigned c = 0; c < (mono ? 1u : 2u); ++c) {
                // Clamped first, since a decoder may exceed 1.0 and the value would wrap when cut
                // to 16 bits. 1.0 gives 32767, stored as FF 7F, the byte order At reads.
                const int v = int(std::clamp(block[size_t(i) * 2 + c], -1.0f, 1.0f) * 32767.0f);
                sample->data.push_back(uint8_t(v));
                sample->data.push_back(uint8_t(v >> 8));
            }
        }
        if (sample->data.size() > 0x10000000u)
            return nullptr;
    }
    // Without this, Frames() - 1 below would wrap to the largest unsigned value.
    if (sample->data.empty())
        return nullptr;
    sample->loopEnd = sample->Frames() - 1;
    return reinterpret_cast<void*>(AddSample(std::move(sample)));
}

FMOD_EXPORT void* FSOUND_Sample_Alloc(int, int length, unsigned mode, int frequency, int, int, int)
{
    // The length is in frames. At 4 bytes each, 0x4000000 frames come to 0x10000000 bytes, the
    // limit FSOUND_Sample_Load uses.
    if (length <= 0 || length > 0x4000000 || frequency <= 0)
        return nullptr;
    auto sample = std::make_unique<Sample>();
    sample->mode = mode;
    sample->rate = frequency;
    // Zeros, so the sample is silent until filled through FSOUND_Sample_Lock; 1000 frames of
    // 16-bit stereo take 4000 bytes.
    sample->data.assign(size_t(length) * sample->Channels() * sample->Bytes(), 0);
    sample->loopEnd = unsigned(length) - 1;
    return reinterpret_cast<void*>(AddSample(std::move(sample)));
}

FMOD_EXPORT void FSOUND_Sample_Free(void* handle)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Sample* s = FindSample(uintptr_t(handle));
    if (!s)
        return;
    // Voices using the sample are reset whole, volume and loop mode included; otherwise Render
    // would read freed memory.
    for (Voice& v : Lib().voices)
        if (v.sample == s)
            v = Voice{};
    Lib().samples.erase(uintptr_t(handle));
}

FMOD_EXPORT int FSOUND_Sample_Lock(void* handle, int offset, int length, void** ptr1, void** ptr2, unsigned* len1,
                                   unsigned* len2)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Sample* s = FindSample(uintptr_t(handle));
    // Offset and length are in bytes, not frames, and are added as size_t so that two large ints
    // can't overflow past the test.
    if (!s || offset < 0 || length < 0 || size_t(offset) + size_t(length) > s->data.size() || !ptr1 || !len1)
        return 0;
    *ptr1 = s->data.data() + offset;
    *len1 = unsigned(length);
    // The range is handed out in one piece, so the second part is empty.
    if (ptr2)
        *ptr2 = nullptr;
    if (len2)
        *len2 = 0;
    return 1;
}

FMOD_EXPORT int FSOUND_Sample_Unlock(void* handle, void*, void*, unsigned, unsigned)
{
    // There is nothing to copy back, as the lock gave out the sample's own memory.
    std::lock_guard<std::mutex> guard(Lib().mutex);
    return FindSample(uintptr_t(handle)) != nullptr;
}

FMOD_EXPORT int FSOUND_Sample_SetLoopPoints(void* handle, int start, int end)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Sample* s = FindSample(uintptr_t(handle));
    // The end is inclusive, so for 1000 frames the highest is 999. Voices already looping follow
    // new points from the next Render.
    if (!s || start < 0 || end < start || unsigned(end) >= s->Frames())
        return 0;
    s->loopStart = unsigned(start);
    s->loopEnd = unsigned(end);
    return 1;
}

FMOD_EXPORT unsigned FSOUND_Sample_GetLength(void* handle)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Sample* s = FindSample(uintptr_t(handle));
    return s ? s->Frames() : 0;
}

FMOD_EXPORT int FSOUND_Sample_GetDefaults(void* handle, int* frequency, int* volume, int* pan, int* priority)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Sample* s = FindSample(uintptr_t(handle));
    if (!s)
        return 0;
    if (frequency)
        *frequency = s->rate;
    if (volume)
        *volume = kFullVolume;
    if (pan)
        *pan = 128;
    if (priority)
        *priority = 0;
    return 1;
}

FMOD_EXPORT unsigned FSOUND_Sample_GetMode(void* handle)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Sample* s = FindSample(uintptr_t(handle));
    return s ? s->mode : 0;
}

FMOD_EXPORT int FSOUND_PlaySound(int channel, void* handle)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Sample* s = FindSample(uintptr_t(handle));
    if (!s || !ValidChannel(channel))
        return -1;
    // Takes over whatever the channel was playing. Its volume is left alone and may be set
    // beforehand, but the loop mode is replaced, so FSOUND_SetLoopMode has to come after this call
    // to count.
    Voice& v = Lib().voices[channel];
    v.sample = s;
    v.position = 0;
    v.playing = true;
    v.paused = false;
    v.loopMode = (s->mode & kLoopNormal) ? kLoopNormal : kLoopOff;
    return channel;
}

FMOD_EXPORT int FSOUND_StopSound(int channel)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    if (!ValidChannel(channel))
        return 0;
    Lib().voices[channel].playing = false;
    return 1;
}

FMOD_EXPORT int FSOUND_SetVolume(int channel, int volume)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    if (!ValidChannel(channel))
        return 0;
    // Out-of-range volumes are pulled in: 50 gives 0.5 and 150 gives 1.0.
    Lib().voices[channel].volume = std::clamp(volume, 0, kFullVolume) / float(kFullVolume);
    return 1;
}

FMOD_EXPORT int FSOUND_SetPaused(int channel, int paused)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    if (!ValidChannel(channel))
        return 0;
    // Only the flag changes, so the voice resumes at the frame where it stopped.
    Lib().voices[channel].paused = paused != 0;
    return 1;
}

FMOD_EXPORT int FSOUND_SetLoopMode(int channel, unsigned mode)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    if (!ValidChannel(channel))
        return 0;
    Lib().voices[channel].loopMode = (mode & kLoopNormal) ? kLoopNormal : kLoopOff;
    return 1;
}

FMOD_EXPORT int FSOUND_IsPlaying(int channel)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    return ValidChannel(channel) && Lib().voices[channel].playing && !Lib().voices[channel].paused;
}

// Streams are not provided: each of these calls logs and returns its failure value, null, 0 or -1.
FMOD_EXPORT void* FSOUND_Stream_OpenFile(const char*, unsigned, int)
{
    std::fprintf(stderr, "fmod: FSOUND_Stream_OpenFile is not supported\n");
    return nullptr;
}
FMOD_EXPORT int FSOUND_Stream_Close(void*)
{
    std::fprintf(stderr, "fmod: FSOUND_Stream_Close is not supported\n");
    return 0;
}
FMOD_EXPORT int FSOUND_Stream_Play(int, void*)
{
    std::fprintf(stderr, "fmod: FSOUND_Stream_Play is not supported\n");
    return -1;
}

FMOD_EXPORT void* FMUSIC_LoadSong(const char* name)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(name, bytes))
        return nullptr;
    std::unique_ptr<TrackerModule> module = TrackerModule::Load(bytes.data(), bytes.size());
    if (!module)
        return nullptr;
    // Matches the default of Song::looping; libopenmpt itself would play the song once.
    module->SetLooping(true);
    auto song = std::make_unique<Song>();
    song->module = std::move(module);
    std::lock_guard<std::mutex> guard(Lib().mutex);
    const uintptr_t handle = Lib().next++;
    Lib().songs[handle] = std::move(song);
    return reinterpret_cast<void*>(handle);
}

FMOD_EXPORT int FMUSIC_PlaySong(void* handle)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Song* s = FindSong(uintptr_t(handle));
    if (!s)
        return 0;
    // Rewinds even a song that is playing or paused, so an FMUSIC_SetOrder made before this call
    // is lost.
    s->module->SetOrderRow(0, 0);
    s->playing = true;
    s->paused = false;
    return 1;
}

FMOD_EXPORT int FMUSIC_StopSong(void* handle)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Song* s = FindSong(uintptr_t(handle));
    if (!s)
        return 0;
    s->playing = false;
    return 1;
}

FMOD_EXPORT int FMUSIC_SetLooping(void* handle, int looping)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Song* s = FindSong(uintptr_t(handle));
    if (!s)
        return 0;
    s->looping = looping != 0;
    s->module->SetLooping(s->looping);
    return 1;
}

FMOD_EXPORT int FMUSIC_SetOrder(void* handle, int order)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Song* s = FindSong(uintptr_t(handle));
    if (!s || order < 0)
        return 0;
    s->module->SetOrderRow(order, 0);
    return 1;
}

FMOD_EXPORT int FMUSIC_SetPaused(void* handle, int paused)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Song* s = FindSong(uintptr_t(handle));
    if (!s)
        return 0;
    s->paused = paused != 0;
    return 1;
}

FMOD_EXPORT int FMUSIC_SetMasterVolume(void* handle, int volume)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Song* s = FindSong(uintptr_t(handle));
    if (!s)
        return 0;
    // Applies to this song alone; channels and other songs keep their own volumes.
    s->volume = std::clamp(volume, 0, kFullVolume) / float(kFullVolume);
    return 1;
}

FMOD_EXPORT int FMUSIC_IsPlaying(void* handle)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Song* s = FindSong(uintptr_t(handle));
    // Turns false by itself once a song that doesn't loop has ended, as Render clears `playing`.
    return s && s->playing && !s->paused;
}
