#pragma once

#include <cstdint>

namespace Lumo {

// A millisecond stopwatch on the high-resolution performance counter.
class HiResTimer {
public:
    HiResTimer();

    // The framework's one stopwatch (the frame-rate overlay runs on it).
    static HiResTimer& Global();

    void Start();
    void Stop();
    // Reads the counter again while running; after Stop the frozen value.
    double ElapsedMs();
    void Compute();

    bool IsRunning() const { return running; }

private:
    int64_t frequency = 0;
    int64_t startCount = 0;
    double elapsed = 0;
    bool running = false;
};

// Time-stamp-counter cycles per second measured over 10 ms of the performance
// counter; 0 when the system has no performance counter or it does not advance within
// a bounded number of reads.
int64_t MeasureCpuClock();
// The measured clock, measured once and kept; never below 1.
int64_t CpuCyclesPerSecond();

}  // namespace Lumo
