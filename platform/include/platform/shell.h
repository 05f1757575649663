#pragma once
// Opening a document or an address with the user's preferred program (the browser for
// web addresses and pages).
#include "platform/types.h"

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// Result codes at or below 32 are failures.
constexpr intptr_t SE_ERR_FNF = 2;
constexpr intptr_t SE_ERR_ACCESSDENIED = 5;
constexpr intptr_t SE_ERR_NOASSOC = 31;

// Opens `file` (a path or an address) with the desktop's opener, started directly with
// an argument vector, never through a command interpreter. Only the default verb
// (null or "open") without parameters is supported. A target beginning with "-" is
// refused so that it cannot be read as an option. Returns a value above 32 when the
// opener was started. Headless, nothing is started: the request is recorded for tests
// and reported as done.
extern "C" LUMO_PLATFORM_API HINSTANCE ShellExecuteA(HWND hwnd, const char* verb, const char* file,
                                                     const char* parameters, const char* directory, int showCommand);

// Test controls: the targets recorded by headless ShellExecuteA calls, oldest first.
extern "C" LUMO_PLATFORM_API int PlatformTestShellExecuteCount();
// Copies the index-th target; returns its full length, or -1 when there is none.
extern "C" LUMO_PLATFORM_API int PlatformTestShellExecuteTarget(int index, char* text, int textSize);
extern "C" LUMO_PLATFORM_API void PlatformTestClearShellExecutes();
