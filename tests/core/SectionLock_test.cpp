/*
 * Four threads raise one plain counter inside a lock that they enter twice per step, so the total
 * proves both exclusion and re-entry. A second test checks formatted debug text on stderr.
 */
#include "core/Debug.h"
#include "core/SectionLock.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(SectionLock, GuardsSharedDataAcrossThreadsAndReenters)
{
    Lumo::SectionLock lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                EnterCriticalSection(&lock.critSect);
                EnterCriticalSection(&lock.critSect);  // the owner may enter again
                ++counter;
                // Each enter needs its own leave; the section is free for other threads after the
                // second.
                LeaveCriticalSection(&lock.critSect);
                LeaveCriticalSection(&lock.critSect);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 40000);
}

TEST(DebugPrintf, FormatsToTheDebuggerOutput)
{
    testing::internal::CaptureStderr();
    Lumo::DebugPrintf("%s: %d\n", "frames", 60);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "frames: 60\n");
}

}  // namespace
