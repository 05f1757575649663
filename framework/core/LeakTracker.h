#pragma once

#include <cstdint>
#include <map>

#include "core/SectionLock.h"

namespace Lumo {

// A table of live allocations that can be written out as a leak report, to the
// debugger output and to "mem_leaks.txt" in the working folder. Nothing enters the
// table unless an allocation hook records it; by default it stays empty and no report
// is written.
class LeakTracker {
public:
    struct AllocationRecord {
        int32_t size = 0;
        char fileName[260] = {};
        int32_t line = 0;
    };

    LeakTracker();
    ~LeakTracker();
    LeakTracker(const LeakTracker&) = delete;
    LeakTracker& operator=(const LeakTracker&) = delete;

    // The process-wide tracker; its exit hook runs among the global destructors.
    static LeakTracker& Global();

    void AddAllocation(uintptr_t address, int32_t size, const char* fileName, int32_t line);
    void RemoveAllocation(uintptr_t address);
    void SetDumpAtExit(bool dump);

    void DumpLeaks();
    // Exit hook: dumps when asked to, then stops tracking.
    void AtExit();

    bool IsAlive() const { return alive; }

private:
    std::map<uintptr_t, AllocationRecord> allocations;
    SectionLock lock;
    bool alive = false;
    bool dumpAtExit = false;
};

}  // namespace Lumo
