/*
 * Holds the state the whole process shares in one Context, reached through Ctx(): injected
 * failures, the clock, the headless flag, the program folder and the unsupported calls already
 * reported. The PlatformTest functions change that state, and query functions such as ShouldFail,
 * NowNanoseconds and ProgramFolder read it. Maps, lists and strings are guarded by a mutex each,
 * while flags and times are atomics that can be read without a lock. The last error is separate
 * and belongs to each thread.
 */
#include "core/Context.h"

#include "platform/errors.h"
#include "platform/testing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace LumoPlatform {

Context& Ctx()
{
    // Never destroyed: threads and static destructors of other libraries may still call
    // into the layer while the process exits.
    static Context* context = new Context();
    return *context;
}

// Prints each call name once per process, so a call made in a loop does not flood stderr.
void LogUnsupported(const char* call)
{
    Context& c = Ctx();
    std::lock_guard<std::mutex> lock(c.unsupportedLock);
    if (std::find(c.unsupportedLogged.begin(), c.unsupportedLogged.end(), call) != c.unsupportedLogged.end()) {
        return;
    }
    c.unsupportedLogged.emplace_back(call);
    std::fprintf(stderr, "platform: %s is not supported here; the call fails\n", call);
}

// Uses up one injected failure for the call, if there is one. A rule with a count of 2 fails two
// calls and is then erased; a negative count is never reduced and lasts until it is cleared or
// replaced. When it returns false, error is left untouched.
bool ShouldFail(const char* call, DWORD* error)
{
    Context& c = Ctx();
    // Spares the usual case, with no failures set, the lock and the lookup.
    if (!c.anyFailures.load(std::memory_order_acquire)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(c.failureLock);
    auto it = c.failures.find(call);
    if (it == c.failures.end()) {
        return false;
    }
    // Copied out first, because the erase below ends the rule's life.
    DWORD injected = it->second.error;
    if (it->second.remaining > 0 && --it->second.remaining == 0) {
        c.failures.erase(it);
        c.anyFailures.store(!c.failures.empty(), std::memory_order_release);
    }
    if (error != nullptr) {
        *error = injected;
    }
    return true;
}

uint64_t NowNanoseconds()
{
    Context& c = Ctx();
    if (c.manualClock.load(std::memory_order_acquire)) {
        return c.manualNanoseconds.load(std::memory_order_acquire);
    }
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

std::string ProgramFolder()
{
    Context& c = Ctx();
    {
        // The lock covers just the override and is released before the file system is asked.
        std::lock_guard<std::mutex> lock(c.folderLock);
        if (!c.programFolderOverride.empty()) {
            return c.programFolderOverride;
        }
    }
    std::string exe(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0) {
        return ".";
    }
    // readlink adds no terminator and returns the length, so the string is cut to it before the
    // search.
    exe.resize(static_cast<size_t>(n));
    size_t slash = exe.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // A program directly in the root, such as "/app", has "/" as its folder; the general case
    // would give an empty string.
    if (slash == 0) {
        return "/";
    }
    return exe.substr(0, slash);
}

}  // namespace LumoPlatform

using namespace LumoPlatform;

namespace {
thread_local DWORD tLastError = 0;
}

extern "C" DWORD GetLastError() { return tLastError; }

extern "C" void SetLastError(DWORD error) { tLastError = error; }

extern "C" BOOL PlatformIsHeadless()
{
    int h = Ctx().headless.load(std::memory_order_acquire);
    // A negative value means not decided yet. The answer from the environment is stored, so later
    // changes to the variable have no effect; unset, empty and "0" all mean not headless.
    if (h < 0) {
        const char* env = std::getenv("LUMO_HEADLESS");
        h = (env != nullptr && env[0] != '\0' && std::strcmp(env, "0") != 0) ? 1 : 0;
        Ctx().headless.store(h, std::memory_order_release);
    }
    return h != 0 ? TRUE : FALSE;
}

extern "C" void PlatformTestSetHeadless(BOOL headless)
{
    Ctx().headless.store(headless ? 1 : 0, std::memory_order_release);
}

extern "C" void PlatformTestUseManualClock(uint64_t startMicroseconds)
{
    // The time is stored before the flag, so a thread that sees the manual clock switched on also
    // sees its start time.
    Ctx().manualNanoseconds.store(startMicroseconds * 1000ull, std::memory_order_release);
    Ctx().manualClock.store(true, std::memory_order_release);
}

extern "C" void PlatformTestAdvanceClock(uint64_t microseconds)
{
    Ctx().manualNanoseconds.fetch_add(microseconds * 1000ull, std::memory_order_acq_rel);
}

extern "C" void PlatformTestUseRealClock() { Ctx().manualClock.store(false, std::memory_order_release); }

// Replaces an existing rule for the same call rather than adding to its count. A count of 0 does
// nothing and does not remove a rule.
extern "C" void PlatformTestFailCall(const char* call, int times, DWORD error)
{
    if (call == nullptr || times == 0) {
        return;
    }
    Context& c = Ctx();
    std::lock_guard<std::mutex> lock(c.failureLock);
    c.failures[call] = FailureRule{times, error};
    // Set while the lock is held, so it stays in step with the map when ShouldFail erases a rule
    // at the same time.
    c.anyFailures.store(true, std::memory_order_release);
}

extern "C" void PlatformTestClearFailures()
{
    Context& c = Ctx();
    std::lock_guard<std::mutex> lock(c.failureLock);
    c.failures.clear();
    c.anyFailures.store(false, std::memory_order_release);
}

extern "C" BOOL PlatformFailureInjected(const char* call, DWORD* error)
{
    return (call != nullptr && ShouldFail(call, error)) ? TRUE : FALSE;
}

// Null or an empty path drops the override, and ProgramFolder goes back to the executable's own
// folder.
extern "C" void PlatformTestSetProgramFolder(const char* path)
{
    Context& c = Ctx();
    std::lock_guard<std::mutex> lock(c.folderLock);
    c.programFolderOverride = path != nullptr ? path : "";
    // Trailing slashes go, so the result has the same form as a folder found from the executable:
    // "/opt/app//" becomes "/opt/app", while "/" stays.
    while (c.programFolderOverride.size() > 1 && c.programFolderOverride.back() == '/') {
        c.programFolderOverride.pop_back();
    }
}
