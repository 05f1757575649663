#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Lumo {

// A section boundary waiting to be folded into its section.
struct ProfilerRecord {
    const char* name;  // sections are told apart by this address, not by the text
    uint64_t stamp;    // time-stamp counter
    bool begin;        // true when the section is entered
};

struct ProfilerSection {
    uint64_t startStamp = 0;
    uint64_t totalCycles = 0;
    double totalTime = 0;  // milliseconds, after Stop
    double longest = 0;    // cycles while running, milliseconds after Stop
    int32_t depth = 0;
    int32_t calls = 0;
};

// Sums time-stamp-counter cycles per named section between Start and Stop. Belongs to
// the main thread; nothing is locked.
class Profiler {
public:
    // Pending records are folded once this many have gathered.
    static constexpr size_t kPendingCapacity = 4096;

    static void Start();
    static void Stop();
    static bool IsRunning();
    static std::string Report();

    // Marks entering (begin) or leaving a section while the profiler runs. The name
    // must stay valid until the report is made.
    static void Mark(const char* name, bool begin);
    static void FlushRecord(const ProfilerRecord& record);
    static void FlushAll();

    // Milliseconds of the last run, and its sections in report order.
    static double TotalTime();
    static const std::map<const char*, ProfilerSection>& Sections();
};

}  // namespace Lumo
