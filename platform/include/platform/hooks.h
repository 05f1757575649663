#pragma once
// Thread input hooks: procedures that see every keyboard and mouse event of one thread
// before its windows do. The event pump feeds them through PlatformDispatchInputHooks.
#include "platform/types.h"

constexpr int WH_KEYBOARD = 2;
constexpr int WH_MOUSE = 7;
constexpr int HC_ACTION = 0;

struct HHOOK__;
using HHOOK = HHOOK__*;

// Keyboard hook: wParam is the virtual-key code, lParam the key data (bits 0-15 repeat
// count, 16-23 scan code, 24 extended, 29 Alt down, 30 previous key state, 31 release).
// Mouse hook: wParam is the mouse message, lParam points at a MOUSEHOOKSTRUCT.
// A nonzero result discards the event.
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

struct MOUSEHOOKSTRUCT {
    POINT pt;  // screen coordinates
    HWND hwnd;
    UINT wHitTestCode;
    uintptr_t dwExtraInfo;
};

// Installs a hook for one thread (threadId from GetCurrentThreadId). Only WH_KEYBOARD
// and WH_MOUSE are supported, and only as thread hooks: threadId 0 (a system-wide
// hook) is refused. Hooks of one kind and thread form a chain, the newest first.
// Null on failure. `module` is not used.
extern "C" LUMO_PLATFORM_API HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
extern "C" LUMO_PLATFORM_API BOOL UnhookWindowsHookEx(HHOOK hook);
// Passes the event to the next hook of the chain after `hook`; 0 when there is none.
extern "C" LUMO_PLATFORM_API LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// The event pump's entry, called on the thread that fetches the events, once for every
// input message before it is queued or dispatched:
// - WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP: the thread's keyboard hooks get
//   (HC_ACTION, wParam = virtual key, lParam = key data), the key data as the message's
//   lParam (bit 30 set for an auto-repeat, bit 31 for a release);
// - mouse messages (WM_MOUSEMOVE to WM_MOUSEWHEEL, 0x0200 to 0x020A): the thread's mouse
//   hooks get (HC_ACTION, wParam = message, lParam = MOUSEHOOKSTRUCT*) with screenPoint
//   as pt and hwnd as the window;
// - any other message: nothing.
// Returns TRUE when a hook asked to discard the event (the pump then drops it).
extern "C" LUMO_PLATFORM_API BOOL PlatformDispatchInputHooks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                             POINT screenPoint);
