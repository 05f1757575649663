#pragma once
// Test controls of the platform layer: headless operation, an injectable clock,
// scripted message-box answers and failure injection. Production code only reads
// PlatformIsHeadless; everything else here is for tests.
#include "platform/types.h"

// Headless: no window or audio device is opened and message boxes never show. On by
// default when the environment has LUMO_HEADLESS=1.
extern "C" LUMO_PLATFORM_API BOOL PlatformIsHeadless();
extern "C" LUMO_PLATFORM_API void PlatformTestSetHeadless(BOOL headless);

// Clock. With the manual clock every clock of time.h (milliseconds, the performance
// counter and the time-stamp counter) reads the injected time, and Sleep advances it
// instead of waiting, so timing code runs deterministically.
extern "C" LUMO_PLATFORM_API void PlatformTestUseManualClock(uint64_t startMicroseconds);
extern "C" LUMO_PLATFORM_API void PlatformTestAdvanceClock(uint64_t microseconds);
extern "C" LUMO_PLATFORM_API void PlatformTestUseRealClock();

// Message boxes. Scripted answers are consumed in order, one per MessageBoxA call;
// with none left, a headless message box answers with its default button. Every box
// shown is recorded (text and caption, in UTF-8) until cleared.
extern "C" LUMO_PLATFORM_API void PlatformTestQueueMessageBoxAnswer(int answer);
extern "C" LUMO_PLATFORM_API int PlatformTestMessageBoxCount();
// Copies the text (or caption) of the index-th recorded box; returns its full length,
// or -1 when there is no such box.
extern "C" LUMO_PLATFORM_API int PlatformTestMessageBoxText(int index, char* text, int textSize);
extern "C" LUMO_PLATFORM_API int PlatformTestMessageBoxCaption(int index, char* caption, int captionSize);
extern "C" LUMO_PLATFORM_API UINT PlatformTestMessageBoxType(int index);
extern "C" LUMO_PLATFORM_API void PlatformTestClearMessageBoxes();

// Failure injection. The next `times` calls of the named function (its exported name,
// e.g. "RegOpenKeyExA") fail the way the real call fails, setting `error` as the last
// error (or the returned code) where the call has one. times < 0 fails every call
// until cleared. Calls of this base that take part: QueryPerformanceCounter,
// QueryPerformanceFrequency, ReadTimeStampCounter (reads 0), CreateThread, _beginthread,
// GetVersionExA, FindFirstFileA, GetFileAttributesA, CreateDirectoryA, RemoveDirectoryA,
// DeleteFileA, PlatformOpenFile, SetCurrentDirectoryA, SHGetFolderPathA, LoadLibraryA,
// GetProcAddress, RegOpenKeyExA, RegCreateKeyExA, RegQueryValueExA, RegSetValueExA and
// RegDeleteValueA; other areas of the layer add their own through
// PlatformFailureInjected.
extern "C" LUMO_PLATFORM_API void PlatformTestFailCall(const char* call, int times, DWORD error);
extern "C" LUMO_PLATFORM_API void PlatformTestClearFailures();

// Name lookup on the loopback only: gethostbyname (winsock.h) answers "localhost" (in any
// case) with 127.0.0.1 and every other name with WSAHOST_NOT_FOUND, without asking the
// system's resolver, so a test never waits on or reaches the network. Off by default.
extern "C" LUMO_PLATFORM_API void PlatformTestResolveLoopbackOnly(BOOL on);
// For implementations inside the layer: true when the named call must fail now
// (consumes one injected failure); *error receives the injected error code.
extern "C" LUMO_PLATFORM_API BOOL PlatformFailureInjected(const char* call, DWORD* error);

// Registry: forgets every value held in memory, so the next registry call reads the
// settings file again from the location the environment names now.
extern "C" LUMO_PLATFORM_API void PlatformTestReloadRegistry();

// Folders: redirect the program folder (where modules are looked up) for tests.
// An empty or null path restores the real one.
extern "C" LUMO_PLATFORM_API void PlatformTestSetProgramFolder(const char* path);

// Cursors and caret. Headless, they only keep their state, which these calls read. The
// reset forgets the current cursor, the display counter and the caret.
extern "C" LUMO_PLATFORM_API void PlatformTestResetCursors();
// Whether a cursor is on the screen: one is current and the display counter is 0 or more.
extern "C" LUMO_PLATFORM_API BOOL PlatformTestCursorShown();
// The hot spot and size of a cursor; FALSE for an unknown handle.
extern "C" LUMO_PLATFORM_API BOOL PlatformTestCursorShape(HCURSOR cursor, int* hotX, int* hotY, int* width,
                                                          int* height);
// One pixel of a cursor made from masks: 0 transparent, 1 black, 2 white, 3 inverted;
// -1 outside it, for a system cursor or for an unknown handle.
extern "C" LUMO_PLATFORM_API int PlatformTestCursorPixel(HCURSOR cursor, int x, int y);
// The caret: FALSE when there is none; otherwise its owner, position, size and hide
// level (0 means shown). Any pointer may be null.
extern "C" LUMO_PLATFORM_API BOOL PlatformTestCaretState(HWND* owner, POINT* position, int* width, int* height,
                                                         int* hideLevel);
