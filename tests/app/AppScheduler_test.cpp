// The fixed-step scheduler, the delete queue and the worker threads, on an injected
// clock: Sleep advances the clock instead of waiting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "AppTestSupport.h"
#include "platform/testing.h"
#include "platform/time.h"

using LumoTest::TestApp;

namespace {

// Logs updates ('U') and draw decisions ('D') in order.
class SchedulerApp : public TestApp {
public:
    // Takes the constructing thread as the main one, which is what lets a StopApp call from
    // another thread be told apart and deferred. Loading counts as handled from the start, so most
    // tests run without a worker; the loading test sets the flag back to false first.
    SchedulerApp()
    {
        mainThreadId = GetCurrentThreadId();
        loading.loadingHandled = true;
    }
    void RunUpdate() override
    {
        TestApp::RunUpdate();
        trace += 'U';
    }
    // Logs before calling the base, so a 'D' stands for a frame that was considered, even when the
    // base returns false and presents nothing.
    bool DrawFrame() override
    {
        trace += 'D';
        return TestApp::DrawFrame();
    }
    void OnLoadingFinished() override
    {
        ++loadingFinished;
        finishedOnThread = GetCurrentThreadId();
    }
    // Runs on the worker and does no work beyond noting which thread it is on.
    void RunLoading() override { loadingThreadId = GetCurrentThreadId(); }

    // Steps until the clock moves (the scheduler slept) or the step limit is reached.
    void StepUntilSleep(int limit = 10000)
    {
        // The manual clock stands still while code runs, so a changed time can only mean that a
        // step slept. The limit ends the loop for an app that never sleeps.
        uint32_t start = timeGetTime();
        for (int i = 0; i < limit && timeGetTime() == start; ++i) {
            bool updated = false;
            StepOnce(updated);
        }
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            bool updated = false;
            StepOnce(updated);
        }
    }

    std::string trace;
    int loadingFinished = 0;
    DWORD finishedOnThread = 0;
    // Atomic because the worker writes it while the test reads it from the main thread;
    // finishedOnThread needs no such care, being written on the main thread.
    std::atomic<DWORD> loadingThreadId{0};
};

// Each test starts at the same clock value, and the real clock comes back afterwards so that later
// tests in the same program are not left with a frozen one.
class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { PlatformTestUseManualClock(1000000000ull); }
    void TearDown() override { PlatformTestUseRealClock(); }
};

