#pragma once
// The process heap: only compaction is declared, which hands the free memory the heap
// still holds (freed blocks between live ones, idle arenas of other threads) back to
// the system, so that a program that has just let go of much can shrink.
#include <cstddef>

#include "platform/types.h"

// The process's one heap.
extern "C" LUMO_PLATFORM_API HANDLE GetProcessHeap(void);

// Gives the heap's whole free pages back to the system. Returns the bytes the heap still
// holds free afterwards (the pieces smaller than a page and the pages at the edges of
// the blocks in use), or 0 with ERROR_INVALID_HANDLE for a handle that is not the
// process heap. Flags are ignored.
extern "C" LUMO_PLATFORM_API size_t HeapCompact(HANDLE heap, DWORD flags);
