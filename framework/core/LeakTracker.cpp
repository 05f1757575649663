/*
 * Keeps a map from address to allocation record and writes whatever is still in it as a leak
 * report. Adding, removing, dumping and the exit hook do nothing once alive is false, and each
 * holds the same section while it touches the map. The destructor runs AtExit, which dumps first
 * if asked and only then clears the map, since the report is read from it.
 */
#include "core/LeakTracker.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "core/Strings.h"
#include "platform/debug.h"

namespace Lumo {

namespace {

// Holds the section for the current scope.
class Hold {
public:
    explicit Hold(SectionLock& theLock) : lock(theLock) { EnterCriticalSection(&lock.critSect); }
    ~Hold() { LeaveCriticalSection(&lock.critSect); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    SectionLock& lock;
};

}  // namespace

LeakTracker::LeakTracker() : alive(true) {}

LeakTracker::~LeakTracker() { AtExit(); }

LeakTracker& LeakTracker::Global()
{
    static LeakTracker tracker;
    return tracker;
}

void LeakTracker::AddAllocation(uintptr_t address, int32_t size, const char* fileName, int32_t line)
{
    if (!alive)
        return;
    Hold hold(lock);
    // An address recorded twice keeps one entry, with the later size, file and line.
    AllocationRecord& record = allocations[address];
    record.size = size;
    // Names over 259 characters are cut to fit the record, and a null name becomes an empty one.
    std::snprintf(record.fileName, sizeof(record.fileName), "%s", fileName != nullptr ? fileName : "");
    record.line = line;
}

void LeakTracker::RemoveAllocation(uintptr_t address)
{
    if (!alive)
        return;
    Hold hold(lock);
    allocations.erase(address);
}

void LeakTracker::SetDumpAtExit(bool dump) { dumpAtExit = dump; }

void LeakTracker::DumpLeaks()
{
    if (!alive)
        return;
    Hold hold(lock);
    std::FILE* file = std::fopen("mem_leaks.txt", "w");
    // Without the file nothing goes to the debugger either; hold releases the section on this path
    // too.
    if (file == nullptr)
        return;

    std::time_t now = std::time(nullptr);
    std::string header = FormatString("Memory Leak Report for %s\n", std::asctime(std::localtime(&now)));
    std::fputs(header.c_str(), file);
    OutputDebugStringA("\n");
    OutputDebugStringA(header.c_str());

    int64_t total = 0;
    for (const auto& entry : allocations) {
        const AllocationRecord& record = entry.second;
        std::string line = FormatString("%s(%d) : Leak %d byte%s\n", record.fileName, record.line, record.size,
                                        record.size > 1 ? "s" : "");
        OutputDebugStringA(line.c_str());
        std::fputs(line.c_str(), file);
        total += record.size;
    }

    const char* dashes = "-----------------------------------------------------------\n";
    std::fputs(dashes, file);
    OutputDebugStringA(dashes);

    // The KB figure is rounded down: 1500 bytes print as 1KB.
    std::string footer = FormatString("Total Unfreed: %lld bytes (%lldKB)\n\n", static_cast<long long>(total),
                                      static_cast<long long>(total / 1024));
    OutputDebugStringA(footer.c_str());
    std::fputs(footer.c_str(), file);
    std::fclose(file);
}

void LeakTracker::AtExit()
{
    if (!alive)
        return;
    if (dumpAtExit)
        DumpLeaks();
    Hold hold(lock);
    // With alive cleared, a second AtExit, such as the destructor's after an explicit call,
    // returns at once.
    alive = false;
    allocations.clear();
}

}  // namespace Lumo
