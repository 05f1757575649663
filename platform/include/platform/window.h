#pragma once
// Window classes and windows. A window is a record of ours; with a display it is backed
// by an SDL window, headless (PlatformIsHeadless) it exists only as the record, so the
// code above sees the same calls and messages either way.
#include "platform/shell.h"  // SW_HIDE, SW_SHOWNORMAL and SW_SHOW
#include "platform/types.h"

using WNDPROC = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
using ATOM = WORD;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;  // the same brush type as gdi.h
using HMENU = void*;

// Class styles.
constexpr UINT CS_DBLCLKS = 0x0008;

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
};

// Window styles.
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000u;
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000u;
constexpr DWORD WS_EX_TOPMOST = 0x00000008u;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// ShowWindow commands and WINDOWPLACEMENT show states.
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// Window data slots.
constexpr int GWLP_USERDATA = -21;

struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

// System metrics and parameters.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_TABLETPC = 86;
constexpr UINT SPI_GETWORKAREA = 0x0030;

using TIMERPROC = void (*)(HWND, UINT, uintptr_t, DWORD);

extern "C" LUMO_PLATFORM_API ATOM RegisterClassA(const WNDCLASSA* windowClass);
extern "C" LUMO_PLATFORM_API BOOL UnregisterClassA(const char* className, HINSTANCE instance);

// Creates a window of a registered class; sends WM_CREATE before returning. Sizes are
// outer sizes (AdjustWindowRect gives the outer size for a client size). Null when the
// class is unknown or the host window cannot be made.
extern "C" LUMO_PLATFORM_API HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style,
                                                  int x, int y, int width, int height, HWND parent, HMENU menu,
                                                  HINSTANCE instance, void* param);
// Sends WM_DESTROY, kills the window's timers and forgets it.
extern "C" LUMO_PLATFORM_API BOOL DestroyWindow(HWND hwnd);
extern "C" LUMO_PLATFORM_API BOOL IsWindow(HWND hwnd);
extern "C" LUMO_PLATFORM_API LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

extern "C" LUMO_PLATFORM_API intptr_t SetWindowLongPtrA(HWND hwnd, int index, intptr_t value);
extern "C" LUMO_PLATFORM_API intptr_t GetWindowLongPtrA(HWND hwnd, int index);

extern "C" LUMO_PLATFORM_API BOOL ShowWindow(HWND hwnd, int command);
extern "C" LUMO_PLATFORM_API BOOL UpdateWindow(HWND hwnd);
extern "C" LUMO_PLATFORM_API BOOL IsWindowVisible(HWND hwnd);
extern "C" LUMO_PLATFORM_API BOOL IsIconic(HWND hwnd);
extern "C" LUMO_PLATFORM_API BOOL EnableWindow(HWND hwnd, BOOL enable);
extern "C" LUMO_PLATFORM_API BOOL SetForegroundWindow(HWND hwnd);
extern "C" LUMO_PLATFORM_API HWND GetForegroundWindow();
extern "C" LUMO_PLATFORM_API HWND GetActiveWindow();
extern "C" LUMO_PLATFORM_API HWND SetFocus(HWND hwnd);
extern "C" LUMO_PLATFORM_API BOOL SetWindowTextA(HWND hwnd, const char* text);

extern "C" LUMO_PLATFORM_API BOOL GetClientRect(HWND hwnd, RECT* rect);
extern "C" LUMO_PLATFORM_API BOOL GetWindowRect(HWND hwnd, RECT* rect);
extern "C" LUMO_PLATFORM_API BOOL ClientToScreen(HWND hwnd, POINT* point);
extern "C" LUMO_PLATFORM_API BOOL ScreenToClient(HWND hwnd, POINT* point);
extern "C" LUMO_PLATFORM_API BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
extern "C" LUMO_PLATFORM_API BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
extern "C" LUMO_PLATFORM_API BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
extern "C" LUMO_PLATFORM_API HWND WindowFromPoint(POINT point);

