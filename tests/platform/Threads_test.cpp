/*
 * Exercises the Win32-style thread layer: critical sections, thread creation, waiting, exit codes,
 * priorities and handle closing. Each test with a worker passes it the address of a local on its
 * own stack, so the test waits for the thread to end before that local goes away. The wait also
 * orders the worker's writes before the test reads them. Failures of creation are checked last,
 * through an injected error and a refused flag.
 */
#include "platform/errors.h"
#include "platform/testing.h"
#include "platform/threads.h"
#include "platform/time.h"

#include <atomic>
#include <gtest/gtest.h>

namespace {

struct Shared {
    CRITICAL_SECTION section;
    std::atomic<int> stage{0};
    // This and the priority start at values the test does not expect, so a worker that never wrote
    // them fails the checks.
    BOOL otherCouldEnter = TRUE;
    int priorityInThread = 99;
};

DWORD TryTheHeldLock(void* arg)
{
    auto* shared = static_cast<Shared*>(arg);
    // Tries rather than enters, because the test thread holds the section while it waits here
    // without a limit; a blocking enter would deadlock.
    shared->otherCouldEnter = TryEnterCriticalSection(&shared->section);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    shared->priorityInThread = GetThreadPriority(GetCurrentThread());
    return 42;
}

TEST(Threads, CriticalSectionIsRecursiveAndExcludesOtherThreads)
{
    Shared shared;
    InitializeCriticalSection(&shared.section);
    EnterCriticalSection(&shared.section);
    EnterCriticalSection(&shared.section);  // again, on the owning thread
    // Two enters less one leave keep the section owned, which the worker must notice.
    LeaveCriticalSection(&shared.section);

    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, TryTheHeldLock, &shared, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_FALSE(shared.otherCouldEnter);  // still held once
    EXPECT_EQ(shared.priorityInThread, THREAD_PRIORITY_HIGHEST);
    // The priority of the finished thread is still read through its handle, and the
    // calling thread's own is untouched.
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_HIGHEST);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(CloseHandle(thread));
    // The first close ended the handle, so a second one has to report it as invalid.
    EXPECT_FALSE(CloseHandle(thread));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    LeaveCriticalSection(&shared.section);
    EXPECT_TRUE(TryEnterCriticalSection(&shared.section));
    LeaveCriticalSection(&shared.section);
    DeleteCriticalSection(&shared.section);
}

TEST(Threads, PriorityOfTheCallingThreadRoundTrips)
{
    HANDLE self = GetCurrentThread();
    ASSERT_TRUE(SetThreadPriority(self, THREAD_PRIORITY_ABOVE_NORMAL));
    EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_ABOVE_NORMAL);
    EXPECT_FALSE(SetThreadPriority(self, 7));
    EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_ABOVE_NORMAL);
    // Puts the normal priority back, which the critical section test expects of the calling
    // thread.
    ASSERT_TRUE(SetThreadPriority(self, THREAD_PRIORITY_NORMAL));
}

DWORD Block(void* arg)
{
    auto* release = static_cast<std::atomic<bool>*>(arg);
    while (!release->load()) {
        Sleep(1);
    }
    return 7;
}

TEST(Threads, WaitTimesOutOnARunningThreadAndCreationFailuresReport)
{
    std::atomic<bool> release{false};
    HANDLE thread = CreateThread(nullptr, 0, Block, &release, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // A timeout of 0 polls: the worker cannot end before release is set, so the result does not
    // depend on timing.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    release = true;
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);

    PlatformTestFailCall("CreateThread", 1, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(CreateThread(nullptr, 0, Block, &release, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    // The injected failure covered one call, so this null comes from the suspended flag.
    EXPECT_EQ(CreateThread(nullptr, 0, Block, &release, CREATE_SUSPENDED, nullptr), nullptr);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
}

}  // namespace
