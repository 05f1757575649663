#pragma once
// System controls: child windows of the classes "EDIT" and "BUTTON", drawn by this layer
// into their top-level window (an SDL window with a display; headless only a picture in
// memory that tests read). A top-level window that has controls is drawn by the layer
// whenever one of them changes and the message queue runs empty; windows without
// controls are left to their owners (the game draws its own).
//
// Mouse messages over a control, and keyboard messages while a control has the focus,
// are delivered to the control (PeekMessageA hands them out with the control's handle
// and, for the mouse, its client coordinates). Controls tell their parent with
// WM_COMMAND (wParam: MAKEWPARAM(control id, notification), lParam: the control).
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/window.h"

// Window styles of children.
constexpr DWORD WS_CHILD = 0x40000000u;
constexpr DWORD WS_DISABLED = 0x08000000u;
constexpr DWORD WS_BORDER = 0x00800000u;
constexpr DWORD WS_DLGFRAME = 0x00400000u;
constexpr DWORD WS_VSCROLL = 0x00200000u;
constexpr DWORD WS_TABSTOP = 0x00010000u;

// EDIT styles.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;

// BUTTON styles.
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;

// Messages of every window, and of the controls.
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT BM_CLICK = 0x00F5;

// Notifications in WM_COMMAND.
constexpr WORD BN_CLICKED = 0;
constexpr WORD EN_CHANGE = 0x0300;

// WM_VSCROLL requests (low word of wParam; SB_THUMBPOSITION carries the line in the
// high word).
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_BOTTOM = 7;

// System colours.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;

// The width of a vertical scroll bar, and the height of its arrow boxes.
constexpr int kControlScrollBarWidth = 17;

constexpr WPARAM MAKEWPARAM(int low, int high)
{
    return static_cast<WPARAM>((static_cast<uint32_t>(low) & 0xFFFF) | ((static_cast<uint32_t>(high) & 0xFFFF) << 16));
}

extern "C" LUMO_PLATFORM_API COLORREF GetSysColor(int index);
// A stock brush of a system colour (never deleted).
extern "C" LUMO_PLATFORM_API HBRUSH GetSysColorBrush(int index);

extern "C" LUMO_PLATFORM_API HWND GetParent(HWND hwnd);
extern "C" LUMO_PLATFORM_API HWND GetDlgItem(HWND parent, int id);
extern "C" LUMO_PLATFORM_API int GetDlgCtrlID(HWND hwnd);
extern "C" LUMO_PLATFORM_API BOOL IsWindowEnabled(HWND hwnd);
// The control that has the keyboard focus, else the active window.
extern "C" LUMO_PLATFORM_API HWND GetFocus();
// The window's text (a control's contents); the copy is cut to size - 1 characters and
// terminated. Returns the characters copied.
extern "C" LUMO_PLATFORM_API int GetWindowTextA(HWND hwnd, char* text, int size);
extern "C" LUMO_PLATFORM_API int GetWindowTextLengthA(HWND hwnd);
// Asks for the window (its top-level window) to be drawn again when the queue is empty.
extern "C" LUMO_PLATFORM_API BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);

// Waits for the next message (the host's events, timers, posted messages); FALSE for
// WM_QUIT, -1 for a bad argument.
extern "C" LUMO_PLATFORM_API BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
extern "C" LUMO_PLATFORM_API void PostQuitMessage(int code);

// Tests: the client picture of a top-level window as the layer draws it (0x00RRGGBB,
// rows top to bottom), made afresh for the call; also headless. With pixels null, or
// fewer than width x height of them, only the size is given. FALSE for an unknown or
// child window.
extern "C" LUMO_PLATFORM_API BOOL PlatformTestWindowPicture(HWND hwnd, int* width, int* height, uint32_t* pixels,
                                                            int capacity);
