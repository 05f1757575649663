#pragma once
// Named mutexes across processes: the single-instance lock. Creating an owned mutex
// whose name another process holds succeeds and reports ERROR_ALREADY_EXISTS, as the
// callers expect. Behind it is a lock file in the user's runtime folder; the lock is
// released when the handle is closed or the process ends. Registered window messages
// broadcast with PostMessageA(HWND_BROADCAST, ...) reach the other processes' windows
// through the notify channel kept beside it.
#include "platform/types.h"

extern "C" LUMO_PLATFORM_API HANDLE CreateMutexA(void* securityAttributes, BOOL initialOwner, const char* name);
extern "C" LUMO_PLATFORM_API BOOL ReleaseMutex(HANDLE mutex);
