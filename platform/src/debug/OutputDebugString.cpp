#include "platform/debug.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

// The last debug output, kept for crash reports: a ring of bytes and the count ever
// written. Writers take the lock; the crash handler reads without it (a line being
// written at the fault may come out torn, nothing worse).
constexpr size_t kRecentSize = 4096;
char gRecent[kRecentSize];
std::atomic<uint64_t> gWritten{0};
std::mutex gRecentLock;

}  // namespace

extern "C" void OutputDebugStringA(const char* text)
{
    if (text == nullptr)
        return;
    std::fputs(text, stderr);
    std::fflush(stderr);
    std::lock_guard<std::mutex> lock(gRecentLock);
    uint64_t written = gWritten.load(std::memory_order_relaxed);
    for (const char* p = text; *p != '\0'; ++p)
        gRecent[written++ % kRecentSize] = *p;
    gWritten.store(written, std::memory_order_release);
}

extern "C" size_t PlatformRecentDebugOutput(char* text, size_t size)
{
    if (text == nullptr || size == 0)
        return 0;
    uint64_t written = gWritten.load(std::memory_order_acquire);
    uint64_t start = written > kRecentSize ? written - kRecentSize : 0;
    // Less than the whole ring may fit; then the latest part.
    if (written - start > size - 1)
        start = written - (size - 1);
    // Begin at a line: after the first line feed, unless the text starts the output.
    if (start > 0) {
        uint64_t at = start + 1;
        while (at < written && gRecent[(at - 1) % kRecentSize] != '\n')
            ++at;
        start = at;
    }
    size_t length = 0;
    for (uint64_t at = start; at < written; ++at)
        text[length++] = gRecent[at % kRecentSize];
    text[length] = '\0';
    return length;
}
