#include "core/HiResTimer.h"

#include "platform/threads.h"
#include "platform/time.h"

namespace Lumo {

namespace {

int64_t ReadCounter()
{
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

bool TryReadCounter(int64_t* value)
{
    LARGE_INTEGER count{};
    if (!QueryPerformanceCounter(&count))
        return false;
    *value = count.QuadPart;
    return true;
}

int64_t& CachedCpuClock()
{
    static int64_t cycles = 0;
    return cycles;
}

}  // namespace

HiResTimer::HiResTimer()
{
    LARGE_INTEGER f{};
    if (QueryPerformanceFrequency(&f))
        frequency = f.QuadPart;
}

HiResTimer& HiResTimer::Global()
{
    static HiResTimer timer;
    return timer;
}

void HiResTimer::Start()
{
    running = true;
    startCount = ReadCounter();
}

void HiResTimer::Stop()
{
    if (!running)
        return;
    Compute();
    running = false;
}

double HiResTimer::ElapsedMs()
{
    if (running)
        Compute();
    return elapsed;
}

void HiResTimer::Compute()
{
    // Without a counter frequency there is no time to report.
    if (frequency <= 0) {
        elapsed = 0;
        return;
    }
    int64_t ticks = (ReadCounter() - startCount) * 1000;
    elapsed = static_cast<double>(ticks) / static_cast<double>(frequency);
}

int64_t MeasureCpuClock()
{
    HANDLE thread = GetCurrentThread();
    int oldPriority = GetThreadPriority(thread);
    SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST);

    LARGE_INTEGER frequency{};
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) {
        SetThreadPriority(thread, oldPriority);
        return 0;
    }
    int64_t now = 0;
    if (!TryReadCounter(&now)) {
        SetThreadPriority(thread, oldPriority);
        return 0;
    }
    int64_t target = now + frequency.QuadPart / 100;
    uint64_t startCycles = ReadTimeStampCounter();
    // A counter that stops answering, or answers but does not move (a frozen or broken
    // clock), would keep this loop spinning for ever. Every clock may be frozen alike, so
    // the bound is a number of reads: 10 ms take well under a million of them on any
    // machine this runs on, and the limit ends the spin within about a second even on a
    // slow one. Giving up reports no clock, like a missing counter.
    constexpr int64_t kMaxCounterReads = int64_t{1} << 24;
    bool counting = true;
    int64_t reads = 0;
    while (now < target && counting) {
        if (++reads > kMaxCounterReads) {
            counting = false;
            break;
        }
        counting = TryReadCounter(&now);
    }
    uint64_t endCycles = ReadTimeStampCounter();
    if (!counting) {
        SetThreadPriority(thread, oldPriority);
        return 0;
    }

    SetThreadPriority(thread, oldPriority);
    return static_cast<int64_t>(endCycles - startCycles) * 100;
}

int64_t CpuCyclesPerSecond()
{
    int64_t& cached = CachedCpuClock();
    if (cached > 0)
        return cached;
    int64_t measured = MeasureCpuClock();
    cached = measured > 0 ? measured : 1;
    return cached;
}

}  // namespace Lumo
