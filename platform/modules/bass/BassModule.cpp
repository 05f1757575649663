// The music library: channels of streams and tracker music, mixed into the layer's
// mixer at 44100 Hz. Handles are small numbers; 0 is never a channel.
#include <algorithm>
#include <cmath>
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

// Plays streams and tracker modules through exported C functions that work on one shared library
// record. Loading a file makes a channel and returns its handle. Sound comes out once BASS_Init
// has registered Render with the mixer, BASS_Start has switched the output on and BASS_ChannelPlay
// has marked the channel as playing. Render then runs as the mixer's callback and adds each
// playing channel to the mix: modules render themselves, while streams are decoded in blocks and
// resampled here. The exported calls and Render change the same channels, so both sides work under
// the library's mutex.
#define BASS_EXPORT extern "C" __attribute__((visibility("default")))

using QWORD = uint64_t;

namespace LumoBass {

using namespace LumoModules;

namespace {

constexpr DWORD kSampleLoop = 4;  // BASS_SAMPLE_LOOP and BASS_MUSIC_LOOP
constexpr DWORD kConfigVolumeStream = 5;
constexpr DWORD kConfigVolumeMusic = 6;
constexpr DWORD kActiveStopped = 0, kActivePlaying = 1, kActivePaused = 3;

// One loaded sound. The music flag tells which pointer is set, module when true and stream when
// false, so code must test it before using either. A new channel is stopped until
// BASS_ChannelPlay.
struct Channel {
    bool music = false;
    std::unique_ptr<StreamDecoder> stream;
    std::unique_ptr<TrackerModule> module;
    DWORD state = kActiveStopped;
    DWORD flags = 0;
    float volume = 1.0f;
    // Resampling of streams: decoded frames waiting and the position among them.
    std::vector<float> pending;
    // How many stereo frames in pending are valid. The vector keeps its full block size even when
    // the last read gave fewer.
    long pendingFrames = 0;
    // Fractional, because the step per output frame is rarely a whole number. It may run past
    // pendingFrames, and the excess carries over into the next block.
    double pendingPosition = 0.0;
    // Counts from the start of the stream and includes frames still waiting in pending, so it runs
    // ahead of what has been heard.
    uint64_t framesDecoded = 0;
};

// The state shared by the exported calls and the mixer callback, guarded by the mutex. A source of
// 0 means that nothing is registered with the mixer. The music and stream volumes are factors from
// 0 to 1, multiplied with the channel's own volume at render time, so a change also affects
// channels already playing.
struct Library {
    std::mutex mutex;
    std::map<DWORD, std::unique_ptr<Channel>> channels;
    DWORD nextHandle = 1;
    int source = 0;
    bool started = false;
    float musicVolume = 1.0f;
    float streamVolume = 1.0f;
    std::vector<float> scratch;
};

Library& Lib()
{
    static Library* library = new Library();  // the mixer thread may outlive static destruction
    return *library;
}

void LogUnsupported(const char* name) { std::fprintf(stderr, "bass: %s is not supported\n", name); }

// Caller holds the lock.
Channel* Find(DWORD handle)
{
    // Uses find and not the index operator, which would insert an empty entry for an unknown
    // handle. The pointer is good only while the lock is held, since another thread may free the
    // channel afterwards.
    auto it = Lib().channels.find(handle);
    return it == Lib().channels.end() ? nullptr : it->second.get();
}

// Adds the stream to the mix by picking the nearest earlier decoded frame, without interpolation.
// At 22050 Hz and a mix rate of 44100 the step is 0.5, so each decoded frame is used twice. The
// caller holds the lock.
void RenderStream(Channel& c, float* mix, int frames, float gain)
{
    const double step = double(c.stream->Rate()) / kMixRate;
    for (int i = 0; i < frames; ++i) {
        while (c.pendingPosition >= c.pendingFrames) {
            // Keeps the overshoot, so that the pitch stays even across blocks: with 4096 frames
            // and a position of 4096.5, the next block starts at 0.5.
            c.pendingPosition -= c.pendingFrames;
            c.pending.resize(4096 * 2);
            c.pendingFrames = c.stream->Read(c.pending.data(), 4096);
            c.framesDecoded += uint64_t(c.pendingFrames);
            if (c.pendingFrames <= 0) {
                // A stream that ends without the loop flag, or that cannot be rewound, stops here.
                // The rest of the mix buffer is left as the other channels made it.
                if (!(c.flags & kSampleLoop) || !c.stream->SeekFrame(0)) {
                    c.state = kActiveStopped;
                    c.pendingFrames = 0;
                    c.pendingPosition = 0;
                    return;
                }
                c.framesDecoded = 0;
                c.pendingFrames = c.stream->Read(c.pending.data(), 4096);
                c.framesDecoded += uint64_t(std::max(0L, c.pendingFrames));
                // A second empty read straight after rewinding means there is nothing to play.
                // Without this stop, an empty looping stream would keep the loop spinning with the
                // lock held.
                if (c.pendingFrames <= 0) {
                    c.state = kActiveStopped;
                    c.pendingFrames = 0;
                    return;
                }
                c.pendingPosition = 0;
            }
        }
        const long frame = long(c.pendingPosition);
        mix[i * 2] += c.pending[size_t(frame) * 2] * gain;
        mix[i * 2 + 1] += c.pending[size_t(frame) * 2 + 1] * gain;
        c.pendingPosition += step;
    }
}

// The mixer's callback. It adds to the buffer and does not overwrite it, so channels sum. The lock
// is held for the whole pass, so no channel can be freed while it is being rendered.
void Render(void*, float* mix, int frames)
{
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.mutex);
    if (!lib.started)
        return;
    for (auto& [handle, channel] : lib.channels) {
        if (channel->state != kActivePlaying)
            continue;
        if (channel->music) {
            // A module handles looping itself, as told through SetLooping, so a false result here
            // means that it has ended.
            if (!channel->module->MixInto(mix, frames, channel->volume * lib.musicVolume, lib.scratch))
                channel->state = kActiveStopped;
        } else
            RenderStream(*channel, mix, frames, channel->volume * lib.streamVolume);
    }
}

DWORD AddChannel(std::unique_ptr<Channel> channel)
{
    Library& lib = Lib();
    std::lock_guard<std::mutex> guard(lib.mutex);
    // Handles count up from 1, which leaves 0 free as the failure result of the load calls.
    const DWORD handle = lib.nextHandle++;
    lib.channels[handle] = std::move(channel);
    return handle;
}

// Rewinds either kind of channel. For a stream the waiting frames must be dropped too, or up to
// 4096 old frames would be heard before the beginning. The caller holds the lock.
void Restart(Channel& c)
{
    if (c.music) {
        c.module->SetOrderRow(0, 0);
    } else {
        c.stream->SeekFrame(0);
        c.pendingFrames = 0;
        c.pendingPosition = 0;
        c.framesDecoded = 0;
    }
}

}  // namespace

}  // namespace LumoBass

