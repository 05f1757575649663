#pragma once
// Symbol names: turning a linker's decorated name back into the source's.
#include "platform/types.h"

// Flags are accepted and ignored: the whole name is always given. Returns the length
// of the text written to `out` (terminated, cut to `size`), or 0 when `name` is not a
// decorated name this system knows.
extern "C" LUMO_PLATFORM_API DWORD UnDecorateSymbolName(const char* name, char* out, DWORD size, DWORD flags);
