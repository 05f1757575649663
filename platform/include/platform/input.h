#pragma once
// Keyboard and mouse: virtual-key codes, mouse capture and the cursor position. Host
// keys are mapped to these codes by the window area's event translation.
#include "platform/types.h"

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F4 = 0x73;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_OEM_1 = 0xBA;  // ;:
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;  // /?
constexpr int VK_OEM_3 = 0xC0;  // `~
constexpr int VK_OEM_4 = 0xDB;  // [{
constexpr int VK_OEM_5 = 0xDC;  // backslash |
constexpr int VK_OEM_6 = 0xDD;  // ]}
constexpr int VK_OEM_7 = 0xDE;  // '"

// Capture: while a window holds it, mouse messages go to it even outside its area.
extern "C" LUMO_PLATFORM_API HWND SetCapture(HWND hwnd);
extern "C" LUMO_PLATFORM_API BOOL ReleaseCapture();
extern "C" LUMO_PLATFORM_API HWND GetCapture();

// The cursor position in screen coordinates.
extern "C" LUMO_PLATFORM_API BOOL GetCursorPos(POINT* point);
extern "C" LUMO_PLATFORM_API BOOL SetCursorPos(int x, int y);
// High bit set while the key is down (as last reported by the host events).
extern "C" LUMO_PLATFORM_API int16_t GetKeyState(int virtualKey);
extern "C" LUMO_PLATFORM_API int16_t GetAsyncKeyState(int virtualKey);

// Test control: where the (headless) cursor is, in screen coordinates.
extern "C" LUMO_PLATFORM_API void PlatformTestSetCursorPos(int x, int y);