using namespace LumoBass;

BASS_EXPORT BOOL BASS_Init(int, DWORD, DWORD, HWND, const void*)
{
    Library& lib = Lib();
    {
        std::lock_guard<std::mutex> guard(lib.mutex);
        if (lib.source != 0)
            return 1;
    }
    // Called without the mutex, because Render locks the same one and may run as soon as the
    // source exists.
    const int source = PlatformMixerAddSource(&Render, nullptr);
    if (source == 0)
        return 0;
    std::lock_guard<std::mutex> guard(lib.mutex);
    lib.source = source;
    return 1;
}

BASS_EXPORT BOOL BASS_Free()
{
    Library& lib = Lib();
    int source;
    {
        std::lock_guard<std::mutex> guard(lib.mutex);
        source = lib.source;
        lib.source = 0;
        // Cleared before the source is removed, so that a callback still arriving returns before
        // it looks at the channels.
        lib.started = false;
    }
    if (source)
        PlatformMixerRemoveSource(source);
    std::lock_guard<std::mutex> guard(lib.mutex);
    // Frees streams and music alike. The handle counter and the volumes are kept, so a handle from
    // before this call is not given out again after a new BASS_Init.
    lib.channels.clear();
    return 1;
}

BASS_EXPORT BOOL BASS_Start()
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    // Fails when BASS_Init has not registered a source.
    Lib().started = Lib().source != 0;
    return Lib().started;
}

