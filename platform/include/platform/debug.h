#pragma once
// Debugger output. With no debugger to receive it, the text goes to standard error.
#include "platform/types.h"

extern "C" LUMO_PLATFORM_API void OutputDebugStringA(const char* text);