extern "C" LUMO_PLATFORM_API HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
extern "C" LUMO_PLATFORM_API BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

extern "C" LUMO_PLATFORM_API int GetSystemMetrics(int index);
extern "C" LUMO_PLATFORM_API BOOL SystemParametersInfoA(UINT action, UINT uiParam, void* pvParam, UINT winIni);

// Timers post WM_TIMER (wParam = the id) to the window every `elapse` milliseconds of
// the platform clock. Timer procedures are not supported (the call fails).
extern "C" LUMO_PLATFORM_API uintptr_t SetTimer(HWND hwnd, uintptr_t id, UINT elapse, TIMERPROC proc);
extern "C" LUMO_PLATFORM_API BOOL KillTimer(HWND hwnd, uintptr_t id);

// Icons, for windows to show. CreateIcon takes one plane of 32 bits per pixel (the
// bytes B, G, R, A; rows top to bottom) and an AND mask of 1 bit per pixel (rows padded
// to 16 bits, most significant bit leftmost) whose set bits make a pixel transparent
// (0x00000000, whatever its colour).
// When every alpha byte is 0 the colours are opaque where the mask is clear, as in
// icons that carry no alpha. Null with ERROR_INVALID_PARAMETER for a missing plane or a
// size outside 1..256; other pixel formats are not supported (logged, null).
constexpr DWORD ERROR_INVALID_ICON_HANDLE = 1414;
extern "C" LUMO_PLATFORM_API HICON CreateIcon(HINSTANCE instance, int width, int height, BYTE planes, BYTE bitsPixel,
                                              const BYTE* andBits, const BYTE* xorBits);
// Frees an icon; a window that shows it keeps what it shows. An unknown handle fails
// with ERROR_INVALID_ICON_HANDLE.
extern "C" LUMO_PLATFORM_API BOOL DestroyIcon(HICON icon);
// The system's stock icons LoadIconA knows, with an instance of null: IDI_ERROR (the
// same as IDI_HAND), a white cross on a red disc, 32 x 32. A stock icon is shared: it
// lives as long as the process, and DestroyIcon leaves it (TRUE). Another name, or an
// instance that is not null: null with ERROR_RESOURCE_NAME_NOT_FOUND (cursor.h).
inline const char* const IDI_HAND = reinterpret_cast<const char*>(static_cast<uintptr_t>(32513));
inline const char* const IDI_ERROR = IDI_HAND;
extern "C" LUMO_PLATFORM_API HICON LoadIconA(HINSTANCE instance, const char* name);
// A window shows the icon of its class (WNDCLASSA::hIcon) until WM_SETICON gives it one:
// wParam ICON_BIG or ICON_SMALL, lParam the icon (null takes it back); the message
// returns the previous icon of that kind. WM_GETICON returns the icon given for a kind,
// null when none was given (the class icon is not one). The big icon is shown before
// the small one, and either before the class's.

// Test controls of the window area: the desktop size headless windows see (default
// 1024 x 768), and the window that is active (the change is announced with
// WM_ACTIVATEAPP as a user switch would be).
extern "C" LUMO_PLATFORM_API void PlatformTestSetDesktopSize(int width, int height);
extern "C" LUMO_PLATFORM_API void PlatformTestSetActiveWindow(HWND hwnd);
// The icon a window shows (see WM_SETICON), or null.
extern "C" LUMO_PLATFORM_API HICON PlatformTestWindowIcon(HWND hwnd);
// The size and pixels (0xAARRGGBB, rows top to bottom) of an icon. With pixels null,
// or fewer than width x height of them, only the size is given. FALSE for an unknown
// handle.
extern "C" LUMO_PLATFORM_API BOOL PlatformTestIconPixels(HICON icon, int* width, int* height, uint32_t* pixels,
                                                         int capacity);
