#pragma once
// State of the platform layer shared by its areas: one object per process, reached
// through Ctx(). Each area owns its own part and its own lock.
#include "platform/types.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace LumoPlatform {

struct FailureRule {
    int remaining = 0;  // < 0: every call
    DWORD error = 0;
};

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT type = 0;
};

struct Context {
    // Headless: -1 unset (read the environment), 0 or 1.
    std::atomic<int> headless{-1};

    // Clock injection.
    std::atomic<bool> manualClock{false};
    std::atomic<uint64_t> manualNanoseconds{0};

    // Failure injection; `anyFailures` keeps the common path lock-free.
    std::mutex failureLock;
    std::atomic<bool> anyFailures{false};
    std::map<std::string, FailureRule> failures;

    // Message boxes.
    std::mutex messageBoxLock;
    std::vector<int> scriptedAnswers;
    std::vector<MessageBoxRecord> shownBoxes;

    // Folders.
    std::mutex folderLock;
    std::string programFolderOverride;
    // The program's folder kept as a protected one, and where its writes go instead
    // (both canonical, without a trailing '/'); empty when nothing is kept.
    std::string keptProgramFolder;
    std::string keptUserFolder;

    // Sockets: start-ups not yet matched by a clean-up.
    std::atomic<int> socketStartups{0};

    // Calls logged as unsupported (each once).
    std::mutex unsupportedLock;
    std::vector<std::string> unsupportedLogged;
};

Context& Ctx();

// Logs, once per name, that the layer does not support the named call.
void LogUnsupported(const char* call);

// Failure injection check for the layer's own calls; sets the last error when the
// injected failure carries one.
bool ShouldFail(const char* call, DWORD* error = nullptr);

// Monotonic time in nanoseconds: the injected clock when one is active.
uint64_t NowNanoseconds();

// The folder of the running program (or the test override), without a trailing '/'.
std::string ProgramFolder();

}  // namespace LumoPlatform
