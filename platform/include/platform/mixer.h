#pragma once
// The wave-out volume of the system mixer (one mixer device, one wave-out source line
// with one volume control, 0 to 65535), and the mixer of the layer that every sound
// goes through: the wave-out volume scales its whole output.
//
// Other sound producers of the process (the music modules) add themselves as sources:
// the mixer calls `render` from its own thread to add `frames` stereo frames at 44100 Hz
// into `mix` (interleaved left/right floats, full scale 1.0).
#include "platform/types.h"

using HMIXER = HANDLE;

constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x1008;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;
constexpr DWORD MIXER_GETLINEINFOF_COMPONENTTYPE = 0x3;
constexpr DWORD MIXER_GETLINECONTROLSF_ONEBYTYPE = 0x2;
constexpr DWORD MIXER_GETCONTROLDETAILSF_VALUE = 0x0;
constexpr DWORD MIXER_SETCONTROLDETAILSF_VALUE = 0x0;
constexpr UINT MMSYSERR_NOERROR = 0;
constexpr UINT MMSYSERR_BADDEVICEID = 2;
constexpr UINT MMSYSERR_INVALHANDLE = 5;
constexpr UINT MMSYSERR_INVALPARAM = 11;
constexpr UINT MIXERR_INVALLINE = 1024;
constexpr UINT MIXERR_INVALCONTROL = 1025;

struct MIXERLINEA {
    DWORD cbStruct;
    DWORD dwDestination;
    DWORD dwSource;
    DWORD dwLineID;
    DWORD fdwLine;
    DWORD dwComponentType;
    DWORD cChannels;
    DWORD cControls;
};

struct MIXERCONTROLA {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD dwControlType;
    DWORD lMinimum;
    DWORD lMaximum;
};

struct MIXERLINECONTROLSA {
    DWORD cbStruct;
    DWORD dwLineID;
    DWORD dwControlType;
    DWORD cControls;
    DWORD cbmxctrl;
    MIXERCONTROLA* pamxctrl;
};

struct MIXERCONTROLDETAILS {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD cChannels;
    DWORD cMultipleItems;
    DWORD cbDetails;
    void* paDetails;
};

struct MIXERCONTROLDETAILS_UNSIGNED {
    DWORD dwValue;
};

extern "C" LUMO_PLATFORM_API UINT mixerOpen(HMIXER* mixer, UINT device, uintptr_t callback, uintptr_t instance,
                                            DWORD flags);
extern "C" LUMO_PLATFORM_API UINT mixerClose(HMIXER mixer);
extern "C" LUMO_PLATFORM_API UINT mixerGetLineInfoA(HMIXER mixer, MIXERLINEA* line, DWORD flags);
extern "C" LUMO_PLATFORM_API UINT mixerGetLineControlsA(HMIXER mixer, MIXERLINECONTROLSA* controls, DWORD flags);
extern "C" LUMO_PLATFORM_API UINT mixerGetControlDetailsA(HMIXER mixer, MIXERCONTROLDETAILS* details, DWORD flags);
extern "C" LUMO_PLATFORM_API UINT mixerSetControlDetails(HMIXER mixer, MIXERCONTROLDETAILS* details, DWORD flags);

// Mixer sources (see above). Returns a source id (> 0), 0 when it cannot be added.
using PlatformMixerRenderProc = void (*)(void* user, float* mix, int frames);
extern "C" LUMO_PLATFORM_API int PlatformMixerAddSource(PlatformMixerRenderProc render, void* user);
// After this returns the source is never called again.
extern "C" LUMO_PLATFORM_API void PlatformMixerRemoveSource(int id);
// Tests: with the layer headless no audio device runs, and this renders the next
// `frames` stereo frames of the mix into `out` (16-bit interleaved), advancing every
// playing buffer as the device would.
extern "C" LUMO_PLATFORM_API void PlatformTestRenderAudio(int16_t* out, int frames);
