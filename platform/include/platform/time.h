#pragma once
// Clocks and sleeping. All clocks are monotonic and can be replaced by an injected
// clock from platform/testing.h.
#include "platform/types.h"

using MMRESULT = UINT;
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;

// Milliseconds since an arbitrary start; wraps modulo 2^32.
extern "C" LUMO_PLATFORM_API DWORD timeGetTime();
extern "C" LUMO_PLATFORM_API DWORD GetTickCount();

// The high-resolution performance counter; the frequency is fixed for the run.
extern "C" LUMO_PLATFORM_API BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
extern "C" LUMO_PLATFORM_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

extern "C" LUMO_PLATFORM_API void Sleep(DWORD milliseconds);

// Timer resolution requests. The system timer is already fine-grained here; a period
// of 0 is refused as on the original platform.
extern "C" LUMO_PLATFORM_API MMRESULT timeBeginPeriod(UINT period);
extern "C" LUMO_PLATFORM_API MMRESULT timeEndPeriod(UINT period);

// The processor's cycle counter (a free-running 64-bit count). Where the processor
// has none, or a test injects its failure, it reads 0.
extern "C" LUMO_PLATFORM_API uint64_t ReadTimeStampCounter();
