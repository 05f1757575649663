// The system controls' place among the windows: classes, routing of input, focus,
// drawing the windows that hold them, and the window calls that concern children.
#include "controls/Controls.h"

#include "controls/ControlState.h"
#include "platform/cursor.h"
#include "window/WindowState.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace LumoPlatform::Controls {

// Keeps the controls' state, passes input for a top-level window on to the right child, and draws
// windows that hold controls. RouteMessage rewrites a message in place; the control's procedure
// then changes its state and calls InvalidateRect, which only sets `dirty` on the top-level
// record. PresentDirtyWindows later gathers those flags, ComposeWindow paints the visible children
// one by one into a picture, and SDL shows it. The control map and the capture are guarded by
// State().lock, the window records by the lock in Windows().
ControlsState& State()
{
    // Left allocated until the process ends, so code running during static destruction can still
    // use it.
    static ControlsState* state = new ControlsState();
    return *state;
}

// Does not return null: the first call for a handle makes an entry with default values, even if
// the handle names no control. A pointer already handed out outlives Forget.
std::shared_ptr<ControlData> DataOf(HWND hwnd)
{
    ControlsState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    auto& data = s.controls[reinterpret_cast<uintptr_t>(hwnd)];
    if (!data)
        data = std::make_shared<ControlData>();
    return data;
}

// Entry and capture go under one lock, so the capture does not keep naming a forgotten control. A
// later DataOf for the same handle starts from defaults.
void Forget(HWND hwnd)
{
    ControlsState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    s.controls.erase(reinterpret_cast<uintptr_t>(hwnd));
    if (s.capture == hwnd)
        s.capture = nullptr;
}

void RegisterSystemClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA edit{};
        edit.lpfnWndProc = EditProc;
        edit.lpszClassName = "EDIT";
        RegisterClassA(&edit);
        WNDCLASSA button{};
        button.lpfnWndProc = ButtonProc;
        button.lpszClassName = "BUTTON";
        RegisterClassA(&button);
        WNDCLASSA list{};
        // RouteMessage tests for this style; the other two classes get a second press in place of
        // a double click.
        list.style = CS_DBLCLKS;
        list.lpfnWndProc = ListBoxProc;
        list.lpszClassName = "LISTBOX";
        RegisterClassA(&list);
    });
}

namespace {

// Relies on the message numbers being in a row, 0x200 to 0x208. WM_MOUSEWHEEL (0x20A) lies outside
// and is handled apart, because its point is in screen coordinates.
bool IsMouseMessage(UINT message) { return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP; }

bool IsKeyMessage(UINT message) { return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR; }

// The last visible child whose rectangle holds the point (later children lie on top).
HWND ChildAt(HWND top, POINT at)
{
    // The search goes on after a hit so that the last match wins. Disabled children are found too,
    // which lets RouteMessage swallow a click on them.
    HWND found = nullptr;
    for (HWND child : ChildrenOf(top)) {
        auto record = FindWindow(child);
        if (record && record->visible && at.x >= record->rect.left && at.x < record->rect.right &&
            at.y >= record->rect.top && at.y < record->rect.bottom)
            found = child;
    }
    return found;
}

void MarkDirty(HWND hwnd)
{
    // The flag goes on the top-level record, since PresentDirtyWindows passes over records with a
    // parent.
    auto top = FindWindow(TopLevelOf(hwnd));
    if (top)
        top->dirty = true;
}

bool HasChildren(HWND hwnd) { return !ChildrenOf(hwnd).empty(); }

}  // namespace

