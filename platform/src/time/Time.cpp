/*
 * Supplies the Windows clocks, performance counter, sleep and cycle counter, mostly by scaling
 * NowNanoseconds to the unit each call promises. The context can switch to a manual clock; Sleep
 * then adds to that clock instead of waiting, so tests need not spend real time.
 */
#include "platform/time.h"

#include "core/Context.h"

#include <ctime>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

using namespace LumoPlatform;

namespace {
// The performance counter ticks in 100 ns units.
constexpr int64_t kPerformanceFrequency = 10000000;
}  // namespace

// The cast keeps the low 32 bits, so the count wraps after about 49.7 days. Unsigned subtraction
// of two readings still gives the right interval across one wrap.
extern "C" DWORD timeGetTime() { return static_cast<DWORD>(NowNanoseconds() / 1000000ull); }

extern "C" DWORD GetTickCount() { return static_cast<DWORD>(NowNanoseconds() / 1000000ull); }

extern "C" BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (count == nullptr) {
        return FALSE;
    }
    if (ShouldFail("QueryPerformanceCounter")) {
        count->QuadPart = 0;
        return FALSE;
    }
    // Must match kPerformanceFrequency: 2,500 ns gives 25 ticks, and 25 / 10,000,000 s is 2.5
    // microseconds again.
    count->QuadPart = static_cast<LONGLONG>(NowNanoseconds() / 100ull);
    return TRUE;
}

extern "C" BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (frequency == nullptr) {
        return FALSE;
    }
    if (ShouldFail("QueryPerformanceFrequency")) {
        frequency->QuadPart = 0;
        return FALSE;
    }
    frequency->QuadPart = kPerformanceFrequency;
    return TRUE;
}

extern "C" void Sleep(DWORD milliseconds)
{
    Context& c = Ctx();
    if (c.manualClock.load(std::memory_order_acquire)) {
        // Sleep(5) moves the manual clock by 5,000,000 ns and returns after a yield.
        c.manualNanoseconds.fetch_add(static_cast<uint64_t>(milliseconds) * 1000000ull, std::memory_order_acq_rel);
        std::this_thread::yield();
        return;
    }
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    // Split because nanosleep wants the nanoseconds below one second: 1500 ms becomes 1 s and
    // 500,000,000 ns.
    timespec request{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    timespec remaining{};
    // A signal can end nanosleep early; the loop then sleeps for just the time left.
    while (nanosleep(&request, &remaining) != 0) {
        request = remaining;
    }
}

// Changes no timer setting; only a period of zero is refused.
extern "C" MMRESULT timeBeginPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

extern "C" MMRESULT timeEndPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

extern "C" uint64_t ReadTimeStampCounter()
{
    if (ShouldFail("ReadTimeStampCounter")) {
        return 0;
    }
    if (Ctx().manualClock.load(std::memory_order_acquire)) {
        // One cycle per nanosecond: a 1 GHz processor on the injected clock.
        return NowNanoseconds();
    }
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    // No cycle counter to read: count nanoseconds, a 1 GHz processor.
    return NowNanoseconds();
#endif
}
