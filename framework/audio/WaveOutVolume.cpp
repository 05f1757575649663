/*
 * Reads or sets the wave-out volume through the system mixer: the device is opened, its wave-out
 * line is looked up by component type, that line's volume control is found, and the control's
 * value is then read or written. Each step runs only if the one before it succeeded, because it
 * needs the ID that step returned.
 */
#include "audio/WaveOutVolume.h"

#include "platform/mixer.h"

namespace Lumo {

bool WaveOutVolume(bool write, DWORD* value)
{
    HMIXER mixer = nullptr;
    if (mixerOpen(&mixer, 0, 0, 0, 0) != MMSYSERR_NOERROR)
        return false;
    MIXERLINEA line{};
    line.cbStruct = sizeof(line);
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    MIXERCONTROLA control{};
    control.cbStruct = sizeof(control);
    MIXERLINECONTROLSA controls{};
    controls.cbStruct = sizeof(controls);
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof(control);
    controls.pamxctrl = &control;
    // *value is read here in both modes, so it must be initialised even before a read.
    MIXERCONTROLDETAILS_UNSIGNED detail{*value};
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof(details);
    details.cChannels = 1;
    details.cbDetails = sizeof(detail);
    details.paDetails = &detail;
    bool ok = mixerGetLineInfoA(mixer, &line, MIXER_GETLINEINFOF_COMPONENTTYPE) == MMSYSERR_NOERROR;
    if (ok) {
        controls.dwLineID = line.dwLineID;
        ok = mixerGetLineControlsA(mixer, &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE) == MMSYSERR_NOERROR;
    }
    if (ok) {
        details.dwControlID = control.dwControlID;
        if (write)
            ok = mixerSetControlDetails(mixer, &details, MIXER_SETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR;
        else if ((ok = mixerGetControlDetailsA(mixer, &details, MIXER_GETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR))
            *value = detail.dwValue;
    }
    // Reached on success and failure alike once the open has succeeded, so the mixer handle is not
    // leaked.
    mixerClose(mixer);
    return ok;
}

}  // namespace Lumo