// Changes the message in place: `hwnd` becomes the child, a mouse point becomes relative to it,
// and refused presses become WM_NULL. With no target the message stays with the top-level window.
void RouteMessage(MSG& msg)
{
    if (!msg.hwnd)
        return;
    auto record = FindWindow(msg.hwnd);
    // A message already addressed to a child is left alone; routing it again would shift its point
    // twice.
    if (!record || record->parent)
        return;
    // Controls are not drawn in answer to WM_PAINT. It only asks for a new picture, and the window
    // still gets the message.
    if (msg.message == WM_PAINT) {
        if (HasChildren(msg.hwnd))
            record->dirty = true;
        return;
    }
    // A disabled window (the owner of a message box) takes no input, nor do its controls.
    if (!record->enabled &&
        (IsMouseMessage(msg.message) || msg.message == WM_MOUSEWHEEL || IsKeyMessage(msg.message))) {
        // A move over a disabled window stays as it is and goes to that window; presses, wheel and
        // keys are dropped.
        if (msg.message != WM_MOUSEMOVE)
            msg.message = WM_NULL;
        return;
    }
    HWND target = nullptr;
    POINT at{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    if (IsMouseMessage(msg.message)) {
        HWND capture;
        {
            ControlsState& s = State();
            std::lock_guard<std::recursive_mutex> lock(s.lock);
            capture = s.capture;
        }
        // The capture counts only for messages of its own top-level window; elsewhere the position
        // decides.
        target = capture && TopLevelOf(capture) == msg.hwnd ? capture : ChildAt(msg.hwnd, at);
    } else if (msg.message == WM_MOUSEWHEEL) {
        // The wheel's point is in screen coordinates, so a converted copy is used for the search;
        // `lParam` keeps the screen point.
        POINT client = at;
        ScreenToClient(msg.hwnd, &client);
        target = ChildAt(msg.hwnd, client);
        if (!target)
            target = record->focusChild;
    } else if (IsKeyMessage(msg.message)) {
        target = record->focusChild;
    }
    if (!target)
        return;
    auto child = FindWindow(target);
    // A disabled control takes no input; the window underneath does not get it either.
    if (!child || !child->enabled || !child->visible) {
        if (IsMouseMessage(msg.message) && msg.message != WM_MOUSEMOVE)
            msg.message = WM_NULL;
        return;
    }
    msg.hwnd = target;
    // A second click is a double click only for controls whose class asks for them.
    if (msg.message == WM_LBUTTONDBLCLK && !(child->classStyle & CS_DBLCLKS))
        msg.message = WM_LBUTTONDOWN;
    // Child rectangles are relative to the top-level window: a press at (100, 50) on a child at
    // (90, 40) becomes (10, 10). Under capture the result can be negative, which survives the
    // 16-bit packing because GET_X_LPARAM and GET_Y_LPARAM read it back with its sign.
    if (IsMouseMessage(msg.message))
        msg.lParam = MAKELPARAM(at.x - child->rect.left, at.y - child->rect.top);
}

// Returns what had the focus before: the old child, or the top-level window if no child had it. If
// `child` has it already, no message is sent.
HWND FocusChild(HWND child)
{
    HWND top = TopLevelOf(child);
    auto topRecord = FindWindow(top);
    if (!topRecord)
        return nullptr;
    HWND old = topRecord->focusChild;
    if (old == child)
        return old;
    // Stored before either message goes out, so a handler that looks at the record sees the new
    // focus. The old child is told first, and only if its window still exists.
    topRecord->focusChild = child;
    if (old && FindWindow(old))
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(child), 0);
    SendMessageA(child, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    MarkDirty(top);
    return old ? old : top;
}

HFONT FontOr(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Measures bytes [from, to) on a memory context made for this call, so no paint need be in
// progress. An empty or reversed range is 0 wide.
int TextWidth(HFONT font, const std::string& text, size_t from, size_t to)
{
    if (to <= from)
        return 0;
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, FontOr(font));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.data() + from, static_cast<int>(to - from), &size);
    DeleteDC(dc);
    return size.cx;
}

int LineHeight(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, FontOr(font));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    DeleteDC(dc);
    // At least 1, so that metrics left at zero do not give rows without height.
    return std::max<int>(metrics.tmHeight, 1);
}

// FillRect leaves out the right and bottom edges, so a line one pixel wide runs from x to x + 1.
void FillBox(HDC dc, int left, int top, int right, int bottom, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    RECT box{left, top, right, bottom};
    FillRect(dc, &box, brush);
    DeleteObject(brush);
}

void DrawText(HDC dc, HFONT font, int x, int y, const std::string& text, size_t from, size_t to, COLORREF color)
{
    if (to <= from)
        return;
    SelectObject(dc, FontOr(font));
    // Keeps the text's background from covering what lies beneath; the two overlapping copies on a
    // disabled button need this.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    TextOutA(dc, x, y, text.data() + from, static_cast<int>(to - from));
}

namespace {

// A memory device context over a fresh 32-bit top-down picture.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    // Points into `bitmap`: null if that could not be made, and valid only while the Canvas lives.
    uint32_t* bits = nullptr;

