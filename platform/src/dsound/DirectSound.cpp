// DirectSound over the layer's mixer: a buffer is a voice of the mixer over sample
// memory that its duplicates share.
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "mixer/Mixer.h"
#include "platform/dsound.h"
#include "platform/modules.h"
#include "platform/testing.h"

namespace LumoPlatform {

namespace {

// Asks the test hook whether this call is to fail now. An error left at 0 means no code was
// chosen, so E_FAIL takes its place and an injected failure can't read as S_OK. Callers compare
// with S_OK, so whatever nonzero code comes back stops them.
HRESULT Injected(const char* call)
{
    DWORD error = 0;
    if (PlatformFailureInjected(call, &error))
        return error != 0 ? static_cast<HRESULT>(error) : E_FAIL;
    return S_OK;
}

// A reference-counted buffer around one voice. Duplicates have their own position, volume, pan,
// rate and play state, but share the SoundData. The mixer is given the address of the voice, so
// the object must stay where it is, and voice state is changed under the mixer's lock once the
// buffer is in use.
class SoundBufferImpl final : public IDirectSoundBuffer {
public:
    SoundBufferImpl(std::shared_ptr<SoundData> data, bool primary) : primary(primary)
    {
        voice.data = std::move(data);
        // Read through voice.data, since the parameter was emptied by the move. No lock is needed
        // yet: the mixer first hears of the voice in Play.
        voice.frequency = voice.data ? voice.data->rate : kMixRate;
    }
    ~SoundBufferImpl()
    {
        // The destructor body runs before the members go, so the mixer has let go of the voice
        // while it is still whole. This also runs for a buffer that never played.
        std::lock_guard<std::mutex> guard(Mixer::Get().Lock());
        Mixer::Get().RemoveVoice(&voice);
    }

    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_FAIL;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override
    {
        // The count is kept in a local because no member may be read after the delete.
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override
    {
        std::lock_guard<std::mutex> guard(Mixer::Get().Lock());
        // The voice counts in frames, callers in bytes: frame 100 of 16-bit stereo is byte 400.
        // Both cursors get the same value, and the primary buffer reports 0.
        const DWORD bytes = primary ? 0 : static_cast<DWORD>(voice.position) * BlockAlign();
        if (playCursor)
            *playCursor = bytes;
        if (writeCursor)
            *writeCursor = bytes;
        return DS_OK;
    }
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override
    {
        if (format == nullptr || size < sizeof(WAVEFORMATEX))
            return DSERR_INVALIDPARAM;
        const SoundData& d = *voice.data;
        format->wFormatTag = WAVE_FORMAT_PCM;
        format->nChannels = d.channels;
        format->nSamplesPerSec = d.rate;
        format->nBlockAlign = static_cast<WORD>(BlockAlign());
        format->nAvgBytesPerSec = d.rate * format->nBlockAlign;
        format->wBitsPerSample = d.bits;
        format->cbSize = 0;
        if (written)
            *written = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    HRESULT GetVolume(LONG* volume) override
    {
        if (!volume)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> guard(Mixer::Get().Lock());
        *volume = voice.volume;
        return DS_OK;
    }
    HRESULT GetPan(LONG* pan) override
    {
        if (!pan)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> guard(Mixer::Get().Lock());
        *pan = voice.pan;
        return DS_OK;
    }
    HRESULT GetFrequency(DWORD* frequency) override
    {
        if (!frequency)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> guard(Mixer::Get().Lock());
        *frequency = voice.frequency;
        return DS_OK;
    }
    HRESULT GetStatus(DWORD* status) override
    {
        if (!status)
            return DSERR_INVALIDPARAM;
        // Stop leaves the looping flag set, so looping is reported only together with playing.
        std::lock_guard<std::mutex> guard(Mixer::Get().Lock());
        *status = (voice.playing ? DSBSTATUS_PLAYING : 0) | (voice.playing && voice.looping ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }
    HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2,
                 DWORD flags) override
    {
        if (primary || ptr1 == nullptr || bytes1 == nullptr)
            return DSERR_INVALIDCALL;
        if (HRESULT hr = Injected("IDirectSoundBuffer::Lock"); hr != S_OK)
            return hr;
        // The caller gets a pointer straight into the shared bytes, so what it writes is heard
        // from the duplicates too and Unlock has nothing to copy back.
        std::vector<uint8_t>& memory = voice.data->bytes;
        if (flags & DSBLOCK_ENTIREBUFFER) {
            offset = 0;
            bytes = static_cast<DWORD>(memory.size());
        }
        // Subtracting avoids a 32-bit wrap: offset 8 with 0xFFFFFFFC bytes would add up to 4 and
        // pass. The first test keeps the subtraction from going below zero. A range past the end
        // is refused rather than wrapped, hence the empty second part below.
        if (offset > memory.size() || bytes > memory.size() - offset)
            return DSERR_INVALIDPARAM;
        *ptr1 = memory.data() + offset;
        *bytes1 = bytes;
        if (ptr2)
            *ptr2 = nullptr;
        if (bytes2)
            *bytes2 = 0;
        return DS_OK;
    }
    HRESULT Play(DWORD, DWORD, DWORD flags) override
    {
        // The primary buffer has no samples of its own, so its voice is never given to the mixer.
        if (primary)
            return DS_OK;
        std::lock_guard<std::mutex> guard(Mixer::Get().Lock());
        // The position is left alone, so playing goes on from where the voice stands; a caller
        // wanting the start sets position 0 first.
        voice.looping = (flags & DSBPLAY_LOOPING) != 0;
        voice.playing = true;
        Mixer::Get().AddVoice(&voice);
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD position) override
    {
        if (primary)
            return DSERR_INVALIDCALL;
        std::lock_guard<std::mutex> guard(Mixer::Get().Lock());
        const DWORD align = BlockAlign();
        if (position > voice.data->bytes.size())
            return DSERR_INVALIDPARAM;
        // Rounds down to a whole frame: byte 1003 with 4-byte frames is frame 250, which
        // GetCurrentPosition gives back as 1000. A position equal to the size is accepted.
        voice.position = align ? position / align : 0;
        return DS_OK;
    }
    HRESULT SetFormat(const WAVEFORMATEX* format) override
    {
        if (!primary)
            return DSERR_INVALIDCALL;
        // Only the PCM tag is checked, and nothing of the format is stored.
        if (format == nullptr || format->wFormatTag != WAVE_FORMAT_PCM)
            return DSERR_BADFORMAT;
        return DS_OK;  // the mixer always runs at 44100 Hz 16-bit stereo
    }
    HRESULT SetVolume(LONG volume) override
    {
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> guard(Mixer::Get().Lock());
        voice.volume = volume;
        return DS_OK;
    }
    HRESULT SetPan(LONG pan) override
    {
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> guard(Mixer::Get().Lock());
        voice.pan = pan;
        return DS_OK;
    }
    HRESULT SetFrequency(DWORD frequency) override
    {
        if (primary)
            return DSERR_INVALIDCALL;
        if (frequency != 0 && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> guard(Mixer::Get().Lock());
        // CreateSoundBuffer let only rates within the same limits through, so the restored rate is
        // in range as well.
        voice.frequency = frequency == 0 ? voice.data->rate : frequency;  // 0 restores the original rate
        return DS_OK;
    }
    HRESULT Stop() override
    {
        std::lock_guard<std::mutex> guard(Mixer::Get().Lock());
        voice.playing = false;
        return DS_OK;
    }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override
    {
        if (primary)
            return DSERR_INVALIDCALL;
        // Exists as a point where a test can make the call fail; the arguments are not looked at.
        return Injected("IDirectSoundBuffer::Unlock");
    }

    // Sharing the pointer lets a duplicate keep the samples alive after the original is released.
    const std::shared_ptr<SoundData>& Data() const { return voice.data; }
    bool IsPrimary() const { return primary; }

private:
    // Bytes in one frame: 2 channels of 16 bits make 4, 1 channel of 8 bits makes 1.
    DWORD BlockAlign() const { return voice.data ? voice.data->channels * (voice.data->bits / 8) : 4; }

    // Starts at 1, the reference handed to the creator, so the creating calls don't AddRef.
    std::atomic<ULONG> references{1};
    bool primary;
    Voice voice;
};

// Makes buffers and remembers the cooperative level. Buffers keep no pointer back to it, so they
// may outlive it.
class DirectSoundImpl final : public IDirectSound {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_FAIL;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override
    {
        const ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, IUnknown* outer) override
    {
        if (buffer == nullptr || desc == nullptr || desc->dwSize < sizeof(DSBUFFERDESC) || outer != nullptr)
            return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        // The level stays 0 until SetCooperativeLevel succeeds, so that call must come before the
        // first buffer.
        if (level == 0)
            return DSERR_UNINITIALIZED;
        if (HRESULT hr = Injected("IDirectSound::CreateSoundBuffer"); hr != S_OK)
            return hr;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            // A primary buffer needs at least the priority level and must come without size or
            // format. It still gets an empty SoundData, because GetFormat reads through that
            // pointer unconditionally.
            if (level < DSSCL_PRIORITY || desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr)
                return DSERR_INVALIDPARAM;
            *buffer = new SoundBufferImpl(std::make_shared<SoundData>(), true);
            return DS_OK;
        }
        const WAVEFORMATEX* f = desc->lpwfxFormat;
        if (f == nullptr || f->wFormatTag != WAVE_FORMAT_PCM || f->nChannels < 1 || f->nChannels > 2 ||
            (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) || f->nSamplesPerSec < DSBFREQUENCY_MIN ||
            f->nSamplesPerSec > DSBFREQUENCY_MAX)
            return DSERR_BADFORMAT;
        const DWORD align = f->nChannels * (f->wBitsPerSample / 8u);
        // A buffer holds at least one frame; sizes are whole frames.
        if (desc->dwBufferBytes < align || desc->dwBufferBytes > 0x10000000u)
            return DSERR_INVALIDPARAM;
        auto data = std::make_shared<SoundData>();
        data->channels = f->nChannels;
        data->bits = f->wBitsPerSample;
        data->rate = f->nSamplesPerSec;
        try {
            // Fills with silence: 8-bit PCM is unsigned with its middle at 0x80, 16-bit is signed
            // around 0.
            data->bytes.assign(desc->dwBufferBytes, f->wBitsPerSample == 8 ? 0x80 : 0);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        *buffer = new SoundBufferImpl(std::move(data), false);
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) override
    {
        if (original == nullptr || duplicate == nullptr)
            return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        if (HRESULT hr = Injected("IDirectSound::DuplicateSoundBuffer"); hr != S_OK)
            return hr;
        // The cast is unchecked, so the original must be a buffer made by this implementation.
        // Only its sample data is passed on, not its position, volume, pan or frequency.
        auto* source = static_cast<SoundBufferImpl*>(original);
        if (source->IsPrimary())
            return DSERR_INVALIDCALL;
        *duplicate = new SoundBufferImpl(source->Data(), false);
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND, DWORD newLevel) override
    {
        if (newLevel != DSSCL_NORMAL && newLevel != DSSCL_PRIORITY)
            return DSERR_INVALIDPARAM;
        if (HRESULT hr = Injected("IDirectSound::SetCooperativeLevel"); hr != S_OK)
            return hr;
        // Set only after the checks, so a refused call leaves the former level in force.
        level = newLevel;
        return DS_OK;
    }

private:
    std::atomic<ULONG> references{1};
    DWORD level = 0;
};

HRESULT DirectSoundCreateImpl(const GUID*, IDirectSound** out, IUnknown* outer)
{
    if (out == nullptr || outer != nullptr)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (HRESULT hr = Injected("DirectSoundCreate"); hr != S_OK)
        return hr;
    // The output device must be there before an object is handed out; without one the caller sees
    // a missing driver.
    if (!Mixer::Get().EnsureDevice())
        return DSERR_NODRIVER;
    *out = new DirectSoundImpl();
    return DS_OK;
}

// The static object's constructor enters the function in the table of built-in procedures during
// static initialisation. The inner static_cast has the compiler check the signature before
// reinterpret_cast drops the type.
struct RegisterDirectSound {
    RegisterDirectSound()
    {
        PlatformRegisterBuiltinProc(
            "dsound.dll", "DirectSoundCreate",
            reinterpret_cast<void*>(static_cast<DirectSoundCreateProc>(&DirectSoundCreateImpl)));
    }
} registerDirectSound;

}  // namespace

}  // namespace LumoPlatform

// The entry for directly linked callers; it shares its body with the registered procedure, so both
// behave alike.
extern "C" HRESULT DirectSoundCreate(const GUID* device, IDirectSound** out, IUnknown* outer)
{
    return LumoPlatform::DirectSoundCreateImpl(device, out, outer);
}
