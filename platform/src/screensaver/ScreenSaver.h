#pragma once
// The screensaver answers of SystemParametersInfoA (window area).
#include "platform/types.h"

namespace LumoPlatform {

// Fills *value for SPI_GETSCREENSAVETIMEOUT, SPI_GETSCREENSAVEACTIVE or
// SPI_GETSCREENSAVERRUNNING; false (last error set) when the system cannot tell.
bool ScreenSaverParameter(UINT action, void* value);

}  // namespace LumoPlatform
