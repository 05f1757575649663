// Mouse capture, cursor position and key state.
#include "window/WindowState.h"

#include "platform/input.h"
#include "platform/testing.h"

#include <SDL.h>

using namespace LumoPlatform;

extern "C" {

HWND SetCapture(HWND hwnd)
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    HWND old = w.capture;
    w.capture = FindWindow(hwnd) ? hwnd : nullptr;
    if (w.hostVideo)
        SDL_CaptureMouse(w.capture ? SDL_TRUE : SDL_FALSE);
    return old;
}

BOOL ReleaseCapture()
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    w.capture = nullptr;
    if (w.hostVideo)
        SDL_CaptureMouse(SDL_FALSE);
    return TRUE;
}

HWND GetCapture()
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    return w.capture;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    if (w.hostVideo) {
        int x = 0;
        int y = 0;
        // Over one of our windows the position comes from the motion events the window
        // received: the global query may answer from a cache that only a button press or
        // a raw-input event renews, so a pointer moved without a click would stay behind.
        if (SDL_Window* over = SDL_GetMouseFocus()) {
            int overX = 0;
            int overY = 0;
            SDL_GetMouseState(&x, &y);
            SDL_GetWindowPosition(over, &overX, &overY);
            x += overX;
            y += overY;
        } else {
            SDL_GetGlobalMouseState(&x, &y);
        }
        // Over a window that shows its mode stretched, the point is on the mode's scale.
        if (SDL_Window* focus = SDL_GetMouseFocus())
            for (const auto& [id, record] : w.windows)
                if (record && record->host == focus) {
                    int hostWidth = 0;
                    int hostHeight = 0;
                    SDL_GetWindowSize(focus, &hostWidth, &hostHeight);
                    if (hostWidth == record->rect.right - record->rect.left &&
                        hostHeight == record->rect.bottom - record->rect.top)
                        break;
                    int hostX = 0;
                    int hostY = 0;
                    SDL_GetWindowPosition(focus, &hostX, &hostY);
                    const POINT at = HostToClient(*record, x - hostX, y - hostY);
                    x = static_cast<int>(record->rect.left) + at.x;
                    y = static_cast<int>(record->rect.top) + at.y;
                    break;
                }
        w.cursor = POINT{x, y};
    }
    *point = w.cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    w.cursor = POINT{x, y};
    if (w.hostVideo)
        SDL_WarpMouseGlobal(x, y);
    return TRUE;
}

int16_t GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    return (w.keys[virtualKey] & 0x80) ? static_cast<int16_t>(0x8000) : 0;
}

int16_t GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

void PlatformTestSetCursorPos(int x, int y)
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    w.cursor = POINT{x, y};
}

}  // extern "C"