    Canvas(int width, int height)
    {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height puts the top row first, so pixel (x, y) is bits[y * width + x].
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* pixels = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<uint32_t*>(pixels);
        if (bitmap)
            SelectObject(dc, bitmap);
    }
    ~Canvas()
    {
        // The context goes first, because a bitmap cannot be deleted while it is selected into
        // one.
        DeleteDC(dc);
        if (bitmap)
            DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

COLORREF BackgroundOf(const std::string& className)
{
    WindowState& w = Windows();
    std::lock_guard<std::recursive_mutex> lock(w.lock);
    auto it = w.classes.find(className);
    // Classes name a system colour as its index + 1; anything else is the button face.
    uintptr_t value = it != w.classes.end() ? reinterpret_cast<uintptr_t>(it->second.hbrBackground) : 0;
    // COLOR_BTNFACE + 1 comes back as COLOR_BTNFACE. An unknown class or a null brush gives 0 and
    // falls through.
    if (value >= 1 && value <= 31)
        return GetSysColor(static_cast<int>(value - 1));
    return GetSysColor(COLOR_BTNFACE);
}

}  // namespace

// False means no such window, or a child. A window without area gives true with empty `pixels`, so
// a caller that needs a picture checks both.
bool ComposeWindow(HWND top, std::vector<uint32_t>& pixels, int& width, int& height)
{
    auto record = FindWindow(top);
    if (!record || record->parent)
        return false;
    width = std::max<int>(record->rect.right - record->rect.left, 0);
    height = std::max<int>(record->rect.bottom - record->rect.top, 0);
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (width == 0 || height == 0)
        return true;
    COLORREF face = BackgroundOf(record->className);
    // COLORREF has red in its low byte, the picture has it in bits 16 to 23: RGB(212, 208, 200)
    // becomes 0xD4D0C8.
    uint32_t faceWord = (static_cast<uint32_t>(GetRValue(face)) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    std::fill(pixels.begin(), pixels.end(), faceWord);
    // The order ChildAt searches in: a later child covers an earlier one, and the one seen on top
    // is the one clicked.
    for (HWND child : ChildrenOf(top)) {
        auto c = FindWindow(child);
        if (!c || !c->visible)
            continue;
        int cw = c->rect.right - c->rect.left;
        int ch = c->rect.bottom - c->rect.top;
        if (cw <= 0 || ch <= 0)
            continue;
        // A canvas per child lets its painter draw from (0, 0) and cuts off what goes past its
        // box.
        Canvas canvas(cw, ch);
        if (!canvas.bits)
            continue;
        std::fill(canvas.bits, canvas.bits + static_cast<size_t>(cw) * ch, faceWord);
        if (c->className == "EDIT")
            PaintEdit(child, canvas.dc, cw, ch);
        else if (c->className == "BUTTON")
            PaintButton(child, canvas.dc, cw, ch);
        else if (c->className == "LISTBOX")
            PaintListBox(child, canvas.dc, cw, ch);
        // A child may lie partly outside the window, even at negative positions, so each target
        // row and column is checked before the copy. The mask clears the unused top byte.
        for (int y = 0; y < ch; ++y) {
            int ty = c->rect.top + y;
            if (ty < 0 || ty >= height)
                continue;
            for (int x = 0; x < cw; ++x) {
                int tx = c->rect.left + x;
                if (tx >= 0 && tx < width)
                    pixels[static_cast<size_t>(ty) * width + tx] =
                        canvas.bits[static_cast<size_t>(y) * cw + x] & 0xFFFFFF;
            }
        }
    }
    return true;
}

void PresentDirtyWindows()
{
    std::vector<std::pair<HWND, std::shared_ptr<WindowRecord>>> dirty;
    {
        WindowState& w = Windows();
        std::lock_guard<std::recursive_mutex> lock(w.lock);
        for (auto& [id, record] : w.windows)
            if (record->dirty && !record->parent) {
                // Cleared before painting, so an invalidation that arrives meanwhile is kept for
                // the next round. Painting happens after the lock is released, and the shared
                // pointers keep the records alive.
                record->dirty = false;
                dirty.emplace_back(HandleOf(id), record);
            }
    }
    for (auto& [hwnd, record] : dirty) {
        // Windows without controls are drawn by their owners (the game through its
        // display): the layer never touches their host surface.
        if (!record->host || !record->visible || !HasChildren(hwnd))
            continue;
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        if (!ComposeWindow(hwnd, pixels, width, height) || pixels.empty())
            continue;
        // A plain framebuffer: an accelerated one would make SDL build the host window
        // anew (a new window for the desktop, the old one gone).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Surface* target = SDL_GetWindowSurface(record->host);
        // The surface uses the memory of `pixels` without copying it, so it is freed before the
        // vector goes. A row is width * 4 bytes.
        SDL_Surface* source =
            SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGB888);
        if (target && source) {
            SDL_BlitSurface(source, nullptr, target, nullptr);
            SDL_UpdateWindowSurface(record->host);
        }
        if (source)
            SDL_FreeSurface(source);
    }
}

}  // namespace LumoPlatform::Controls

