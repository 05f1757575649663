#pragma once
#include "platform/types.h"

namespace Lumo {

// Reads or writes the volume of the wave-out line of mixer device 0 (0 to 0xFFFF).
// False when there is no such control; a failed read leaves *value alone.
bool WaveOutVolume(bool write, DWORD* value);

}  // namespace Lumo
