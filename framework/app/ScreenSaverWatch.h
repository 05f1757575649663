#pragma once
// The state of the screensaver watch: whether the system screensaver runs, and what
// the filter of screensaver mode has seen of the user so far.
#include <atomic>
#include <cstdint>

#include "platform/types.h"

namespace Lumo {

struct ScreenSaverWatch {
    // Set by the screensaver watch while the system screensaver runs: no update, no draw.
    std::atomic<bool> screenSaverActive{false};
    // The watch: when it last ran and last read the system's settings, the delay it
    // waits for (the system's less 2 seconds, at least 1) and whether the system's
    // screensaver is enabled at all.
    uint32_t lastWatch = 0;
    uint32_t lastSettingsRead = 0;
    int32_t timeout = 60000;
    bool enabled = true;
    // Screensaver filter state.
    bool saverClosing = false;
    POINT saverCursor{0, 0};
    int32_t saverMoves = 0;
    uint32_t saverMonitorPowerTime = 0;
    bool saverFirstCreate = true;
};

}  // namespace Lumo
