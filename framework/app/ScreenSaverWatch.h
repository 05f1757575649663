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
    // Screensaver filter state.
    bool saverClosing = false;
    POINT saverCursor{0, 0};
    int32_t saverMoves = 0;
    uint32_t saverMonitorPowerTime = 0;
    bool saverFirstCreate = true;
};

}  // namespace Lumo
