/*
 * Measures named code sections by queuing cheap time-stamped records and folding them into
 * per-section totals later. Mark appends to the pending list, FlushAll empties it through
 * FlushRecord in the order of arrival, and Stop folds the rest and converts cycles to
 * milliseconds. Report, TotalTime and Sections read that result, so they belong after Stop. All of
 * it shares one static state.
 */
#include "core/Profiler.h"

#include "core/Strings.h"
#include "core/HiResTimer.h"
#include "platform/time.h"

namespace Lumo {

namespace {

struct ProfilerState {
    bool running = false;
    uint64_t startStamp = 0;
    uint64_t flushCycles = 0;
    double totalTime = 0;
    std::vector<ProfilerRecord> pending;
    std::map<const char*, ProfilerSection> sections;
};

ProfilerState& State()
{
    static ProfilerState state;
    return state;
}

}  // namespace

void Profiler::Start()
{
    ProfilerState& s = State();
    s.sections.clear();
    s.pending.clear();
    s.flushCycles = 0;
    s.running = true;
    // Read last, so that clearing the old data is not part of the measured run.
    s.startStamp = ReadTimeStampCounter();
}

void Profiler::Stop()
{
    ProfilerState& s = State();
    uint64_t now = ReadTimeStampCounter();
    FlushAll();
    s.running = false;
    double f = static_cast<double>(CpuCyclesPerSecond());
    s.totalTime = static_cast<double>(now - s.flushCycles - s.startStamp) * 1000.0 / f;
    for (auto& entry : s.sections) {
        ProfilerSection& section = entry.second;
        section.totalTime = static_cast<double>(section.totalCycles) * 1000.0 / f;
        // longest is converted in place, unlike totalTime, which is derived from totalCycles; Stop
        // must therefore run once per Start.
        section.longest = section.longest * 1000.0 / f;
    }
}

bool Profiler::IsRunning() { return State().running; }

void Profiler::Mark(const char* name, bool begin)
{
    ProfilerState& s = State();
    if (!s.running)
        return;
    // Flushing comes before the new stamp is taken, so a section starting here does not include
    // that cost. Sections already open do.
    if (s.pending.size() >= kPendingCapacity)
        FlushAll();
    s.pending.push_back(ProfilerRecord{name, ReadTimeStampCounter(), begin});
}

void Profiler::FlushRecord(const ProfilerRecord& record)
{
    auto& sections = State().sections;
    if (record.begin) {
        ProfilerSection& section = sections[record.name];
        ++section.calls;
        // Only the outermost level of a recursive section is timed. Enters at 100 and 150 with
        // leaves at 180 and 300 give 2 calls and 200 cycles. A section never left adds a call but
        // no time.
        if (section.depth++ == 0)
            section.startStamp = record.stamp;
        return;
    }
    auto it = sections.find(record.name);
    if (it == sections.end())
        return;
    ProfilerSection& section = it->second;
    if (--section.depth == 0) {
        uint64_t duration = record.stamp - section.startStamp;
        section.totalCycles += duration;
        if (static_cast<double>(duration) > section.longest)
            section.longest = static_cast<double>(duration);
    }
}

void Profiler::FlushAll()
{
    ProfilerState& s = State();
    uint64_t begin = ReadTimeStampCounter();
    for (const ProfilerRecord& record : s.pending)
        FlushRecord(record);
    s.pending.clear();
    s.flushCycles += ReadTimeStampCounter() - begin;
}

std::string Profiler::Report()
{
    const ProfilerState& s = State();
    std::string report = FormatString("Total Time: %.2f\n", s.totalTime);
    for (const auto& entry : s.sections) {
        const ProfilerSection& section = entry.second;
        // Sections are created only by a begin record, so calls is at least 1 in the average.
        report += FormatString("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", entry.first,
                               section.calls, section.totalTime / s.totalTime * 100.0, section.totalTime,
                               section.totalTime / section.calls, section.longest);
    }
    return report;
}

double Profiler::TotalTime() { return State().totalTime; }

// The reference is to the live map, which the next Start clears.
const std::map<const char*, ProfilerSection>& Profiler::Sections() { return State().sections; }

}  // namespace Lumo
