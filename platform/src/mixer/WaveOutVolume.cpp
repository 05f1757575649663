// The system mixer as the callers see it: device 0 with one wave-out source line
// whose one volume control is the mixer's output level.
#include <mutex>

#include "mixer/Mixer.h"
#include "platform/mixer.h"

namespace {

constexpr DWORD kWaveOutLine = 0x10000;
constexpr DWORD kVolumeControl = 1;
// Only ever compared, never followed as a pointer.
HMIXER const kMixerHandle = reinterpret_cast<HMIXER>(static_cast<uintptr_t>(0x3A11));

}  // namespace

// Opening keeps no state: each successful call hands out the same handle, and mixerClose merely
// checks it, so opens and closes need not be balanced.
extern "C" UINT mixerOpen(HMIXER* mixer, UINT device, uintptr_t, uintptr_t, DWORD)
{
    if (mixer == nullptr)
        return MMSYSERR_INVALPARAM;
    if (device != 0)
        return MMSYSERR_BADDEVICEID;
    *mixer = kMixerHandle;
    return MMSYSERR_NOERROR;
}

extern "C" UINT mixerClose(HMIXER mixer) { return mixer == kMixerHandle ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE; }

// The first step for a caller: ask for the wave-out line by component type, then pass the line id
// found here to mixerGetLineControlsA. Other ways of querying are refused.
extern "C" UINT mixerGetLineInfoA(HMIXER mixer, MIXERLINEA* line, DWORD flags)
{
    if (mixer != kMixerHandle)
        return MMSYSERR_INVALHANDLE;
    if (line == nullptr || flags != MIXER_GETLINEINFOF_COMPONENTTYPE)
        return MMSYSERR_INVALPARAM;
    if (line->dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT)
        return MIXERR_INVALLINE;
    line->dwLineID = kWaveOutLine;
    line->cChannels = 2;
    line->cControls = 1;
    return MMSYSERR_NOERROR;
}

// The second step: exchanges the line id for the id of its volume control, which the two detail
// calls below require. The caller supplies the control structure to be filled.
extern "C" UINT mixerGetLineControlsA(HMIXER mixer, MIXERLINECONTROLSA* controls, DWORD flags)
{
    if (mixer != kMixerHandle)
        return MMSYSERR_INVALHANDLE;
    if (controls == nullptr || flags != MIXER_GETLINECONTROLSF_ONEBYTYPE || controls->pamxctrl == nullptr)
        return MMSYSERR_INVALPARAM;
    if (controls->dwLineID != kWaveOutLine || controls->dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME)
        return MIXERR_INVALCONTROL;
    controls->pamxctrl->dwControlID = kVolumeControl;
    controls->pamxctrl->dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    // The range matches the limit in mixerSetControlDetails and the divisor 65535 in Render, so
    // the maximum means unchanged output.
    controls->pamxctrl->lMinimum = 0;
    controls->pamxctrl->lMaximum = 0xFFFF;
    return MMSYSERR_NOERROR;
}

namespace {

// Shared by the getter and the setter, which treat any nonzero result as the error to return. The
// details buffer must hold at least one DWORD, since one value is read or written.
UINT CheckDetails(HMIXER mixer, MIXERCONTROLDETAILS* details)
{
    if (mixer != kMixerHandle)
        return MMSYSERR_INVALHANDLE;
    if (details == nullptr || details->paDetails == nullptr || details->cbDetails < sizeof(DWORD))
        return MMSYSERR_INVALPARAM;
    if (details->dwControlID != kVolumeControl)
        return MIXERR_INVALCONTROL;
    return MMSYSERR_NOERROR;
}

}  // namespace

extern "C" UINT mixerGetControlDetailsA(HMIXER mixer, MIXERCONTROLDETAILS* details, DWORD)
{
    if (UINT error = CheckDetails(mixer, details))
        return error;
    LumoPlatform::Mixer& m = LumoPlatform::Mixer::Get();
    // Render reads the volume on the audio thread, so both calls take the mixer's lock.
    std::lock_guard<std::mutex> guard(m.Lock());
    // A single value stands for both channels; the channel count in the request is not looked at.
    static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails)->dwValue = m.waveVolume;
    return MMSYSERR_NOERROR;
}

extern "C" UINT mixerSetControlDetails(HMIXER mixer, MIXERCONTROLDETAILS* details, DWORD)
{
    if (UINT error = CheckDetails(mixer, details))
        return error;
    LumoPlatform::Mixer& m = LumoPlatform::Mixer::Get();
    std::lock_guard<std::mutex> guard(m.Lock());
    const DWORD value = static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails)->dwValue;
    // Larger values are limited, so 70000 is stored as 65535; otherwise the master factor would
    // exceed 1 and amplify the mix. The new level applies from the next block rendered.
    m.waveVolume = value > 0xFFFF ? 0xFFFF : value;
    return MMSYSERR_NOERROR;
}
