#pragma once
// Mouse cursors (the system's shapes and monochrome cursors made from two masks) and
// the text caret. The caret is not drawn: it is a position that text-input helpers
// (input panels, input methods) follow.
#include "platform/types.h"

// A small integer passed where a resource name is expected.
inline const char* MakeIntResourceA(WORD id) { return reinterpret_cast<const char*>(static_cast<uintptr_t>(id)); }

// The system cursor ids LoadCursorA knows, with an instance of null.
inline const char* const IDC_ARROW = MakeIntResourceA(32512);
inline const char* const IDC_IBEAM = MakeIntResourceA(32513);
inline const char* const IDC_WAIT = MakeIntResourceA(32514);
inline const char* const IDC_SIZENWSE = MakeIntResourceA(32642);
inline const char* const IDC_SIZENESW = MakeIntResourceA(32643);
inline const char* const IDC_SIZEWE = MakeIntResourceA(32644);
inline const char* const IDC_SIZENS = MakeIntResourceA(32645);
inline const char* const IDC_SIZEALL = MakeIntResourceA(32646);
inline const char* const IDC_NO = MakeIntResourceA(32648);
inline const char* const IDC_HAND = MakeIntResourceA(32649);

constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_INVALID_CURSOR_HANDLE = 1402;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// The shared system cursor of an id (the same handle on every call), or null with
// ERROR_RESOURCE_NAME_NOT_FOUND for an id the layer lacks. Cursors from a program's own
// resources (a non-null instance) are not supported: logged, null.
extern "C" LUMO_PLATFORM_API HCURSOR LoadCursorA(HINSTANCE instance, const char* name);

// A monochrome cursor of width x height pixels from two bit planes, rows top to bottom,
// each row padded to a multiple of 16 bits, most significant bit leftmost. Per pixel
// (AND, XOR): (0, 0) black, (0, 1) white, (1, 0) transparent, (1, 1) inverted screen.
// Null with ERROR_INVALID_PARAMETER for a missing plane, a size outside 1..256 or a hot
// spot outside the cursor.
extern "C" LUMO_PLATFORM_API HCURSOR CreateCursor(HINSTANCE instance, int hotX, int hotY, int width, int height,
                                                  const void* andPlane, const void* xorPlane);
// Frees a cursor made by CreateCursor (a current one is taken off the screen first).
// Shared system cursors are kept and the call succeeds; an unknown handle fails.
extern "C" LUMO_PLATFORM_API BOOL DestroyCursor(HCURSOR cursor);

// Makes the cursor current and returns the previous one; null takes the cursor off the
// screen. An unknown handle changes nothing and returns null (ERROR_INVALID_CURSOR_HANDLE).
extern "C" LUMO_PLATFORM_API HCURSOR SetCursor(HCURSOR cursor);
extern "C" LUMO_PLATFORM_API HCURSOR GetCursor();
// The display counter: +1 for TRUE, -1 for FALSE, starting at 0; the cursor shows while
// the counter is 0 or more. Returns the new counter.
extern "C" LUMO_PLATFORM_API int ShowCursor(BOOL show);

// One caret per process, owned by a window. It is created hidden: each HideCaret adds
// one to its hide level, each ShowCaret takes one away (never below 0), and it is shown
// at level 0. A bitmap of null means a solid caret; width and height are recorded.
// SetCaretPos is in the owner's client coordinates. Calls without a caret, or naming a
// window that does not own it, fail.
extern "C" LUMO_PLATFORM_API BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
extern "C" LUMO_PLATFORM_API BOOL DestroyCaret();
extern "C" LUMO_PLATFORM_API BOOL SetCaretPos(int x, int y);
extern "C" LUMO_PLATFORM_API BOOL GetCaretPos(POINT* point);
extern "C" LUMO_PLATFORM_API BOOL ShowCaret(HWND hwnd);
extern "C" LUMO_PLATFORM_API BOOL HideCaret(HWND hwnd);
