#pragma once
// State shared by the window, input and instance areas: windows, classes, the message
// queue, timers, capture, cursor and key state. One object per process.
#include "platform/messages.h"
#include "platform/window.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SDL_Window;

namespace LumoPlatform {

struct WindowTimer {
    UINT elapse = 0;
    uint32_t nextDue = 0;
};

struct WindowRecord {
    std::string className;
    std::string title;
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};        // outer = client rectangle, screen coordinates
    RECT normalRect{};  // last position while neither minimised nor maximised
    bool visible = false;
    bool minimised = false;
    bool maximised = false;
    bool enabled = true;
    intptr_t userData = 0;
    SDL_Window* host = nullptr;
    uint32_t hostId = 0;
    HICON classIcon = nullptr;
    HICON bigIcon = nullptr;  // given with WM_SETICON
    HICON smallIcon = nullptr;
    std::map<uintptr_t, WindowTimer> timers;
    // Children (WS_CHILD): no host window; `rect` is in the parent's client coordinates.
    HWND parent = nullptr;
    int controlId = 0;
    HWND focusChild = nullptr;  // of a top-level window: the child with the keyboard focus
    bool dirty = false;         // of a top-level window with children: to be drawn again
};

struct IconRecord {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom
};

struct WindowState {
    std::recursive_mutex lock;
    std::map<std::string, WNDCLASSA> classes;
    std::map<std::string, std::string> classNames;  // storage for the class name texts
    std::map<uintptr_t, std::shared_ptr<WindowRecord>> windows;
    uintptr_t nextWindow = 0x10;
    std::deque<MSG> queue;
    std::map<std::string, UINT> registeredMessages;
    UINT nextRegistered = 0xC000;
    HWND active = nullptr;
    HWND capture = nullptr;
    POINT cursor{0, 0};
    uint8_t keys[256] = {};
    int desktopWidth = 1024;
    int desktopHeight = 768;
    bool hostVideo = false;  // SDL video is initialised
    std::map<uintptr_t, IconRecord> icons;
    uintptr_t nextIcon = 0x7000;
    uintptr_t errorIcon = 0;  // the stock error icon once loaded
};

WindowState& Windows();

// The record of a window, or null for an unknown handle.
std::shared_ptr<WindowRecord> FindWindow(HWND hwnd);
HWND HandleOf(uintptr_t id);
// Appends a message to this process's queue.
void Enqueue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Waits up to `ms` milliseconds for the host's video system to have an event; returns
// early when one is there.
void WaitForHostEvents(uint32_t ms);
// The icon a window shows: the big one given, else the small one, else its class's.
HICON ShownIcon(const WindowRecord& record);
// A point in the host window's pixels as a point of the client area. A window in an
// emulated display mode shows its picture stretched over a host window of another
// size (the desktop's, in full screen); pointer positions are scaled back to the mode.
// Call with the state's lock held.
POINT HostToClient(const WindowRecord& record, int x, int y);
// The same for a size pair: the scaling of one axis, in 64 bits, toward zero.
int ScaleHostAxis(int value, int hostSize, int clientSize);
// Gives the host window the icon the record shows (nothing without a host or icon).
// Called with the state lock held.
void ShowIconOnHost(WindowState& state, const WindowRecord& record);
// WM_SETICON and WM_GETICON of DefWindowProcA.
LRESULT SetWindowIconMessage(HWND hwnd, WPARAM kind, HICON icon);
LRESULT GetWindowIconMessage(HWND hwnd, WPARAM kind);
// The top-level window of a window (itself when it has no parent).
HWND TopLevelOf(HWND hwnd);
// The children of a window, in creation order.
std::vector<HWND> ChildrenOf(HWND hwnd);
// Registered-message name of an id, or empty.
std::string RegisteredMessageName(UINT id);

// The notify channel (instance area): sends a registered message to the other
// processes, and collects what they sent into the queue.
void BroadcastToOtherProcesses(const std::string& name, WPARAM wParam, LPARAM lParam);
void CollectBroadcasts();
void OpenBroadcastChannel();

// The Windows-1252 byte of a character, or -1 when the code page lacks it.
int CodePointTo1252(uint32_t codePoint);

}  // namespace LumoPlatform
