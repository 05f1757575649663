/*
 * Mixes the registered voices and the added render sources into 16-bit stereo, in float first and
 * clamped at the end. SDL's audio thread pulls the sound through AudioCallback into Render; in
 * headless mode a test calls Render directly. One mutex guards the voices, sources, volume and
 * scratch buffer, and Render holds it for the whole mix. Adding a source opens the device on first
 * need, while voices are added and removed by callers that already hold the mutex.
 */
#include "mixer/Mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/testing.h"

namespace LumoPlatform {

namespace {

// Turns hundredths of a decibel into an amplitude factor: 0 gives 1.0, -600 about 0.5 and -2000
// gives 0.1. From -10000 down the result is exact silence.
float DecibelsToGain(int32_t hundredths)
{
    if (hundredths <= -10000)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

// Returns a sample in the range -1 to just under 1. A channel the data lacks falls back to channel
// 0, so mono sounds on both sides. The caller must keep frame below the frame count, as nothing is
// checked here.
float SampleAt(const SoundData& data, size_t frame, int channel)
{
    const int ch = channel < data.channels ? channel : 0;
    if (data.bits == 8) {
        const size_t index = frame * data.channels + ch;
        // 8-bit samples are unsigned around 128, so 0 becomes -1.0 and 128 becomes 0.
        return (static_cast<int>(data.bytes[index]) - 128) / 128.0f;
    }
    const size_t index = (frame * data.channels + ch) * 2;
    // 16-bit samples are stored low byte first and put together bytewise, so the vector's
    // alignment does not matter.
    const int16_t v = static_cast<int16_t>(data.bytes[index] | (data.bytes[index + 1] << 8));
    return v / 32768.0f;
}

void AudioCallback(void* user, Uint8* stream, int length)
{
    // A stereo frame of 16-bit samples takes 4 bytes, so 4096 bytes are 1024 frames.
    static_cast<Mixer*>(user)->Render(reinterpret_cast<int16_t*>(stream), length / 4);
}

}  // namespace

Mixer& Mixer::Get()
{
    static Mixer* mixer = new Mixer();  // lives as long as the process: the device thread may still call it
    return *mixer;
}

// A voice listed twice would be mixed twice and advance at double speed, hence the search.
void Mixer::AddVoice(Voice* voice)
{
    if (std::find(voices.begin(), voices.end(), voice) == voices.end())
        voices.push_back(voice);
}

void Mixer::RemoveVoice(Voice* voice) { voices.erase(std::remove(voices.begin(), voices.end(), voice), voices.end()); }

bool Mixer::EnsureDevice()
{
    if (PlatformIsHeadless())
        return true;  // tests render the mix themselves
    {
        std::lock_guard<std::mutex> guard(mutex);
        // The device is tried once per process; after a failure, later calls return false without
        // asking SDL again.
        if (deviceTried)
            return device != 0;
        deviceTried = true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: no audio system: %s\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioCallback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The 0 allows no changes to the requested format, so SDL converts if the hardware differs and
    // Render can count on 44100 Hz stereo.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        std::fprintf(stderr, "audio: no audio device: %s\n", SDL_GetError());
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(mutex);
        device = id;
    }
    // SDL opens devices paused; the callback starts to run only now.
    SDL_PauseAudioDevice(id, 0);
    return true;
}

int Mixer::AddSource(PlatformMixerRenderProc render, void* user)
{
    // EnsureDevice takes the mutex itself, so it has to run before the lock below. Ids start at 1,
    // which leaves 0 to mean failure.
    if (render == nullptr || !EnsureDevice())
        return 0;
    std::lock_guard<std::mutex> guard(mutex);
    sources.push_back({nextSourceId, render, user});
    return nextSourceId++;
}

// Render holds the mutex while it calls the sources, so once this returns the source is no longer
// being called and its user data can be released. A render callback must not call this itself, as
// it would deadlock.
void Mixer::RemoveSource(int id)
{
    std::lock_guard<std::mutex> guard(mutex);
    sources.erase(std::remove_if(sources.begin(), sources.end(), [id](const Source& s) { return s.id == id; }),
                  sources.end());
}

void Mixer::Render(int16_t* out, int frames)
{
    std::lock_guard<std::mutex> guard(mutex);
    scratch.assign(static_cast<size_t>(frames) * 2, 0.0f);
    for (Voice* voice : voices) {
        if (!voice->playing || !voice->data)
            continue;
        const SoundData& data = *voice->data;
        const size_t blockAlign = static_cast<size_t>(data.channels) * (data.bits / 8);
        const size_t total = blockAlign ? data.bytes.size() / blockAlign : 0;
        if (total == 0) {
            voice->playing = false;
            continue;
        }
        const float gain = DecibelsToGain(voice->volume);
        // Panning only weakens the opposite side: a pan of -600 leaves the left as it is and about
        // halves the right.
        float left = gain, right = gain;
        if (voice->pan < 0)
            right *= DecibelsToGain(voice->pan);
        else if (voice->pan > 0)
            left *= DecibelsToGain(-voice->pan);
        // Source frames per output frame: 22050 Hz gives 0.5, so each frame is used twice. The
        // nearest earlier frame is taken, without interpolation.
        const double step = static_cast<double>(voice->frequency) / kMixRate;
        for (int i = 0; i < frames; ++i) {
            size_t frame = static_cast<size_t>(voice->position);
            if (frame >= total) {
                // A finished voice is rewound to the start, and the rest of its block stays
                // silent.
                if (!voice->looping) {
                    voice->playing = false;
                    voice->position = 0.0;
                    break;
                }
                // The remainder keeps the fraction, so a loop stays in step: position 100.5 of 100
                // frames continues at 0.5.
                voice->position = std::fmod(voice->position, static_cast<double>(total));
                frame = static_cast<size_t>(voice->position);
            }
            scratch[i * 2] += SampleAt(data, frame, 0) * left;
            scratch[i * 2 + 1] += SampleAt(data, frame, 1) * right;
            voice->position += step;
        }
    }
    // Sources get the same buffer after the voices are in it, so they must add to it rather than
    // overwrite it. The master volume then applies to both.
    for (const Source& source : sources)
        source.render(source.user, scratch.data(), frames);
    const float master = waveVolume / 65535.0f;
    for (size_t i = 0; i < scratch.size(); ++i) {
        // Loud sounds can add up beyond the range: a sum of 1.5 would be 49152 and is held at
        // 32767. Converting it unclamped would be undefined.
        const float v = std::clamp(scratch[i] * master * 32768.0f, -32768.0f, 32767.0f);
        out[i] = static_cast<int16_t>(v);
    }
}

}  // namespace LumoPlatform

using LumoPlatform::Mixer;

extern "C" int PlatformMixerAddSource(PlatformMixerRenderProc render, void* user)
{
    return Mixer::Get().AddSource(render, user);
}

extern "C" void PlatformMixerRemoveSource(int id) { Mixer::Get().RemoveSource(id); }

extern "C" void PlatformTestRenderAudio(int16_t* out, int frames)
{
    if (out != nullptr && frames > 0)
        Mixer::Get().Render(out, frames);
}
