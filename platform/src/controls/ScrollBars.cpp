// Scroll bars inside controls, either way round: two arrow boxes, a light track and a
// thumb whose size shows the share of the whole that one page shows.
#include "controls/ControlState.h"

#include <algorithm>

namespace LumoPlatform::Controls {

namespace {

// Keeps the thumb of a very long list big enough to grab, except on a track that is shorter still.
constexpr int kMinimumThumb = 8;

// The bar's length and thickness, whichever way it runs.
int Along(const RECT& r, bool vertical) { return vertical ? r.bottom - r.top : r.right - r.left; }
int Start(const RECT& r, bool vertical) { return vertical ? r.top : r.left; }

// Turns a stretch along the bar into a rectangle of the bar's full thickness, so the layout code
// needs no separate case for each direction.
RECT Span(const ScrollBarState& bar, int from, int to)
{
    return bar.vertical ? RECT{bar.box.left, from, bar.box.right, to} : RECT{from, bar.box.top, to, bar.box.bottom};
}

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Builds the triangle from four strips 1, 3, 5 and 7 pixels wide around the box's centre. With
// less set, the point lies at offset -2 and the base at 1; otherwise the point is at 1 and the
// base at -2.
void PaintArrow(HDC dc, const RECT& box, bool vertical, bool less, COLORREF color)
{
    int cx = (box.left + box.right) / 2;
    int cy = (box.top + box.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        // Row i of the triangle, its point toward the bar's end.
        int offset = less ? -2 + i : 1 - i;
        if (vertical)
            FillBox(dc, cx - i, cy + offset, cx + i + 1, cy + offset + 1, color);
        else
            FillBox(dc, cx + offset, cy - i, cx + offset + 1, cy + i + 1, color);
    }
}

}  // namespace

// The single source of the bar's geometry: painting, hit testing and dragging all call it, so they
// agree. The thumb stays an empty rectangle when everything fits on one page or there is no track.
ScrollBarBoxes ScrollBarLayout(const ScrollBarState& bar)
{
    ScrollBarBoxes boxes{};
    int length = Along(bar.box, bar.vertical);
    int start = Start(bar.box, bar.vertical);
    // On a bar too short for two full arrows they share its length, so they never overlap.
    int arrow = std::min(kControlScrollBarWidth, length / 2);
    boxes.less = Span(bar, start, start + arrow);
    boxes.more = Span(bar, start + length - arrow, start + length);
    int track = length - 2 * arrow;
    if (bar.count > bar.page && bar.page > 0 && track > 0) {
        // On a track of 100 with a count of 20 and a page of 5 the thumb is 25 long. The outer
        // minimum is applied last, so the thumb never exceeds the track.
        int size = std::min(std::max(track * bar.page / bar.count, kMinimumThumb), track);
        int range = bar.count - bar.page;
        int position = std::clamp(bar.position, 0, range);
        // Spreads the positions over the space the thumb leaves free: with a track of 100, a thumb
        // of 25 and a range of 15, position 3 puts it 75 * 3 / 15 = 15 past the arrow. The 64-bit
        // product avoids overflow with large pixel extents.
        int from = start + arrow + static_cast<int>(static_cast<int64_t>(track - size) * position / range);
        boxes.thumb = Span(bar, from, from + size);
    }
    return boxes;
}

// Returns an SB_ request, or -1 when the point is off the bar or on a track without a thumb. The
// arrows answer even when there is nothing to scroll.
int ScrollRequestAt(const ScrollBarState& bar, int x, int y)
{
    if (!Inside(bar.box, x, y))
        return -1;
    ScrollBarBoxes boxes = ScrollBarLayout(bar);
    if (Inside(boxes.less, x, y))
        return SB_LINEUP;
    if (Inside(boxes.more, x, y))
        return SB_LINEDOWN;
    if (Along(boxes.thumb, bar.vertical) <= 0)
        return -1;
    int along = bar.vertical ? y : x;
    // The arrows are already ruled out, so a point before the thumb is on the track and means a
    // page back.
    if (along < Start(boxes.thumb, bar.vertical))
        return SB_PAGEUP;
    if (along >= Start(boxes.thumb, bar.vertical) + Along(boxes.thumb, bar.vertical))
        return SB_PAGEDOWN;
    return SB_THUMBPOSITION;
}

// The inverse of the thumb placement in ScrollBarLayout; along is where the thumb's start should
// be, not the pointer. With 75 free and a range of 15, an offset of 17 gives (17 * 15 + 37) / 75 =
// 3, and 18 gives 4.
int ScrollPositionForThumb(const ScrollBarState& bar, int along)
{
    ScrollBarBoxes boxes = ScrollBarLayout(bar);
    int size = Along(boxes.thumb, bar.vertical);
    int trackStart = bar.vertical ? boxes.less.bottom : boxes.less.right;
    int trackEnd = Start(boxes.more, bar.vertical);
    int free = trackEnd - trackStart - size;
    int range = bar.count - bar.page;
    // Nothing can move, and this also guards the division below.
    if (size <= 0 || free <= 0 || range <= 0)
        return 0;
    int offset = std::clamp(along - trackStart, 0, free);
    // Rounded to the nearest unit, so the thumb lands where it was let go.
    return static_cast<int>((static_cast<int64_t>(offset) * range + free / 2) / free);
}

void PaintScrollBarState(HDC dc, const ScrollBarState& bar, bool enabled)
{
    ScrollBarBoxes boxes = ScrollBarLayout(bar);
    FillBox(dc, bar.box.left, bar.box.top, bar.box.right, bar.box.bottom, RGB(245, 244, 240));
    // Without a thumb there is nothing to scroll, so the arrows are greyed just as on a disabled
    // control.
    bool active = enabled && boxes.thumb.right > boxes.thumb.left && boxes.thumb.bottom > boxes.thumb.top;
    COLORREF arrow = active ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
    for (const RECT* box : {&boxes.less, &boxes.more, &boxes.thumb}) {
        // Skips the empty thumb, whose one-pixel edges would otherwise still be drawn.
        if (box->bottom <= box->top || box->right <= box->left)
            continue;
        FillBox(dc, box->left, box->top, box->right, box->bottom, GetSysColor(COLOR_BTNFACE));
        FillBox(dc, box->left, box->top, box->right, box->top + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        FillBox(dc, box->left, box->top, box->left + 1, box->bottom, GetSysColor(COLOR_BTNHIGHLIGHT));
        FillBox(dc, box->left, box->bottom - 1, box->right, box->bottom, GetSysColor(COLOR_BTNSHADOW));
        FillBox(dc, box->right - 1, box->top, box->right, box->bottom, GetSysColor(COLOR_BTNSHADOW));
    }
    PaintArrow(dc, boxes.less, bar.vertical, true, arrow);
    PaintArrow(dc, boxes.more, bar.vertical, false, arrow);
}

// Draws two dark lines at the top and left and one light line at the bottom and right. The light
// ones come last and so own the corners they share. Contents must stay two pixels in, as the list
// box's GeometryOf does.
void PaintSunkenEdge(HDC dc, int width, int height)
{
    FillBox(dc, 0, 0, width, 1, GetSysColor(COLOR_BTNSHADOW));
    FillBox(dc, 0, 0, 1, height, GetSysColor(COLOR_BTNSHADOW));
    FillBox(dc, 1, 1, width - 1, 2, GetSysColor(COLOR_3DDKSHADOW));
    FillBox(dc, 1, 1, 2, height - 1, GetSysColor(COLOR_3DDKSHADOW));
    FillBox(dc, 0, height - 1, width, height, GetSysColor(COLOR_BTNHIGHLIGHT));
    FillBox(dc, width - 1, 0, width, height, GetSysColor(COLOR_BTNHIGHLIGHT));
}

}  // namespace LumoPlatform::Controls