using namespace LumoPlatform;
using namespace LumoPlatform::Controls;

extern "C" {

// A fixed palette; an index not listed gets the button face colour.
COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_WINDOW:
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNFACE: return RGB(212, 208, 200);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_3DDKSHADOW: return RGB(64, 64, 64);
    case kColorHighlight: return RGB(10, 36, 106);
    case kColorHighlightText: return RGB(255, 255, 255);
    default: return RGB(212, 208, 200);
    }
}

HBRUSH GetSysColorBrush(int index)
{
    static std::mutex lock;
    static std::map<int, HBRUSH> brushes;
    std::lock_guard<std::mutex> guard(lock);
    // One brush per index, made at first use and handed to all callers. They must not delete it,
    // as the map would go on returning it.
    HBRUSH& brush = brushes[index];
    if (!brush)
        brush = CreateSolidBrush(GetSysColor(index));
    return brush;
}

HWND GetParent(HWND hwnd)
{
    auto record = FindWindow(hwnd);
    return record ? record->parent : nullptr;
}

// If ids repeat, the first child in order is returned.
HWND GetDlgItem(HWND parent, int id)
{
    for (HWND child : ChildrenOf(parent)) {
        auto record = FindWindow(child);
        if (record && record->controlId == id)
            return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    auto record = FindWindow(hwnd);
    return record ? record->controlId : 0;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    auto record = FindWindow(hwnd);
    return record && record->enabled ? TRUE : FALSE;
}

HWND GetFocus()
{
    // Focus is kept per top-level window, so the active one is asked, and is itself the answer
    // when none of its children has the focus.
    HWND active = GetActiveWindow();
    auto record = FindWindow(active);
    if (record && record->focusChild)
        return record->focusChild;
    return active;
}

int GetWindowTextA(HWND hwnd, char* text, int size)
{
    auto record = FindWindow(hwnd);
    if (!text || size <= 0) {
        return 0;
    }
    // Ended before the record is checked, so an unknown window leaves an empty string, not old
    // bytes.
    text[0] = '\0';
    if (!record)
        return 0;
    // One byte is kept for the end mark: "Cancel" into a buffer of 5 gives "Canc" and returns 4.
    size_t n = std::min(record->title.size(), static_cast<size_t>(size - 1));
    std::memcpy(text, record->title.data(), n);
    text[n] = '\0';
    return static_cast<int>(n);
}

int GetWindowTextLengthA(HWND hwnd)
{
    auto record = FindWindow(hwnd);
    return record ? static_cast<int>(record->title.size()) : 0;
}

// Rectangle and erase flag are ignored: the whole top-level window is composed again at the next
// PresentDirtyWindows.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL)
{
    auto top = FindWindow(TopLevelOf(hwnd));
    if (!top)
        return FALSE;
    top->dirty = true;
    return TRUE;
}

BOOL PlatformTestWindowPicture(HWND hwnd, int* width, int* height, uint32_t* pixels, int capacity)
{
    std::vector<uint32_t> picture;
    int w = 0;
    int h = 0;
    if (!ComposeWindow(hwnd, picture, w, h))
        return FALSE;
    if (width)
        *width = w;
    if (height)
        *height = h;
    // `capacity` counts pixels, not bytes. The size is reported and TRUE returned even when
    // nothing is copied, so a caller can ask for the size first with null `pixels`.
    if (pixels && capacity >= static_cast<int>(picture.size()))
        std::copy(picture.begin(), picture.end(), pixels);
    return TRUE;
}

}  // extern "C"
