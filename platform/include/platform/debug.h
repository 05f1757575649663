#pragma once
// Debugger output. With no debugger to receive it, the text goes to standard error.
#include "platform/types.h"

extern "C" LUMO_PLATFORM_API void OutputDebugStringA(const char* text);

// The last lines of debug output (about the last 4 KB, from the start of a line), for a
// crash report: copied into `text` (cut to fit, terminated) without the heap or a lock,
// so the crash handler may call it. Returns the length copied.
extern "C" LUMO_PLATFORM_API size_t PlatformRecentDebugOutput(char* text, size_t size);
