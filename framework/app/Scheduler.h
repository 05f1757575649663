#pragma once
// The state of the fixed-step scheduler: the time bank that pays for updates, the
// phase of the current step, the pace of drawing and the counters of the run.
#include <atomic>
#include <cstdint>

namespace Lumo {

struct Scheduler {
    int32_t updatesSinceDraw = 0;
    int32_t frameTime = 10;
    bool drawing = false;
    bool needsDraw = true;
    double timeBank = 0;
    uint32_t lastBankTime = 0;
    uint32_t lastResetTime = 0;
    int32_t sleepCount = 0;
    std::atomic<int32_t> drawCount{0};
    int32_t updateCount = 0;
    int32_t schedulerState = 0;
    int32_t stepDepth = 0;
    double speed = 1.0;
    uint32_t lastPresentTime = 0;
    std::atomic<uint32_t> nextDrawTime{0};
    int32_t frameStepMode = 0;
    int32_t drawTime = 0;
    int32_t lastBlitTime = 0;
    std::atomic<bool> forcePresent{false};

    // The bank starts empty from now: time that passed without updates is not caught up.
    void ResetUpdateTimer();
};

}  // namespace Lumo
