/*
 * Opens a target with the desktop's opener by spawning xdg-open, and answers in the manner of the
 * Windows shell: a value above 32 means success, a lower one is an error code. In headless mode no
 * process starts; the target goes into a list under a mutex instead. The PlatformTest functions
 * count, read and clear that list under the same mutex.
 */
#include "platform/shell.h"

#include "core/Context.h"
#include "platform/testing.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct ShellRecord {
    std::mutex lock;
    std::vector<std::string> targets;
};

ShellRecord& Record()
{
    static ShellRecord record;
    return record;
}

HINSTANCE Result(intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

}  // namespace

extern "C" HINSTANCE ShellExecuteA(HWND hwnd, const char* verb, const char* file, const char* parameters,
                                   const char* directory, int showCommand)
{
    // A leading '-' would reach xdg-open as an option instead of a target, so it is refused like
    // an empty name.
    if (file == nullptr || file[0] == '\0' || file[0] == '-')
        return Result(SE_ERR_FNF);
    if ((verb != nullptr && verb[0] != '\0' && std::strcmp(verb, "open") != 0) ||
        (parameters != nullptr && parameters[0] != '\0')) {
        LumoPlatform::LogUnsupported("ShellExecuteA (verbs other than open, parameters)");
        return Result(SE_ERR_NOASSOC);
    }
    if (LumoPlatform::ShouldFail("ShellExecuteA"))
        return Result(SE_ERR_ACCESSDENIED);
    if (PlatformIsHeadless()) {
        std::lock_guard<std::mutex> guard(Record().lock);
        Record().targets.emplace_back(file);
        return Result(42);
    }
    std::string target = file;
    char program[] = "xdg-open";
    // The target travels as one argument with no shell in between, so spaces and quotes need no
    // escaping.
    char* argv[] = {program, target.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
        return Result(SE_ERR_NOASSOC);
    // The opener returns at once; reap it without holding up the caller.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return Result(42);
}

extern "C" int PlatformTestShellExecuteCount()
{
    std::lock_guard<std::mutex> guard(Record().lock);
    return static_cast<int>(Record().targets.size());
}

// Returns the full length even when the copy is cut: "abcdef" with textSize 4 stores "abc" and
// returns 6. A null text just asks for the length.
extern "C" int PlatformTestShellExecuteTarget(int index, char* text, int textSize)
{
    std::lock_guard<std::mutex> guard(Record().lock);
    if (index < 0 || index >= static_cast<int>(Record().targets.size()))
        return -1;
    const std::string& target = Record().targets[size_t(index)];
    if (text != nullptr && textSize > 0) {
        size_t copy = std::min(target.size(), size_t(textSize) - 1);
        std::memcpy(text, target.data(), copy);
        text[copy] = '\0';
    }
    return static_cast<int>(target.size());
}

extern "C" void PlatformTestClearShellExecutes()
{
    std::lock_guard<std::mutex> guard(Record().lock);
    Record().targets.clear();
}
