// The "LISTBOX" control: a column of one-line items, one of them selected, in a sunken
// box (WS_BORDER or WS_EX_CLIENTEDGE), with a vertical scroll bar (WS_VSCROLL) when the
// items do not fit and a horizontal one (WS_HSCROLL) when the extent set with
// LB_SETHORIZONTALEXTENT is wider than the box.
#include "controls/ControlState.h"
#include "platform/dialogs.h"
#include "platform/input.h"
#include "window/WindowState.h"

#include <algorithm>

namespace LumoPlatform::Controls {

namespace {

// Pixels left free on both sides of an item's text; GeometryOf takes it off twice when it works
// out how much text fits across.
constexpr int kTextMargin = 2;

// A snapshot worked out afresh by GeometryOf and not stored, since it depends on the window's
// rectangle, style, font and items, which can change between messages. vBar and hBar are filled in
// even when their bar is not shown, so check vertical and horizontal before using them.
struct ListGeometry {
    int width;
    int height;
    RECT items;  // where items are drawn
    int itemHeight;
    int visible;  // whole items the box shows
    bool vertical;
    bool horizontal;
    ScrollBarState vBar;
    ScrollBarState hBar;
};

// Works in coordinates relative to the box's own top left corner, the same ones the mouse and
// paint code use. It reads topIndex and scrollX as they stand, so callers that need positions
// within range call Settle first.
ListGeometry GeometryOf(const WindowRecord& record, const ControlData& data)
{
    ListGeometry g{};
    g.width = record.rect.right - record.rect.left;
    g.height = record.rect.bottom - record.rect.top;
    // The edge is two pixels thick on each side, which is what PaintSunkenEdge draws.
    int inset = (record.style & WS_BORDER) || (record.exStyle & WS_EX_CLIENTEDGE) ? 2 : 0;
    RECT inner{inset, inset, g.width - inset, g.height - inset};
    g.itemHeight = LineHeight(data.font);
    int count = static_cast<int>(data.items.size());
    // Each bar takes room from the other's direction, so the vertical one is decided
    // again once the horizontal one is there.
    bool canV = (record.style & WS_VSCROLL) != 0;
    bool canH = (record.style & WS_HSCROLL) != 0;
    g.vertical = canV && count * g.itemHeight > inner.bottom - inner.top;
    g.horizontal =
        canH && data.extent > inner.right - inner.left - (g.vertical ? kControlScrollBarWidth : 0) - 2 * kTextMargin;
    // The horizontal bar can push items out of sight. With an inner height of 100 and six items of
    // 16, 96 fits and no vertical bar is needed; a horizontal bar 16 thick would leave 84, so the
    // vertical one is then added.
    if (g.horizontal && !g.vertical)
        g.vertical = canV && count * g.itemHeight > inner.bottom - inner.top - kControlScrollBarWidth;
    g.items = RECT{inner.left, inner.top, inner.right - (g.vertical ? kControlScrollBarWidth : 0),
                   inner.bottom - (g.horizontal ? kControlScrollBarWidth : 0)};
    // Only whole items count: a height of 100 with items of 16 gives 6, and the 4 pixels left over
    // show part of a seventh. The minimum of 1 keeps paging and MaxTop meaningful in a box lower
    // than one item.
    g.visible = std::max<int>((g.items.bottom - g.items.top) / g.itemHeight, 1);
    g.vBar = ScrollBarState{RECT{g.items.right, inner.top, inner.right, g.items.bottom}, true, count, g.visible,
                            data.topIndex};
    // Serves as the horizontal bar's page, so extent, page and scrollX are all in pixels, while
    // the vertical bar counts items.
    int textWidth = std::max<int>(g.items.right - g.items.left - 2 * kTextMargin, 1);
    g.hBar = ScrollBarState{RECT{inner.left, g.items.bottom, g.items.right, inner.bottom}, false, data.extent,
                            textWidth, data.scrollX};
    return g;
}

// The largest topIndex that still fills the box: 10 items with 6 visible give 4, and a list that
// fits gives 0.
int MaxTop(const ListGeometry& g, const ControlData& data)
{
    return std::max(static_cast<int>(data.items.size()) - g.visible, 0);
}

// Zero without a horizontal bar, so Settle moves the text back to the left edge once the bar goes
// away.
int MaxScrollX(const ListGeometry& g, const ControlData& data)
{
    return g.horizontal ? std::max(data.extent - g.hBar.page, 0) : 0;
}

// Keeps both scroll positions inside what can be shown (the box or the items changed).
void Settle(const WindowRecord& record, ControlData& data)
{
    ListGeometry g = GeometryOf(record, data);
    data.topIndex = std::clamp(data.topIndex, 0, MaxTop(g, data));
    data.scrollX = std::clamp(data.scrollX, 0, MaxScrollX(g, data));
}

// Takes any position, even a negative one or one past the end, because Settle clamps it before the
// repaint is asked for. Callers can therefore add or subtract without checking the range.
void ScrollTo(HWND hwnd, const WindowRecord& record, ControlData& data, bool vertical, int position)
{
    if (vertical)
        data.topIndex = position;
    else
        data.scrollX = position;
    Settle(record, data);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// A WM_VSCROLL or WM_HSCROLL request: lines are items down and the font's average
// character across.
void Scroll(HWND hwnd, const WindowRecord& record, ControlData& data, bool vertical, int request, int thumb)
{
    // Taken before the move, as the page size depends on the items and the bars shown now.
    ListGeometry g = GeometryOf(record, data);
    int position = vertical ? data.topIndex : data.scrollX;
    int line = 1;
    if (!vertical) {
        // A memory DC is made just to measure the font, as no paint DC is at hand here. The
        // minimum of 1 makes sure that a line request moves the text.
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, FontOr(data.font));
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        DeleteDC(dc);
        line = std::max<int>(metrics.tmAveCharWidth, 1);
    }
    // A page down moves by the number of whole items shown, so with 6 visible and item 0 on top,
    // item 6 comes to the top.
    int page = vertical ? g.visible : g.hBar.page;
    switch (request) {
    case SB_LINEUP: position -= line; break;
    case SB_LINEDOWN: position += line; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    // The only request that uses thumb; for the others its value does not matter.
    case SB_THUMBPOSITION: position = thumb; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = 1 << 30; break;
    // Other requests leave the position alone and cause no repaint.
    default: return;
    }
    ScrollTo(hwnd, record, data, vertical, position);
}

// The one place that changes the selection, for both mouse and keyboard. The index is clamped, so
// stepping past either end stays on the first or last item, and an empty list keeps its state. The
// parent is not told from here.
void Select(HWND hwnd, const WindowRecord& record, ControlData& data, int index)
{
    int count = static_cast<int>(data.items.size());
    if (count == 0)
        return;
    data.selected = std::clamp(index, 0, count - 1);
    // The selection is brought into view.
    ListGeometry g = GeometryOf(record, data);
    // Scrolls by the least that shows the item. With 6 visible and item 0 on top, selecting item 8
    // makes the top 8 - 6 + 1 = 3, so items 3 to 8 show; selecting one above the top puts it in
    // the first row.
    if (data.selected < data.topIndex)
        data.topIndex = data.selected;
    else if (data.selected >= data.topIndex + g.visible)
        data.topIndex = data.selected - g.visible + 1;
    Settle(record, data);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Writes the capture shared by all controls, hence the lock. Press sets it when a thumb is grabbed
// and the button-up case in ListBoxProc clears it with null.
void SetCaptureTo(HWND hwnd)
{
    ControlsState& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    s.capture = hwnd;
}

// Left and top edges belong to the rectangle, right and bottom do not, so a point on the border
// between the items and a bar hits just one of them.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Tries the bars first and the items after. A press on a bar ends there, so it can't also change
// the selection.
void Press(HWND hwnd, WindowRecord& record, ControlData& data, int x, int y, bool twice)
{
    SetFocus(hwnd);
    // Brings the positions into range before the geometry is taken, so the thumb and rows tested
    // here are where PaintListBox would draw them.
    Settle(record, data);
    ListGeometry g = GeometryOf(record, data);
    for (const ScrollBarState* bar : {&g.vBar, &g.hBar}) {
        if (!(bar->vertical ? g.vertical : g.horizontal))
            continue;
        int request = ScrollRequestAt(*bar, x, y);
        // The point is not on this bar, or is on a track that has no thumb.
        if (request < 0)
            continue;
        if (request == SB_THUMBPOSITION) {
            ScrollBarBoxes boxes = ScrollBarLayout(*bar);
            data.drag = bar->vertical ? ThumbDrag::Vertical : ThumbDrag::Horizontal;
            // How far into the thumb it was grabbed. DragThumb subtracts this, so the thumb keeps
            // the same point under the pointer instead of jumping its start to it.
            data.dragGrab = bar->vertical ? y - boxes.thumb.top : x - boxes.thumb.left;
            SetCaptureTo(hwnd);
        } else {
            Scroll(hwnd, record, data, bar->vertical, request, 0);
        }
        return;
    }
    // Leaves out the sunken edge and the corner between the two bars.
    if (!Inside(g.items, x, y))
        return;
    // With item 3 on top and items 16 high, a press 40 pixels below the top of the items gives 3 +
    // 40 / 16 = 5. The partly shown row at the bottom can be hit too.
    int index = data.topIndex + (y - g.items.top) / g.itemHeight;
    // A press in the empty space below the last item keeps the selection as it is.
    if (index >= static_cast<int>(data.items.size()))
        return;
    Select(hwnd, record, data, index);
    // Sent last, when the selection is already set, so a parent that asks for LB_GETCURSEL in its
    // handler gets the item that was double-clicked.
    if (twice && (record.style & LBS_NOTIFY) && record.parent)
        SendMessageA(record.parent, WM_COMMAND, MAKEWPARAM(record.controlId, LBN_DBLCLK),
                     reinterpret_cast<LPARAM>(hwnd));
}

// Runs for each mouse move while data.drag is set. The bar is laid out anew each time, so the drag
// stays right if items are added meanwhile.
void DragThumb(HWND hwnd, const WindowRecord& record, ControlData& data, int x, int y)
{
    ListGeometry g = GeometryOf(record, data);
    bool vertical = data.drag == ThumbDrag::Vertical;
    const ScrollBarState& bar = vertical ? g.vBar : g.hBar;
    // Where the thumb's start should now be, along the bar; ScrollPositionForThumb limits it to
    // the track.
    int along = (vertical ? y : x) - data.dragGrab;
    ScrollTo(hwnd, record, data, vertical, ScrollPositionForThumb(bar, along));
}

// Each key becomes an index for Select, which clamps it, scrolls and repaints.
void KeyDown(HWND hwnd, const WindowRecord& record, ControlData& data, int key)
{
    ListGeometry g = GeometryOf(record, data);
    // With nothing selected the count starts just above the top item, so the down key picks the
    // first item in view.
    int current = data.selected < 0 ? data.topIndex - 1 : data.selected;
    switch (key) {
    case VK_UP: Select(hwnd, record, data, std::max(current - 1, 0)); break;
    case VK_DOWN: Select(hwnd, record, data, current + 1); break;
    case VK_PRIOR: Select(hwnd, record, data, std::max(current - g.visible + 1, 0)); break;
    // Moves one less than a page, so one item of context stays. With 6 visible, item 0 goes to 5,
    // the last row in view, and the next press goes to 10.
    case VK_NEXT: Select(hwnd, record, data, current + g.visible - 1); break;
    case VK_HOME: Select(hwnd, record, data, 0); break;
    case VK_END: Select(hwnd, record, data, static_cast<int>(data.items.size()) - 1); break;
    default: break;
    }
}

}  // namespace

void PaintListBox(HWND hwnd, HDC dc, int width, int height)
{
    auto record = FindWindow(hwnd);
    if (!record)
        return;
    ControlData& data = *DataOf(hwnd);
    Settle(*record, data);  // the box may have been moved or resized
    ListGeometry g = GeometryOf(*record, data);
    FillBox(dc, 0, 0, width, height, GetSysColor(COLOR_WINDOW));
    if ((record->style & WS_BORDER) || (record->exStyle & WS_EX_CLIENTEDGE))
        PaintSunkenEdge(dc, width, height);
    if (g.vertical)
        PaintScrollBarState(dc, g.vBar, record->enabled);
    if (g.horizontal)
        PaintScrollBarState(dc, g.hBar, record->enabled);
    // With both bars shown, the square where they meet belongs to neither and is filled here.
    if (g.vertical && g.horizontal)
        FillBox(dc, g.items.right, g.items.bottom, g.vBar.box.right, g.hBar.box.bottom, GetSysColor(COLOR_BTNFACE));
    // Set after the edge and bars are drawn, since it would cut them off. It keeps scrolled text
    // and the partial last row from running over them.
    IntersectClipRect(dc, g.items.left, g.items.top, g.items.right, g.items.bottom);
    COLORREF ink = record->enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
    // Goes one row past the whole ones, so the part of an item left at the bottom is drawn too;
    // the clip cuts it to size.
    for (int row = 0; row <= g.visible; ++row) {
        int index = data.topIndex + row;
        if (index >= static_cast<int>(data.items.size()))
            break;
        int y = g.items.top + row * g.itemHeight;
        bool selected = index == data.selected;
        if (selected)
            FillBox(dc, g.items.left, y, g.items.right, y + g.itemHeight, GetSysColor(kColorHighlight));
        const std::string& text = data.items[static_cast<size_t>(index)].text;
        DrawText(dc, data.font, g.items.left + kTextMargin - data.scrollX, y, text, 0, text.size(),
                 selected ? GetSysColor(kColorHighlightText) : ink);
    }
}

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto record = FindWindow(hwnd);
    if (!record)
        return 0;
    // Holding the pointer for the whole call keeps the data alive even if a handler run by
    // SendMessageA destroys the window.
    std::shared_ptr<ControlData> shared = DataOf(hwnd);
    ControlData& data = *shared;
    switch (message) {
    case LB_ADDSTRING:
        // Items go at the end in the order they are added, duplicates included, and a null text
        // becomes an empty one. The new item's index is returned.
        data.items.push_back(ListItem{lParam ? reinterpret_cast<const char*>(lParam) : "", 0});
        InvalidateRect(hwnd, nullptr, FALSE);
        return static_cast<LRESULT>(data.items.size() - 1);
    case LB_SETITEMDATA:
        if (wParam >= data.items.size())
            return LB_ERR;
        data.items[wParam].value = lParam;
        return TRUE;
    case LB_GETITEMDATA: return wParam < data.items.size() ? data.items[wParam].value : LB_ERR;
    case LB_GETCURSEL: return data.selected >= 0 ? data.selected : LB_ERR;
    case LB_SETHORIZONTALEXTENT:
        // Capped before the cast, so a larger value can't turn into a negative extent.
        data.extent = static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFF));
        Settle(*record, data);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_SETFONT:
        data.font = reinterpret_cast<HFONT>(wParam);
        // A new font changes the item height and with it the number of visible items, so the top
        // item may have to move.
        Settle(*record, data);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(data.font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        data.focused = message == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Press(hwnd, *record, data, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_MOUSEMOVE:
        // Moves matter only during a thumb drag; otherwise they are swallowed.
        if (data.drag != ThumbDrag::None)
            DragThumb(hwnd, *record, data, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        if (data.drag != ThumbDrag::None) {
            data.drag = ThumbDrag::None;
            SetCaptureTo(nullptr);
        }
        return 0;
    case WM_MOUSEWHEEL:
        // Three items a notch, and turning the wheel away scrolls up. Multiplying first keeps
        // parts of a notch: a delta of 40 gives 3 * 40 / 120 = 1 item.
        ScrollTo(hwnd, *record, data, true, data.topIndex - 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: Scroll(hwnd, *record, data, message == WM_VSCROLL, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_KEYDOWN: KeyDown(hwnd, *record, data, static_cast<int>(wParam)); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace LumoPlatform::Controls

using namespace LumoPlatform;
using namespace LumoPlatform::Controls;

extern "C" {

// Returns the text's full length even when the copy is cut short, so a caller can tell: "Printer"
// with a size of 4 yields "Pri" and 7. An empty item returns 0, while -1 means the window is no
// list box or the index is out of range. Both text and value may be null.
int PlatformTestListBoxItem(HWND list, int index, char* text, int size, LPARAM* value)
{
    auto record = FindWindow(list);
    if (!record || record->className != "LISTBOX")
        return -1;
    std::shared_ptr<ControlData> data = DataOf(list);
    if (index < 0 || index >= static_cast<int>(data->items.size()))
        return -1;
    const ListItem& item = data->items[static_cast<size_t>(index)];
    if (text && size > 0) {
        size_t n = std::min(item.text.size(), static_cast<size_t>(size - 1));
        std::copy_n(item.text.data(), n, text);
        text[n] = '\0';
    }
    if (value)
        *value = item.value;
    return static_cast<int>(item.text.size());
}

// Reports the stored positions without settling them, so after a resize they can be stale until
// the next paint or scroll. Either pointer may be null.
BOOL PlatformTestListBoxScroll(HWND list, int* topIndex, int* offsetX)
{
    auto record = FindWindow(list);
    if (!record || record->className != "LISTBOX")
        return FALSE;
    std::shared_ptr<ControlData> data = DataOf(list);
    if (topIndex)
        *topIndex = data->topIndex;
    if (offsetX)
        *offsetX = data->scrollX;
    return TRUE;
}

}  // extern "C"