BASS_EXPORT BOOL BASS_Stop()
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Lib().started = false;
    return 1;
}

BASS_EXPORT DWORD BASS_SetConfig(DWORD option, DWORD value)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    // Volumes run from 0 to 100 and larger values are capped. The return value is the one passed
    // in: 150 is stored as 1.0 but returned as 150. An unknown option changes nothing.
    const float volume = std::min<DWORD>(value, 100) / 100.0f;
    if (option == kConfigVolumeStream)
        Lib().streamVolume = volume;
    else if (option == kConfigVolumeMusic)
        Lib().musicVolume = volume;
    return value;
}

BASS_EXPORT DWORD BASS_GetConfig(DWORD option)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    // Rounded and not truncated, since the float product may fall just below the whole number that
    // was set.
    if (option == kConfigVolumeStream)
        return DWORD(std::lround(Lib().streamVolume * 100));
    if (option == kConfigVolumeMusic)
        return DWORD(std::lround(Lib().musicVolume * 100));
    return DWORD(-1);
}

BASS_EXPORT BOOL BASS_SetVolume(DWORD)
{
    LogUnsupported("BASS_SetVolume");
    return 0;
}

BASS_EXPORT DWORD BASS_GetVolume()
{
    LogUnsupported("BASS_GetVolume");
    return DWORD(-1);
}

BASS_EXPORT DWORD BASS_GetVersion() { return 0x02000000; }

BASS_EXPORT BOOL BASS_GetInfo(void*)
{
    LogUnsupported("BASS_GetInfo");
    return 0;
}

// No error codes are kept, so callers can tell a failure only from the return value of the call
// itself.
BASS_EXPORT DWORD BASS_ErrorGetCode() { return 0; }

BASS_EXPORT DWORD BASS_StreamCreateFile(BOOL memory, const void* file, QWORD offset, QWORD length, DWORD flags)
{
    // Only a whole file given by its path is accepted.
    if (memory || file == nullptr || offset != 0 || length != 0) {
        LogUnsupported("BASS_StreamCreateFile from memory or a part of a file");
        return 0;
    }
    auto channel = std::make_unique<Channel>();
    // The decoder is opened before the lock is taken in AddChannel, so a slow file does not hold
    // up the mixer.
    channel->stream = OpenStreamDecoder(static_cast<const char*>(file));
    if (!channel->stream)
        return 0;
    channel->flags = flags;
    return AddChannel(std::move(channel));
}

BASS_EXPORT DWORD BASS_MusicLoad(BOOL memory, const void* file, QWORD offset, DWORD length, DWORD flags, DWORD)
{
    std::vector<uint8_t> bytes;
    // From memory, length bytes starting at offset are copied. From a file, the whole file is read
    // and offset and length are ignored.
    if (memory) {
        if (file == nullptr || length == 0)
            return 0;
        const auto* start = static_cast<const uint8_t*>(file) + offset;
        bytes.assign(start, start + length);
    } else if (!ReadWholeFile(static_cast<const char*>(file), bytes)) {
        return 0;
    }
    std::unique_ptr<TrackerModule> module = TrackerModule::Load(bytes.data(), bytes.size());
    if (!module)
        return 0;
    module->SetLooping((flags & kSampleLoop) != 0);
    auto channel = std::make_unique<Channel>();
    channel->music = true;
    channel->module = std::move(module);
    channel->flags = flags;
    return AddChannel(std::move(channel));
}

BASS_EXPORT BOOL BASS_StreamFree(DWORD handle)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Channel* c = Find(handle);
    // A music handle is refused here, as BASS_MusicFree refuses a stream's.
    if (!c || c->music)
        return 0;
    Lib().channels.erase(handle);
    return 1;
}

BASS_EXPORT BOOL BASS_MusicFree(DWORD handle)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Channel* c = Find(handle);
    if (!c || !c->music)
        return 0;
    Lib().channels.erase(handle);
    return 1;
}

