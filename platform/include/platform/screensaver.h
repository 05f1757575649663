#pragma once
// The system screensaver as the application's watch asks about it: its delay, whether
// it is enabled and whether it runs now (SystemParametersInfoA, window.h), and the time
// of the user's last input ("GetLastInputInfo" of the built-in "user32.dll"). Read from
// the X server's screen-saver extension when the video system runs on X; tests set the
// answers through testing.h.
#include "platform/types.h"

constexpr UINT SPI_GETSCREENSAVETIMEOUT = 0x000E;   // UINT* seconds
constexpr UINT SPI_GETSCREENSAVEACTIVE = 0x0010;    // BOOL*
constexpr UINT SPI_GETSCREENSAVERRUNNING = 0x0072;  // BOOL*

struct LASTINPUTINFO {
    UINT cbSize = sizeof(LASTINPUTINFO);
    DWORD dwTime = 0;  // GetTickCount at the last input
};

extern "C" LUMO_PLATFORM_API BOOL GetLastInputInfo(LASTINPUTINFO* info);

// Test controls: fixed answers in place of the system's (a delay of 0 seconds reads as
// disabled), until PlatformTestClearScreenSaver.
extern "C" LUMO_PLATFORM_API void PlatformTestSetScreenSaver(UINT timeoutSeconds, BOOL enabled, BOOL running);
extern "C" LUMO_PLATFORM_API void PlatformTestSetLastInputTime(DWORD tick);
extern "C" LUMO_PLATFORM_API void PlatformTestClearScreenSaver();