// Length of the longest unbroken stretch of c, or 0 if it does not occur: "UUDU" gives 2 for 'U'.
// Any other character resets the running count.
size_t LongestRun(const std::string& trace, char c)
{
    size_t best = 0;
    size_t run = 0;
    for (char t : trace) {
        run = t == c ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

}  // namespace

TEST_F(SchedulerTest, RunsOneUpdatePerStepOfRealTimeAndDrawsBetween)
{
    SchedulerApp app;
    uint32_t start = timeGetTime();
    while (app.scheduler.updateCount < 100)
        app.Steps(1);
    uint32_t elapsed = timeGetTime() - start;
    // A hundred updates of 10 ms make 1000 ms; one step of slack either way covers where the first
    // and last update fall against the clock.
    EXPECT_GE(elapsed, 990u);
    EXPECT_LE(elapsed, 1010u);
    // Ahead of time, each update is followed by its draw and a sleep for the rest.
    EXPECT_EQ(LongestRun(app.trace, 'U'), 1u);
    // 100 updates have 99 gaps between them, and each gap needs a sleep.
    EXPECT_GE(app.scheduler.sleepCount, 99);
}

TEST_F(SchedulerTest, CatchesUpAtMostTheCappedBankAfterAStall)
{
    struct Case {
        double speed;
        int catchUp;  // 200 ms of bank in updates of frameTime / speed
        size_t maxBetweenDraws;
    };
    // An update takes 10 ms of real time at speed 1, 5 ms at speed 2 and 20 ms at speed 0.5, so
    // 200 ms hold 20, 40 or 10 of them. The last number is the updates that fit in 100 ms, the
    // longest stretch without a draw.
    for (const Case& c : {Case{1.0, 20, 10}, Case{2.0, 40, 20}, Case{0.5, 10, 5}}) {
        SCOPED_TRACE(c.speed);
        SchedulerApp app;
        app.scheduler.speed = c.speed;
        // Two sleeps bring the scheduler into its on-time rhythm, so the start-up steps do not
        // count towards the catch-up measured below.
        app.StepUntilSleep();
        app.StepUntilSleep();
        app.trace.clear();
        int before = app.scheduler.updateCount;

        // Without the cap, five seconds would mean 500 updates at speed 1 instead of 20.
        PlatformTestAdvanceClock(5000ull * 1000);  // a five-second stall
        app.StepUntilSleep();

        // At most the bank's 200 ms are caught up (one more update may fit the time the
        // scheduler's own sleep added at the end).
        int ran = app.scheduler.updateCount - before;
        EXPECT_GE(ran, c.catchUp);
        EXPECT_LE(ran, c.catchUp + 1);
        EXPECT_LE(LongestRun(app.trace, 'U'), static_cast<size_t>(std::ceil(c.speed * 10)));
        // The lower bound shows that updates really are batched between draws while catching up;
        // one fewer than the maximum is accepted, for example 9 at speed 1.
        EXPECT_GE(LongestRun(app.trace, 'U'), c.maxBetweenDraws - 1);
        EXPECT_NE(app.trace.find('D'), std::string::npos);
    }
}

TEST_F(SchedulerTest, PausedOrStoppedSpeedOnlyHandlesMessages)
{
    for (int mode = 0; mode < 2; ++mode) {
        SchedulerApp app;
        if (mode == 0)
            app.scheduler.speed = 0;
        else
            app.demo.demoPaused = true;
        // Fifty rounds of 20 ms pass a full second, time enough for many updates if either stop
        // condition were ignored.
        for (int i = 0; i < 50; ++i) {
            app.Steps(1);
            PlatformTestAdvanceClock(20 * 1000);
        }
        EXPECT_EQ(app.scheduler.updateCount, 0);
        EXPECT_EQ(app.trace, "");
    }
}

TEST_F(SchedulerTest, PresentsAnUnchangedFrameOncePerSecond)
{
    SchedulerApp app;
    app.tree.drawResult = false;
    // Both times start at the present moment, so the one-second wait is measured from here: 999 ms
    // are still too early and the next millisecond is enough.
    app.scheduler.lastPresentTime = timeGetTime();
    app.scheduler.nextDrawTime = timeGetTime();
    EXPECT_FALSE(app.DrawFrame());
    PlatformTestAdvanceClock(999 * 1000);
    EXPECT_FALSE(app.DrawFrame());
    PlatformTestAdvanceClock(1 * 1000);
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_EQ(app.scheduler.drawCount.load(), 1);
    // Something drawn is presented at once.
    app.tree.drawResult = true;
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_EQ(app.scheduler.drawCount.load(), 2);
}

TEST_F(SchedulerTest, DeleteQueueKeepsWidgetsOfOuterLevelsUntilTheyFlush)
{
    SchedulerApp app;
    // Made-up addresses serve only as identities to compare; there is no widget behind them, so
    // nothing may dereference them.
    auto* outer = reinterpret_cast<Lumo::Widget*>(0x1000);
    auto* inner = reinterpret_cast<Lumo::Widget*>(0x2000);

    app.scheduler.stepDepth = 1;  // inside an outer step
    app.DeleteWidgetLater(outer);
    // An entry remembers the depth at which it was queued and goes only when a flush runs at that
    // depth or a shallower one. The flush at depth 2 therefore keeps outer, queued at 1, but takes
    // inner, queued at 2.
    app.scheduler.stepDepth = 2;  // a modal loop nested in that step
    app.FlushDeleteQueue();
    EXPECT_TRUE(app.tree.deleted.empty());
    app.DeleteWidgetLater(inner);
    app.FlushDeleteQueue();
    ASSERT_EQ(app.tree.deleted.size(), 1u);
    EXPECT_EQ(app.tree.deleted[0], inner);

    app.scheduler.stepDepth = 0;  // the flush at the end of the run takes the rest
    app.FlushDeleteQueue();
    ASSERT_EQ(app.tree.deleted.size(), 2u);
    EXPECT_EQ(app.tree.deleted[1], outer);
}

TEST_F(SchedulerTest, StopFromAnotherThreadTakesEffectAtTheNextScheduledFrame)
{
    SchedulerApp app;
    // The join comes before the checks, so the flags are read after the other thread has finished.
    // Its call only leaves a request; ScheduleFrame on the main thread carries it out.
    std::thread other([&app] { app.StopApp(); });
    other.join();
    EXPECT_TRUE(app.deferredStop);
    EXPECT_FALSE(app.shuttingDown);
    app.scheduler.schedulerState = 1;
    app.ScheduleFrame(true);
    EXPECT_TRUE(app.shuttingDown);
    EXPECT_TRUE(app.leaveLoops);
    // Starts as true to prove that StepOnce clears it even when it refuses to step.
    bool updated = true;
    EXPECT_FALSE(app.StepOnce(updated));
    EXPECT_FALSE(updated);
}

TEST_F(SchedulerTest, LoadingThreadFinishesOnTheMainThreadOnce)
{
    SchedulerApp app;
    app.loading.loadingHandled = false;
    app.LaunchLoadingThread();
    app.LaunchLoadingThread();  // only once
    EXPECT_TRUE(app.loading.loadingThrottle);
    // No tasks are counted yet, so the progress is 0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(app.LoadingProgress(), 0.0);
    app.loading.loadingTasksTotal = 4;
    app.loading.loadingTasksDone = 1;
    EXPECT_DOUBLE_EQ(app.LoadingProgress(), 0.25);
    while (!app.loading.loadingDone)
        std::this_thread::yield();
    // The worker only marks itself done; the first update attempt on the main thread calls
    // OnLoadingFinished, and the second shows that it is not called again.
    EXPECT_TRUE(app.TryRunUpdate());
    EXPECT_TRUE(app.TryRunUpdate());
    EXPECT_EQ(app.loadingFinished, 1);
    EXPECT_EQ(app.finishedOnThread, GetCurrentThreadId());
    EXPECT_NE(app.loadingThreadId.load(), GetCurrentThreadId());
    EXPECT_FALSE(app.loading.loadingThrottle);
    // The counters still say 1 of 4, so a finished load reports 1.0 regardless of them.
    EXPECT_DOUBLE_EQ(app.LoadingProgress(), 1.0);
    app.AwaitLoadingThread();
}

TEST_F(SchedulerTest, SingleStepModesRunOneUpdateAndDrawThenOnlySleep)
{
    SchedulerApp app;
    app.StepUntilSleep();
    app.trace.clear();
    int before = app.scheduler.updateCount;
    app.scheduler.schedulerState = 1;
    // Mode 1 asks for a single update with its draw and then moves on to mode 2, which holds the
    // game still.
    app.scheduler.frameStepMode = 1;
    app.Steps(1);
    EXPECT_EQ(app.scheduler.updateCount, before + 1);
    EXPECT_EQ(app.trace, "UD");
    EXPECT_EQ(app.scheduler.frameStepMode, 2);

    uint32_t t = timeGetTime();
    app.scheduler.schedulerState = 1;
    app.Steps(1);
    // In mode 2 the step sleeps for one whole frame time, and the unchanged trace shows that it
    // neither updated nor drew.
    EXPECT_EQ(timeGetTime() - t, static_cast<uint32_t>(app.scheduler.frameTime));
    EXPECT_EQ(app.trace, "UD");
}

TEST_F(SchedulerTest, RunAfterStopReturnsAtOnceAndStopRunsOnce)
{
    struct CountingApp : SchedulerApp {
        void OnShutdownStart() override { ++stops; }
        void SaveSettings() override { ++saves; }
        int stops = 0;
        int saves = 0;
    } app;
    // Called on the main thread, so the stop takes effect at once instead of being deferred. The
    // second call must not reach OnShutdownStart again.
    app.StopApp();
    app.StopApp();
    EXPECT_EQ(app.stops, 1);
    // After a stop, Run returns before its settings are saved, and Init gives 0 without creating a
    // window.
    app.Run();
    EXPECT_EQ(app.saves, 0);
    EXPECT_EQ(app.Init(), 0);
    EXPECT_EQ(app.mainWindow, nullptr);
}
