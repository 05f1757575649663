// The "BUTTON" control as a push button: its text centred, a heavier frame when it is
// the default button, grey text when disabled, pushed in while the mouse holds it. A
// press released over it (or Space, or BM_CLICK) tells the parent BN_CLICKED.
#include "controls/ControlState.h"
#include "platform/input.h"
#include "window/WindowState.h"

#include <algorithm>

namespace LumoPlatform::Controls {

namespace {

// Turns the mouse, key and state messages of a push button into the flags `pressed` and
// `tracking`, and paints the button from its state. ButtonProc changes `pressed` through
// SetPressed, which asks for a redraw; the picture is made later, when ComposeWindow calls
// PaintButton. A mouse press takes the shared capture, so moves and the release reach the button
// even outside its box. The release gives the capture back, and Clicked then sends WM_COMMAND to
// the parent.
void Clicked(HWND hwnd)
{
    auto record = FindWindow(hwnd);
    // The enabled test sits here, so BM_CLICK on a disabled button sends nothing either.
    if (!record || !record->enabled || !record->parent)
        return;
    // Sent, as a click is: the parent acts before the next message.
    SendMessageA(record->parent, WM_COMMAND, MAKEWPARAM(record->controlId, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

// Acts only on a change: moves that stay on one side of the button's edge cost no redraw, and a
// redraw composes the whole top-level window.
void SetPressed(HWND hwnd, ControlData& data, bool pressed)
{
    if (data.pressed == pressed)
        return;
    data.pressed = pressed;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Sets the one capture all controls share, or clears it with null. RouteMessage reads it under the
// same lock.
void SetCaptureTo(HWND hwnd)
{
    ControlsState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    s.capture = hwnd;
}

}  // namespace

void PaintButton(HWND hwnd, HDC dc, int width, int height)
{
    auto record = FindWindow(hwnd);
    if (!record)
        return;
    ControlData& data = *DataOf(hwnd);
    // The low four bits are a number, the button's kind, not flags. BS_DEFPUSHBUTTON is 1, and
    // testing that bit alone would match other kinds too.
    bool isDefault = (record->style & 0xF) == BS_DEFPUSHBUTTON;
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
    FillBox(dc, 0, 0, width, height, GetSysColor(COLOR_BTNFACE));
    int inset = 0;
    if (isDefault) {
        // The default button's extra black frame.
        FillBox(dc, 0, 0, width, 1, RGB(0, 0, 0));
        FillBox(dc, 0, height - 1, width, height, RGB(0, 0, 0));
        FillBox(dc, 0, 0, 1, height, RGB(0, 0, 0));
        FillBox(dc, width - 1, 0, width, height, RGB(0, 0, 0));
        inset = 1;
    }
    // The edges start inside the black frame so as not to paint over it: a default button of 75 by
    // 23 has them from (1, 1) to (74, 22).
    int l = inset;
    int t = inset;
    int r = width - inset;
    int b = height - inset;
    if (data.pressed) {
        FillBox(dc, l, t, r, t + 1, shadow);
        FillBox(dc, l, t, l + 1, b, shadow);
        FillBox(dc, l, b - 1, r, b, shadow);
        FillBox(dc, r - 1, t, r, b, shadow);
    } else {
        // Raised: the dark lines come after the light ones and so own the top right and bottom
        // left corners.
        FillBox(dc, l, t, r, t + 1, light);
        FillBox(dc, l, t, l + 1, b, light);
        FillBox(dc, l, b - 1, r, b, dark);
        FillBox(dc, r - 1, t, r, b, dark);
        FillBox(dc, l + 1, b - 2, r - 1, b - 1, shadow);
        FillBox(dc, r - 2, t + 1, r - 1, b - 1, shadow);
    }
    const std::string& text = record->title;
    int textWidth = TextWidth(data.font, text, 0, text.size());
    // A text 40 pixels wide in a button of 75 starts at (75 - 40) / 2 = 17, or at 18 while
    // pressed.
    int x = (width - textWidth) / 2 + (data.pressed ? 1 : 0);
    int y = (height - LineHeight(data.font)) / 2 + (data.pressed ? 1 : 0);
    if (!record->enabled) {
        // Engraved: a white copy one pixel down and right under the grey text.
        DrawText(dc, data.font, x + 1, y + 1, text, 0, text.size(), light);
        DrawText(dc, data.font, x, y, text, 0, text.size(), GetSysColor(COLOR_GRAYTEXT));
    } else {
        DrawText(dc, data.font, x, y, text, 0, text.size(), GetSysColor(COLOR_BTNTEXT));
    }
    // Every second pixel is set. In a plain button of 75 by 23 the dots run over x = 3, 5 ... 71
    // and y = 3, 5 ... 19.
    if (data.focused && record->enabled) {
        // The focus: a dotted frame inside the edges.
        for (int px = l + 3; px < r - 3; px += 2) {
            FillBox(dc, px, t + 3, px + 1, t + 4, RGB(0, 0, 0));
            FillBox(dc, px, b - 4, px + 1, b - 3, RGB(0, 0, 0));
        }
        for (int py = t + 3; py < b - 3; py += 2) {
            FillBox(dc, l + 3, py, l + 4, py + 1, RGB(0, 0, 0));
            FillBox(dc, r - 4, py, r - 3, py + 1, RGB(0, 0, 0));
        }
    }
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto record = FindWindow(hwnd);
    if (!record)
        return 0;
    // Held for the whole call, so `data` stays valid even if a message sent from here leads to
    // Forget.
    std::shared_ptr<ControlData> shared = DataOf(hwnd);
    ControlData& data = *shared;
    int width = record->rect.right - record->rect.left;
    int height = record->rect.bottom - record->rect.top;
    int x = GET_X_LPARAM(lParam);
    int y = GET_Y_LPARAM(lParam);
    // Means something only for mouse messages, whose point RouteMessage has made relative to the
    // button. Under capture it can be negative, so both ends are tested.
    bool inside = x >= 0 && y >= 0 && x < width && y < height;
    switch (message) {
    case WM_SETTEXT:
        record->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case WM_GETTEXT: return GetWindowTextA(hwnd, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(record->title.size());
    case WM_SETFONT:
        data.font = reinterpret_cast<HFONT>(wParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(data.font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        data.focused = message == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_ENABLE:
        // Disabling during a press cancels it: with `tracking` cleared, the later release returns
        // early and sends no click.
        if (!wParam) {
            data.tracking = false;
            SetPressed(hwnd, data, false);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus(hwnd);
        data.tracking = true;
        SetCaptureTo(hwnd);
        SetPressed(hwnd, data, true);
        return 0;
    case WM_MOUSEMOVE:
        // Sliding off lifts the button and sliding back pushes it in again; `tracking` stays set
        // throughout.
        if (data.tracking)
            SetPressed(hwnd, data, inside);
        return 0;
    case WM_LBUTTONUP:
        // A release whose press began elsewhere is no click.
        if (!data.tracking)
            return 0;
        data.tracking = false;
        // Capture and look are reset before Clicked, because the parent's handler runs inside that
        // call and may open a window or remove this button.
        SetCaptureTo(nullptr);
        SetPressed(hwnd, data, false);
        if (inside)
            Clicked(hwnd);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
            SetPressed(hwnd, data, true);
        return 0;
    case WM_KEYUP:
        // Space pressed while another control had the focus leaves `pressed` false, so its release
        // here does nothing.
        if (wParam == VK_SPACE && data.pressed) {
            SetPressed(hwnd, data, false);
            Clicked(hwnd);
        }
        return 0;
    case BM_CLICK: Clicked(hwnd); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace LumoPlatform::Controls
