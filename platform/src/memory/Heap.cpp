// The process heap over the C library's allocator.
#include "platform/memory.h"

#include <malloc.h>

#include "platform/errors.h"

namespace {

// A handle of its own, never null and never another object's.
HANDLE const kProcessHeap = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x48454150));

}  // namespace

extern "C" HANDLE GetProcessHeap(void) { return kProcessHeap; }

extern "C" size_t HeapCompact(HANDLE heap, DWORD)
{
    if (heap != kProcessHeap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Every arena, its middle included: the allocator otherwise gives back only the
    // free top of the main arena.
    malloc_trim(0);
    return mallinfo2().fordblks;
}
