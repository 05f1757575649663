/*
 * Checks the platform clocks against a manually driven time, then briefly against the real one.
 * The fixture sets the manual clock before each of its tests and afterwards restores the real
 * clock and drops pending injected failures, since both would otherwise carry over into later
 * tests. Manual time is given in microseconds, and the readers convert it to milliseconds, counter
 * ticks or cycles.
 */
#include "platform/testing.h"
#include "platform/time.h"

#include <gtest/gtest.h>

namespace {

class ManualClock : public ::testing::Test {
protected:
    void SetUp() override { PlatformTestUseManualClock(5'000'000'000ull); }  // 5000 s
    void TearDown() override
    {
        PlatformTestUseRealClock();
        PlatformTestClearFailures();
    }
};

TEST_F(ManualClock, EveryClockReadsTheInjectedTimeAndSleepAdvancesIt)
{
    LARGE_INTEGER frequency{}, before{}, after{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    EXPECT_EQ(timeGetTime(), 5'000'000u);
    EXPECT_EQ(GetTickCount(), 5'000'000u);
    uint64_t cycles = ReadTimeStampCounter();

    Sleep(250);
    PlatformTestAdvanceClock(1500);  // 1.5 ms more
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    // 250 ms of sleep and 1.5 ms of advance make 251.5 ms, and the millisecond clock drops the
    // fraction.
    EXPECT_EQ(timeGetTime(), 5'000'251u);
    // 0.2515 s in counter ticks, written in integers so that it holds for the reported frequency.
    EXPECT_EQ(after.QuadPart - before.QuadPart, frequency.QuadPart * 2515 / 10000);
    // 251,500 microseconds at 1000 cycles each.
    EXPECT_EQ(ReadTimeStampCounter() - cycles, 251'500'000u);
}

TEST_F(ManualClock, MillisecondClockWrapsModulo32Bits)
{
    // Starts 10 ms before the 32-bit limit, so sleeping 20 ms leaves the clock at 10.
    PlatformTestUseManualClock((0x100000000ull - 10) * 1000);
    DWORD start = timeGetTime();
    Sleep(20);
    EXPECT_EQ(timeGetTime(), 10u);
    // Unsigned subtraction survives the wrap: 10 - 4294967286 is 20 modulo 2^32.
    EXPECT_EQ(static_cast<DWORD>(timeGetTime() - start), 20u);
}

TEST_F(ManualClock, InjectedCounterFailuresAreReportedAndClear)
{
    PlatformTestFailCall("QueryPerformanceFrequency", 1, 0);
    PlatformTestFailCall("ReadTimeStampCounter", 1, 0);
    LARGE_INTEGER frequency{};
    // A nonzero start shows that the failing call itself writes the 0.
    frequency.QuadPart = 7;
    EXPECT_FALSE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 0);
    EXPECT_EQ(ReadTimeStampCounter(), 0u);
    // Only the next call was to fail.
    EXPECT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_GT(frequency.QuadPart, 0);
    EXPECT_NE(ReadTimeStampCounter(), 0u);
}

TEST(RealClock, IsMonotonicAndTimerPeriodsAreAccepted)
{
    LARGE_INTEGER a{}, b{};
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    DWORD t0 = timeGetTime();
    Sleep(2);
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    EXPECT_GT(b.QuadPart, a.QuadPart);
    EXPECT_GE(static_cast<DWORD>(timeGetTime() - t0), 2u);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
}

}  // namespace
