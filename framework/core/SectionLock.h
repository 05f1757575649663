#pragma once

#include "platform/threads.h"

namespace Lumo {

// Owns one critical section for its whole life. Users enter and leave it directly:
// EnterCriticalSection(&lock.critSect) ... LeaveCriticalSection(&lock.critSect).
class SectionLock {
public:
    SectionLock();
    ~SectionLock();
    SectionLock(const SectionLock&) = delete;
    SectionLock& operator=(const SectionLock&) = delete;

    CRITICAL_SECTION critSect;
};

}  // namespace Lumo
