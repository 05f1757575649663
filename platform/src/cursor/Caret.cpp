// The text caret. The host has no system caret to draw, so the caret is a position that
// the host's text input follows (input methods and on-screen keyboards place themselves
// at it); headless it is only kept.
#include "cursor/CursorState.h"

#include "platform/cursor.h"
#include "platform/errors.h"
#include "window/WindowState.h"

#include <SDL.h>

using namespace LumoPlatform;

namespace {

// Tells the host where text goes while the caret shows. Called with the state locked.
void PlaceOnHost(const Caret& caret, bool host)
{
    if (!host || !caret.exists || caret.hideLevel > 0)
        return;
    SDL_Rect rect{caret.position.x, caret.position.y, caret.width > 0 ? caret.width : 1,
                  caret.height > 0 ? caret.height : 1};
    SDL_SetTextInputRect(&rect);
}

// The caret when the given window may act on it (null acts on whichever window owns it).
Caret* CaretFor(CursorState& s, HWND hwnd)
{
    if (!s.caret.exists || (hwnd != nullptr && hwnd != s.caret.owner)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return &s.caret;
}

}  // namespace

extern "C" {

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height)
{
    if (!FindWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.lock);
    // A new caret replaces the old one, whoever owned it.
    s.caret = Caret{};
    s.caret.exists = true;
    s.caret.owner = hwnd;
    s.caret.bitmap = bitmap;
    s.caret.width = width;
    s.caret.height = height;
    return TRUE;
}

BOOL DestroyCaret()
{
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.lock);
    if (!CaretFor(s, nullptr))
        return FALSE;
    s.caret = Caret{};
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    bool host = CursorHostActive();
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.lock);
    Caret* caret = CaretFor(s, nullptr);
    if (!caret)
        return FALSE;
    caret->position = POINT{x, y};
    PlaceOnHost(*caret, host);
    return TRUE;
}

BOOL GetCaretPos(POINT* point)
{
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.lock);
    Caret* caret = CaretFor(s, nullptr);
    if (!caret || !point)
        return FALSE;
    *point = caret->position;
    return TRUE;
}

BOOL ShowCaret(HWND hwnd)
{
    bool host = CursorHostActive();
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.lock);
    Caret* caret = CaretFor(s, hwnd);
    if (!caret)
        return FALSE;
    if (caret->hideLevel > 0)
        --caret->hideLevel;
    PlaceOnHost(*caret, host);
    return TRUE;
}

BOOL HideCaret(HWND hwnd)
{
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.lock);
    Caret* caret = CaretFor(s, hwnd);
    if (!caret)
        return FALSE;
    ++caret->hideLevel;
    return TRUE;
}

BOOL PlatformTestCaretState(HWND* owner, POINT* position, int* width, int* height, int* hideLevel)
{
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.lock);
    if (!s.caret.exists)
        return FALSE;
    if (owner)
        *owner = s.caret.owner;
    if (position)
        *position = s.caret.position;
    if (width)
        *width = s.caret.width;
    if (height)
        *height = s.caret.height;
    if (hideLevel)
        *hideLevel = s.caret.hideLevel;
    return TRUE;
}

}  // extern "C"
