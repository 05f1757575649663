#include "core/HiResTimer.h"
#include "core/Profiler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/testing.h"

using namespace Lumo;

namespace {

// The manual clock makes every counter deterministic: the performance counter ticks
// 10,000,000 per second and the time-stamp counter once per nanosecond.
class ManualClock : public testing::Test {
protected:
    void SetUp() override { PlatformTestUseManualClock(1000000); }
    void TearDown() override
    {
        PlatformTestUseRealClock();
        PlatformTestClearFailures();
    }
};

// Measuring spins on the performance counter, which the manual clock never advances;
// make sure the cached clock exists before the clock is frozen.
int64_t PrimeCpuClock()
{
    PlatformTestUseRealClock();
    int64_t f = CpuCyclesPerSecond();
    PlatformTestUseManualClock(1000000);
    return f;
}

using HiResTimerTest = ManualClock;

TEST_F(HiResTimerTest, ElapsedFollowsTheCounterUntilStopped)
{
    HiResTimer timer;
    EXPECT_EQ(timer.ElapsedMs(), 0.0);
    timer.Start();
    PlatformTestAdvanceClock(2500);  // 2.5 ms
    EXPECT_DOUBLE_EQ(timer.ElapsedMs(), 2.5);
    PlatformTestAdvanceClock(500);
    EXPECT_DOUBLE_EQ(timer.ElapsedMs(), 3.0);
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    PlatformTestAdvanceClock(10000);
    EXPECT_DOUBLE_EQ(timer.ElapsedMs(), 3.0);
    timer.Stop();  // stopping again keeps the frozen value
    EXPECT_DOUBLE_EQ(timer.ElapsedMs(), 3.0);
}

TEST_F(HiResTimerTest, WithoutACounterFrequencyNothingElapses)
{
    PlatformTestFailCall("QueryPerformanceFrequency", 1, 0);
    HiResTimer timer;
    timer.Start();
    PlatformTestAdvanceClock(1000);
    EXPECT_EQ(timer.ElapsedMs(), 0.0);
}

TEST(CpuClock, MeasuresAndCaches)
{
    PlatformTestFailCall("QueryPerformanceFrequency", 1, 0);
    EXPECT_EQ(MeasureCpuClock(), 0);
    PlatformTestFailCall("QueryPerformanceCounter", -1, 0);
    EXPECT_EQ(MeasureCpuClock(), 0);  // a counter that fails does not hang the spin
    PlatformTestClearFailures();

    EXPECT_GT(MeasureCpuClock(), 0);
    int64_t first = CpuCyclesPerSecond();
    EXPECT_GE(first, 1);
    EXPECT_EQ(CpuCyclesPerSecond(), first);
}

// The manual clock answers every read of the performance counter but never moves it
// on: measuring gives up instead of spinning for ever, and the fallback of 1 is kept,
// so the clock is not measured again once time moves. Run in a fresh process (the
// death-test child runs only this test), as the kept value lives for the process.
TEST(CpuClock, GivesUpOnACounterThatDoesNotMoveAndKeepsTheFallback)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            PlatformTestUseManualClock(1000000);
            int64_t frozen = MeasureCpuClock();
            int64_t first = CpuCyclesPerSecond();
            PlatformTestUseRealClock();
            int64_t kept = CpuCyclesPerSecond();
            std::fprintf(stderr, "measured %lld first %lld kept %lld\n", static_cast<long long>(frozen),
                         static_cast<long long>(first), static_cast<long long>(kept));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "measured 0 first 1 kept 1");
}

using ProfilerTest = ManualClock;

TEST_F(ProfilerTest, EmptyRunReportsOnlyTheTotal)
{
    double f = static_cast<double>(PrimeCpuClock());
    Profiler::Start();
    EXPECT_TRUE(Profiler::IsRunning());
    PlatformTestAdvanceClock(1000);  // 1,000,000 cycles
    Profiler::Stop();
    EXPECT_FALSE(Profiler::IsRunning());
    EXPECT_DOUBLE_EQ(Profiler::TotalTime(), 1000000.0 * 1000.0 / f);
    char expected[64];
    std::snprintf(expected, sizeof(expected), "Total Time: %.2f\n", Profiler::TotalTime());
    EXPECT_EQ(Profiler::Report(), expected);
}

TEST_F(ProfilerTest, NestedEntriesCountCallsButOneDuration)
{
    double f = static_cast<double>(PrimeCpuClock());
    static const char kDraw[] = "Draw";
    static const char kUpdate[] = "Update";
    Profiler::Start();
    Profiler::FlushRecord({kDraw, 100, true});
    Profiler::FlushRecord({kDraw, 150, true});
    Profiler::FlushRecord({kDraw, 180, false});
    Profiler::FlushRecord({kDraw, 300, false});
    Profiler::FlushRecord({kDraw, 400, true});
    Profiler::FlushRecord({kDraw, 450, false});
    Profiler::FlushRecord({kUpdate, 10, false});  // no such section: ignored
    PlatformTestAdvanceClock(1000);
    Profiler::Stop();

    const auto& sections = Profiler::Sections();
    ASSERT_EQ(sections.size(), 1u);
    const ProfilerSection& draw = sections.at(kDraw);
    EXPECT_EQ(draw.calls, 3);
    EXPECT_EQ(draw.depth, 0);
    EXPECT_EQ(draw.totalCycles, 250u);
    EXPECT_DOUBLE_EQ(draw.totalTime, 250.0 * 1000.0 / f);
    EXPECT_DOUBLE_EQ(draw.longest, 200.0 * 1000.0 / f);

    char line[256];
    std::snprintf(line, sizeof(line), "Draw (3 calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n",
                  draw.totalTime / Profiler::TotalTime() * 100.0, draw.totalTime, draw.totalTime / 3, draw.longest);
    std::string report = Profiler::Report();
    EXPECT_EQ(report.substr(report.find('\n') + 1), line);
}

TEST_F(ProfilerTest, SectionsAreToldApartByNameAddress)
{
    PrimeCpuClock();
    static const char kFirst[] = "Same";
    static const char kSecond[] = "Same";
    Profiler::Start();
    Profiler::Mark(kFirst, true);
    PlatformTestAdvanceClock(1);
    Profiler::Mark(kSecond, true);
    Profiler::Mark(kFirst, false);
    Profiler::Mark(kSecond, false);
    Profiler::Stop();
    ASSERT_EQ(Profiler::Sections().size(), 2u);
    EXPECT_EQ(Profiler::Sections().at(kFirst).totalCycles, 1000u);

    // Marks outside a run are dropped, and a new run starts empty.
    Profiler::Mark(kFirst, true);
    Profiler::Start();
    Profiler::Stop();
    EXPECT_TRUE(Profiler::Sections().empty());
}

TEST_F(ProfilerTest, FullPendingArrayIsFoldedNotLost)
{
    PrimeCpuClock();
    static const char kLoop[] = "Loop";
    Profiler::Start();
    for (size_t i = 0; i < Profiler::kPendingCapacity; ++i) {
        Profiler::Mark(kLoop, true);
        Profiler::Mark(kLoop, false);
    }
    Profiler::Stop();
    EXPECT_EQ(Profiler::Sections().at(kLoop).calls, static_cast<int32_t>(Profiler::kPendingCapacity));
    EXPECT_EQ(Profiler::Sections().at(kLoop).depth, 0);
}

}  // namespace