BASS_EXPORT BOOL BASS_ChannelPlay(DWORD handle, BOOL restart)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Channel* c = Find(handle);
    if (!c)
        return 0;
    // Without restart the channel goes on from where it was paused or stopped, because neither
    // call moves the position.
    if (restart)
        Restart(*c);
    c->state = kActivePlaying;
    return 1;
}

BASS_EXPORT BOOL BASS_ChannelStop(DWORD handle)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Channel* c = Find(handle);
    if (!c)
        return 0;
    c->state = kActiveStopped;
    return 1;
}

BASS_EXPORT BOOL BASS_ChannelPause(DWORD handle)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Channel* c = Find(handle);
    if (!c || c->state != kActivePlaying)
        return 0;
    c->state = kActivePaused;
    return 1;
}

BASS_EXPORT DWORD BASS_ChannelIsActive(DWORD handle)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Channel* c = Find(handle);
    // An unknown or freed handle reads as stopped, the same as a channel that has ended.
    return c ? c->state : kActiveStopped;
}

BASS_EXPORT BOOL BASS_ChannelSetAttributes(DWORD handle, int, int volume, int)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Channel* c = Find(handle);
    if (!c)
        return 0;
    // A negative volume leaves the current one as it is. The other attributes are ignored, yet the
    // call succeeds.
    if (volume >= 0)
        c->volume = std::min(volume, 100) / 100.0f;
    return 1;
}

BASS_EXPORT BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* frequency, DWORD* volume, int* pan)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Channel* c = Find(handle);
    if (!c)
        return 0;
    if (frequency)
        *frequency = c->music ? kMixRate : c->stream->Rate();
    if (volume)
        *volume = DWORD(std::lround(c->volume * 100));
    if (pan)
        *pan = 0;
    return 1;
}

BASS_EXPORT BOOL BASS_ChannelSetPosition(DWORD handle, QWORD position)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Channel* c = Find(handle);
    if (!c)
        return 0;
    if (c->music) {
        // A music position must have bit 31 set, with the order in the low 16 bits and the row in
        // the 15 bits above: 0x80050003 goes to order 3, row 5.
        if (!(position & 0x80000000u))
            return 0;
        c->module->SetOrderRow(int32_t(position & 0xFFFF), int32_t((position >> 16) & 0x7FFF));
        return 1;
    }
    // Stream positions count bytes of 16-bit samples.
    const uint64_t frame = position / (uint64_t(c->stream->Channels()) * 2);
    if (!c->stream->SeekFrame(frame))
        return 0;
    // Frames decoded before the seek are dropped, and the count is set to the target so that
    // BASS_ChannelGetPosition agrees with it.
    c->pendingFrames = 0;
    c->pendingPosition = 0;
    c->framesDecoded = frame;
    return 1;
}

BASS_EXPORT QWORD BASS_ChannelGetPosition(DWORD handle)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Channel* c = Find(handle);
    if (!c)
        return QWORD(-1);
    // Packs order and row as BASS_ChannelSetPosition reads them, but without bit 31, which a
    // caller must add before passing the value back.
    if (c->music)
        return DWORD(openmpt_module_get_current_order(c->module->Get())) |
               (DWORD(openmpt_module_get_current_row(c->module->Get())) << 16);
    // Takes off the waiting block and adds back the part of it already played. With 8192 frames
    // decoded, 4096 waiting and a position of 100.5, that is 4196 frames, or 16784 bytes in
    // stereo.
    const uint64_t played = c->framesDecoded - uint64_t(c->pendingFrames) + uint64_t(c->pendingPosition);
    return played * c->stream->Channels() * 2;
}

BASS_EXPORT DWORD BASS_ChannelSetFlags(DWORD handle, DWORD flags)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Channel* c = Find(handle);
    if (!c)
        return DWORD(-1);
    // Replaces the whole flag set. A stream reads the loop flag when it next reaches its end,
    // while a module has to be told at once.
    c->flags = flags;
    if (c->music)
        c->module->SetLooping((flags & kSampleLoop) != 0);
    return flags;
}

