#pragma once
// Threads, thread priorities and critical sections.
#include "platform/types.h"

// A recursive lock: the owning thread may enter it again; it is free once every Enter
// has been matched by a Leave. The storage holds the lock itself, so the structure
// must not be copied or moved while initialised.
struct CRITICAL_SECTION {
    alignas(16) unsigned char opaque[64];
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

extern "C" LUMO_PLATFORM_API void InitializeCriticalSection(CRITICAL_SECTION* section);
extern "C" LUMO_PLATFORM_API void EnterCriticalSection(CRITICAL_SECTION* section);
extern "C" LUMO_PLATFORM_API BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
extern "C" LUMO_PLATFORM_API void LeaveCriticalSection(CRITICAL_SECTION* section);
extern "C" LUMO_PLATFORM_API void DeleteCriticalSection(CRITICAL_SECTION* section);

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD STILL_ACTIVE = 0x00000103;

// Starts a thread running start(parameter). The handle stays valid until CloseHandle,
// whether or not the thread has finished; the thread itself never needs joining.
// Security attributes are not used; CREATE_SUSPENDED is not supported (the call fails).
extern "C" LUMO_PLATFORM_API HANDLE CreateThread(void* securityAttributes, size_t stackSize,
                                                 LPTHREAD_START_ROUTINE start, void* parameter, DWORD creationFlags,
                                                 DWORD* threadId);
// The C run-time's form: a detached thread; returns (uintptr_t)-1 on failure.
extern "C" LUMO_PLATFORM_API uintptr_t _beginthread(void (*start)(void* parameter), unsigned stackSize,
                                                    void* parameter);

// Waits for a thread handle to finish (WAIT_OBJECT_0) or the time to pass (WAIT_TIMEOUT).
extern "C" LUMO_PLATFORM_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
extern "C" LUMO_PLATFORM_API BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
extern "C" LUMO_PLATFORM_API BOOL CloseHandle(HANDLE handle);

// A pseudo-handle meaning "the calling thread"; it needs no closing.
extern "C" LUMO_PLATFORM_API HANDLE GetCurrentThread();
extern "C" LUMO_PLATFORM_API DWORD GetCurrentThreadId();

// Priorities are kept per thread and read back as set. The host scheduler is not asked
// to raise a thread (an ordinary user may not), so they are hints only.
extern "C" LUMO_PLATFORM_API int GetThreadPriority(HANDLE thread);
extern "C" LUMO_PLATFORM_API BOOL SetThreadPriority(HANDLE thread, int priority);