BASS_EXPORT BOOL BASS_MusicSetAttribute(DWORD handle, DWORD attribute, DWORD value)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Channel* c = Find(handle);
    if (!c || !c->music || attribute != 0)
        return 0;
    // Amplification 50 is unity gain, 0 to 100.
    const double amplify = std::min<DWORD>(value, 100);
    // Turns the linear scale into hundredths of a decibel: 100 gives 602, 50 gives 0 and 25 gives
    // -602. Zero has no logarithm, so it is mapped to -10000.
    const int32_t millibel = amplify <= 0 ? -10000 : int32_t(std::lround(2000.0 * std::log10(amplify / 50.0)));
    openmpt_module_set_render_param(c->module->Get(), OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, millibel);
    return 1;
}

BASS_EXPORT DWORD BASS_MusicGetAttribute(DWORD, DWORD)
{
    LogUnsupported("BASS_MusicGetAttribute");
    return DWORD(-1);
}

BASS_EXPORT DWORD BASS_MusicGetOrders(DWORD handle)
{
    std::lock_guard<std::mutex> guard(Lib().mutex);
    Channel* c = Find(handle);
    return c && c->music ? DWORD(openmpt_module_get_num_orders(c->module->Get())) : DWORD(-1);
}

// Entry points the program looks up but does not call: present, and failing loudly.
#define LUMO_BASS_UNSUPPORTED(name, result, ...) \
    BASS_EXPORT result name(__VA_ARGS__)         \
    {                                            \
        LogUnsupported(#name);                   \
        return result(0);                        \
    }

// Each line defines one exported function that logs its own name and returns 0 in its result type.
// Where the result is a handle, that 0 is never a valid channel.
LUMO_BASS_UNSUPPORTED(BASS_ChannelSlideAttributes, BOOL, DWORD, int, int, int, DWORD)
LUMO_BASS_UNSUPPORTED(BASS_ChannelIsSliding, DWORD, DWORD)
LUMO_BASS_UNSUPPORTED(BASS_ChannelGetLevel, DWORD, DWORD)
LUMO_BASS_UNSUPPORTED(BASS_ChannelSetSync, DWORD, DWORD, DWORD, QWORD, void*, void*)
LUMO_BASS_UNSUPPORTED(BASS_ChannelRemoveSync, BOOL, DWORD, DWORD)
LUMO_BASS_UNSUPPORTED(BASS_ChannelGetData, DWORD, DWORD, void*, DWORD)
LUMO_BASS_UNSUPPORTED(BASS_FXSetParameters, BOOL, DWORD, void*)
LUMO_BASS_UNSUPPORTED(BASS_FXGetParameters, BOOL, DWORD, void*)
LUMO_BASS_UNSUPPORTED(BASS_ChannelSetFX, DWORD, DWORD, DWORD, int)
LUMO_BASS_UNSUPPORTED(BASS_ChannelRemoveFX, BOOL, DWORD, DWORD)
LUMO_BASS_UNSUPPORTED(BASS_MusicGetOrderPosition, DWORD, DWORD)
LUMO_BASS_UNSUPPORTED(BASS_SampleLoad, DWORD, BOOL, const void*, QWORD, DWORD, DWORD, DWORD)
LUMO_BASS_UNSUPPORTED(BASS_SampleFree, BOOL, DWORD)
LUMO_BASS_UNSUPPORTED(BASS_SampleSetInfo, BOOL, DWORD, void*)
LUMO_BASS_UNSUPPORTED(BASS_SampleGetInfo, BOOL, DWORD, void*)
LUMO_BASS_UNSUPPORTED(BASS_SampleGetChannel, DWORD, DWORD, BOOL)
LUMO_BASS_UNSUPPORTED(BASS_SampleStop, BOOL, DWORD)
LUMO_BASS_UNSUPPORTED(BASS_PluginLoad, DWORD, const char*, DWORD)
LUMO_BASS_UNSUPPORTED(BASS_ChannelGetLength, QWORD, DWORD)
LUMO_BASS_UNSUPPORTED(BASS_ChannelPreBuf, BOOL, DWORD)
