// The "EDIT" control: single or multi-line text, read-only or editable, with a caret,
// word wrapping (multi-line), an optional border and vertical scroll bar. Its text is
// the window's text; multi-line text keeps CR LF line ends as typed Enter gives them.
// A selection (EM_SETSEL, shown while the control has the focus) is replaced by what is
// typed and removed by Backspace or Delete; moving the caret ends it.
#include "controls/ControlState.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/input.h"
#include "window/WindowState.h"

#include <algorithm>

namespace LumoPlatform::Controls {

namespace {

// Each message to the control comes in through EditProc, which reads the window record (text,
// style, size) and the control's own data (caret, anchor, scroll position, font) and hands both to
// a helper. Edits and caret moves change the text or the two positions first and then end in
// FollowCaret, which lays the text out again if needed, scrolls the caret into view and asks for a
// repaint. Caret, anchor and line bounds are byte indices into the window text, so whatever
// changes the text must also put the caret and anchor back inside it. Painting and hit testing
// share the same geometry and line layout, which keeps a click on the character that was drawn
// there.
constexpr int kMargin = 2;

// Worked out afresh from the window record by each function that needs it and not kept between
// messages, so a change of style or size counts from the next message on. Coordinates are relative
// to the control's top left corner.
struct EditGeometry {
    bool multiLine;
    bool readOnly;
    bool border;
    bool scrollBar;
    int width;
    int height;
    RECT text;  // where lines are drawn
    int lineHeight;
    // Whole lines only, and at least 1 even in a box lower than one line, so that paging always
    // has a step.
    int visibleLines;
};

EditGeometry GeometryOf(const WindowRecord& record, const ControlData& data)
{
    EditGeometry g{};
    g.multiLine = (record.style & ES_MULTILINE) != 0;
    g.readOnly = (record.style & ES_READONLY) != 0;
    g.border = (record.style & WS_BORDER) != 0 || (record.exStyle & WS_EX_CLIENTEDGE) != 0;
    g.scrollBar = g.multiLine && (record.style & WS_VSCROLL) != 0;
    g.width = record.rect.right - record.rect.left;
    g.height = record.rect.bottom - record.rect.top;
    int inset = g.border ? 2 : 0;
    // The border takes 2 pixels on each side, the margin applies left and right only, and the
    // scroll bar narrows the text from the right. A bordered box 100 wide without a scroll bar has
    // its text from x = 4 to x = 96.
    g.text = RECT{inset + kMargin, inset, g.width - inset - kMargin - (g.scrollBar ? kControlScrollBarWidth : 0),
                  g.height - inset};
    g.lineHeight = LineHeight(data.font);
    g.visibleLines = std::max<int>((g.text.bottom - g.text.top) / g.lineHeight, 1);
    return g;
}

// Lines at a width: paragraphs end at CR LF (or a lone LF); a paragraph wider than the
// width breaks after the last space that fits, else inside the word.
std::vector<TextLine> Layout(const std::string& text, HFONT font, int width, bool multiLine)
{
    // The result has at least one line, even for empty text, and callers index into it without
    // checking. "ab\r\ncd" gives [0,2) and [4,6); "ab\r\n" gives [0,2) and the empty line [4,4),
    // where the caret stands after Enter.
    std::vector<TextLine> lines;
    if (!multiLine) {
        // A single-line control is never broken, even at a line feed; FollowCaret scrolls it
        // sideways instead.
        lines.push_back(TextLine{0, text.size()});
        return lines;
    }
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        size_t paragraphEnd = end == std::string::npos ? text.size() : end;
        // The CR is left out of the line only when an LF follows it; a CR at the very end of the
        // text stays part of its line.
        if (paragraphEnd > start && text[paragraphEnd - 1] == '\r' && end != std::string::npos)
            --paragraphEnd;
        size_t from = start;
        // The body runs once even for an empty paragraph, so blank lines get an entry of their
        // own.
        do {
            size_t to = paragraphEnd;
            if (TextWidth(font, text, from, to) > width) {
                // The longest run that fits, at least one character (widths grow with
                // the run, so a binary search finds it).
                size_t low = from + 1;
                size_t high = paragraphEnd;
                while (low < high) {
                    // Rounded up, so that low = middle always makes progress: with low 3 and high
                    // 4 the middle is 4, where rounding down would give 3 and loop forever.
                    size_t middle = low + (high - low + 1) / 2;
                    if (TextWidth(font, text, from, middle) <= width)
                        low = middle;
                    else
                        high = middle - 1;
                }
                size_t fit = low;
                // The search starts at the first character that did not fit, so a space just there
                // stays at the end of this line instead of opening the next. In "abc def" with
                // room for 3 characters, fit is 3, the space is at 3 and the line becomes [0,4),
                // leaving "def" for the next.
                size_t space = fit < paragraphEnd ? text.rfind(' ', fit) : std::string::npos;
                // A space at the line's first character is no break point, as it would leave a
                // line of just that space. Either choice ends past from, which is what lets the
                // loop finish.
                to = space != std::string::npos && space > from ? space + 1 : fit;
            }
            lines.push_back(TextLine{from, to});
            from = to;
        } while (from < paragraphEnd);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// The window text is compared with the copy that was laid out, so code that changes the text has
// no cache flag to clear. The lines are returned as a copy, so a caller's list stays as it was
// when a later call lays the text out again, and must be fetched anew after an edit.
std::vector<TextLine> LinesOf(HWND, const WindowRecord& record, ControlData& data)
{
    EditGeometry g = GeometryOf(record, data);
    int width = std::max<int>(g.text.right - g.text.left, 1);
    // Laid out again only when the text, font or width changed.
    if (!data.layoutValid || data.layoutText != record.title || data.layoutFont != data.font ||
        data.layoutWidth != width || data.layoutMultiLine != g.multiLine) {
        data.layoutLines = Layout(record.title, data.font, width, g.multiLine);
        data.layoutText = record.title;
        data.layoutFont = data.font;
        data.layoutWidth = width;
        data.layoutMultiLine = g.multiLine;
        data.layoutValid = true;
    }
    return data.layoutLines;
}

int LineOfIndex(const std::vector<TextLine>& lines, size_t index)
{
    for (size_t i = lines.size(); i-- > 0;)
        if (index >= lines[i].start)
            return static_cast<int>(i);
    return 0;
}

// The text index nearest to x pixels into a line.
size_t IndexAtX(const std::string& text, HFONT font, const TextLine& line, int x)
{
    size_t best = line.start;
    for (size_t i = line.start; i <= line.end; ++i) {
        int width = TextWidth(font, text, line.start, i);
        if (width <= x)
            best = i;
        // The first position at or past x is compared with the one before it, and a tie goes to
        // the left. With positions at 0, 8 and 16 pixels, x = 11 gives index 1 (3 against 5) and x
        // = 13 gives index 2. An x left of the line gives its start, one beyond it its end.
        if (width >= x) {
            int before = TextWidth(font, text, line.start, best);
            return (x - before) <= (width - x) ? best : i;
        }
    }
    return best;
}

void Notify(HWND hwnd, WORD code)
{
    auto record = FindWindow(hwnd);
    // Posted rather than sent, so the parent's handler does not run in the middle of an edit.
    // Control id and code share wParam, and lParam carries the control's handle.
    if (record && record->parent)
        PostMessageA(record->parent, WM_COMMAND, MAKEWPARAM(record->controlId, code), reinterpret_cast<LPARAM>(hwnd));
}

// Keeps the caret's line among the visible ones (or, single-line, its x in the box), and
// places the system caret.
void FollowCaret(HWND hwnd, WindowRecord& record, ControlData& data)
{
    // Call this after each change of text, caret or font, with the caret already inside the text,
    // since the width up to the caret is measured here.
    EditGeometry g = GeometryOf(record, data);
    std::vector<TextLine> lines = LinesOf(hwnd, record, data);
    int line = LineOfIndex(lines, data.caret);
    int maxFirst = std::max<int>(static_cast<int>(lines.size()) - g.visibleLines, 0);
    if (line < data.firstLine)
        data.firstLine = line;
    if (line >= data.firstLine + g.visibleLines)
        data.firstLine = line - g.visibleLines + 1;
    // After a deletion the text may have too few lines for the old position, so the first line is
    // pulled back until the last page is full again.
    data.firstLine = std::clamp(data.firstLine, 0, maxFirst);
    int x = TextWidth(data.font, record.title, lines[line].start, data.caret);
    if (!g.multiLine) {
        int room = g.text.right - g.text.left;
        // With a room of 100 pixels and the caret at 130, scrollX becomes 30 and the caret sits on
        // the right edge of the text box.
        if (x - data.scrollX > room)
            data.scrollX = x - room;
        if (x < data.scrollX)
            data.scrollX = x;
    }
    // The system caret is created on WM_SETFOCUS and destroyed on WM_KILLFOCUS, so it is moved
    // only in between.
    if (data.focused)
        SetCaretPos(g.text.left + x - data.scrollX, g.text.top + (line - data.firstLine) * g.lineHeight);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Takes any line number and clamps it so that the last page stays full; callers need not check the
// range. The caret stays where it is in the text and may leave the view until the next
// FollowCaret.
void Scroll(HWND hwnd, WindowRecord& record, ControlData& data, int first)
{
    EditGeometry g = GeometryOf(record, data);
    int count = static_cast<int>(LinesOf(hwnd, record, data).size());
    data.firstLine = std::clamp(first, 0, std::max(count - g.visibleLines, 0));
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Moves the caret over a CR LF as one step.
size_t StepLeft(const std::string& text, size_t at)
{
    if (at == 0)
        return 0;
    if (at >= 2 && text[at - 1] == '\n' && text[at - 2] == '\r')
        return at - 2;
    return at - 1;
}

size_t StepRight(const std::string& text, size_t at)
{
    if (at >= text.size())
        return text.size();
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
        return at + 2;
    return at + 1;
}

// The anchor is where the selection began and the caret its moving end, in either order; when they
// are equal nothing is selected.
size_t SelectionStart(const ControlData& data) { return std::min(data.caret, data.anchor); }
size_t SelectionEnd(const ControlData& data) { return std::max(data.caret, data.anchor); }

// Typed text takes the selection's place.
void Insert(HWND hwnd, WindowRecord& record, ControlData& data, const std::string& what)
{
    size_t from = SelectionStart(data);
    size_t to = SelectionEnd(data);
    // The limit applies to the length after the replacement, so a full control still accepts a
    // character typed over a selection. Text that does not fit is refused whole, without a
    // notification; a line end counts as 2.
    if (record.title.size() - (to - from) + what.size() > data.limit)
        return;
    record.title.replace(from, to - from, what);
    data.caret = from + what.size();
    data.anchor = data.caret;
    FollowCaret(hwnd, record, data);
    Notify(hwnd, EN_CHANGE);
}

// Removes [from, to), or the selection when there is one.
void Erase(HWND hwnd, WindowRecord& record, ControlData& data, size_t from, size_t to)
{
    // The caller's range is meant for a plain caret, such as the one character Backspace would
    // take; a selection overrides it.
    if (data.anchor != data.caret) {
        from = SelectionStart(data);
        to = SelectionEnd(data);
    }
    // Backspace at the start and Delete at the end arrive with an empty range, and then no
    // EN_CHANGE is posted.
    if (to <= from)
        return;
    record.title.erase(from, to - from);
    data.caret = from;
    data.anchor = from;
    FollowCaret(hwnd, record, data);
    Notify(hwnd, EN_CHANGE);
}

// Keeps the caret's x rather than its character count, because letters differ in width. The target
// line is clamped, so a page move near either end lands on the first or last line.
void MoveVertically(HWND hwnd, WindowRecord& record, ControlData& data, int by)
{
    std::vector<TextLine> lines = LinesOf(hwnd, record, data);
    int line = LineOfIndex(lines, data.caret);
    int x = TextWidth(data.font, record.title, lines[line].start, data.caret);
    int target = std::clamp(line + by, 0, static_cast<int>(lines.size()) - 1);
    data.caret = IndexAtX(record.title, data.font, lines[target], x);
    data.anchor = data.caret;
    FollowCaret(hwnd, record, data);
}

void KeyDown(HWND hwnd, WindowRecord& record, ControlData& data, int key)
{
    EditGeometry g = GeometryOf(record, data);
    std::vector<TextLine> lines = LinesOf(hwnd, record, data);
    int line = LineOfIndex(lines, data.caret);
    switch (key) {
    case VK_LEFT: data.caret = StepLeft(record.title, data.caret); break;
    case VK_RIGHT: data.caret = StepRight(record.title, data.caret); break;
    case VK_HOME: data.caret = lines[line].start; break;
    case VK_END: data.caret = lines[line].end; break;
    // The vertical keys and Delete return at once because their helpers already set the anchor and
    // call FollowCaret. The other keys only choose a caret position and share the ending below the
    // switch.
    case VK_UP: MoveVertically(hwnd, record, data, -1); return;
    case VK_DOWN: MoveVertically(hwnd, record, data, 1); return;
    case VK_PRIOR: MoveVertically(hwnd, record, data, -g.visibleLines); return;
    case VK_NEXT: MoveVertically(hwnd, record, data, g.visibleLines); return;
    case VK_DELETE:
        if (!g.readOnly)
            Erase(hwnd, record, data, data.caret, StepRight(record.title, data.caret));
        return;
    // Other keys leave the selection alone; typed characters arrive separately as WM_CHAR.
    default: return;
    }
    data.anchor = data.caret;
    FollowCaret(hwnd, record, data);
}

void Char(HWND hwnd, WindowRecord& record, ControlData& data, unsigned c)
{
    EditGeometry g = GeometryOf(record, data);
    if (g.readOnly)
        return;
    if (c == 8) {
        // Passes the range of the character before the caret, or of a whole CR LF; Erase takes the
        // selection instead if there is one.
        Erase(hwnd, record, data, StepLeft(record.title, data.caret), data.caret);
    } else if (c == '\r') {
        if (g.multiLine)
            Insert(hwnd, record, data, "\r\n");
    } else if (c >= 0x20 && c <= 0xFF && c != 0x7F) {
        Insert(hwnd, record, data, std::string(1, static_cast<char>(c)));
    }
}

// The scroll bar's parts, in the control's coordinates.
struct ScrollBarParts {
    RECT bar;
    RECT up;
    RECT down;
    RECT thumb;  // empty when there is nothing to scroll
};

// Used for both painting and clicks, so the parts react exactly where they are drawn.
ScrollBarParts PartsOf(const EditGeometry& g, int lineCount, int firstLine)
{
    int inset = g.border ? 2 : 0;
    ScrollBarParts p{};
    p.bar = RECT{g.width - inset - kControlScrollBarWidth, inset, g.width - inset, g.height - inset};
    // On a bar too short for two square arrows each gets half the height, which may leave no track
    // and so no thumb.
    int arrow = std::min<int>(kControlScrollBarWidth, (p.bar.bottom - p.bar.top) / 2);
    p.up = RECT{p.bar.left, p.bar.top, p.bar.right, p.bar.top + arrow};
    p.down = RECT{p.bar.left, p.bar.bottom - arrow, p.bar.right, p.bar.bottom};
    int track = p.down.top - p.up.bottom;
    if (lineCount > g.visibleLines && track > 0) {
        // The thumb covers the visible share of the text, is at least 8 pixels high and never
        // longer than the track. A track of 100 with 5 of 20 lines visible gives 25.
        int size = std::max(track * g.visibleLines / lineCount, 8);
        size = std::min(size, track);
        int range = lineCount - g.visibleLines;
        int top = p.up.bottom + (track - size) * firstLine / range;
        p.thumb = RECT{p.bar.left, top, p.bar.right, top + size};
    }
    return p;
}

// Right and bottom edges are outside, so neighbouring parts do not both claim a pixel and an empty
// thumb contains no point.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void Click(HWND hwnd, WindowRecord& record, ControlData& data, int x, int y)
{
    // Comes before the geometry and lines are read, because WM_SETFOCUS runs FollowCaret, which
    // can change the first line.
    SetFocus(hwnd);
    EditGeometry g = GeometryOf(record, data);
    std::vector<TextLine> lines = LinesOf(hwnd, record, data);
    if (g.scrollBar) {
        ScrollBarParts p = PartsOf(g, static_cast<int>(lines.size()), data.firstLine);
        if (Inside(p.bar, x, y)) {
            int first = data.firstLine;
            if (Inside(p.up, x, y))
                first -= 1;
            else if (Inside(p.down, x, y))
                first += 1;
            else if (p.thumb.bottom > p.thumb.top && y < p.thumb.top)
                first -= g.visibleLines;
            else if (p.thumb.bottom > p.thumb.top && y >= p.thumb.bottom)
                first += g.visibleLines;
            Scroll(hwnd, record, data, first);
            return;
        }
    }
    int line = std::clamp(data.firstLine + (y - g.text.top) / g.lineHeight, 0, static_cast<int>(lines.size()) - 1);
    // Undoes the offset that painting applies, turning a position in the control into a distance
    // from the line's start.
    data.caret = IndexAtX(record.title, data.font, lines[line], x - g.text.left + data.scrollX);
    data.anchor = data.caret;
    FollowCaret(hwnd, record, data);
}

// Dark lines at the top and left, a light one at the bottom and right. The light boxes come last
// and so own the corners where both meet.
void Bevel(HDC dc, int width, int height, COLORREF outer, COLORREF inner)
{
    FillBox(dc, 0, 0, width, 1, outer);
    FillBox(dc, 0, 0, 1, height, outer);
    FillBox(dc, 1, 1, width - 1, 2, inner);
    FillBox(dc, 1, 1, 2, height - 1, inner);
    FillBox(dc, 0, height - 1, width, height, GetSysColor(COLOR_BTNHIGHLIGHT));
    FillBox(dc, width - 1, 0, width, height, GetSysColor(COLOR_BTNHIGHLIGHT));
}

void PaintArrow(HDC dc, const RECT& box, bool up, COLORREF color)
{
    int cx = (box.left + box.right) / 2;
    int cy = (box.top + box.bottom) / 2;
    // Four rows of 1, 3, 5 and 7 pixels, starting at the tip: downwards from it for the up arrow,
    // upwards for the down arrow.
    for (int i = 0; i < 4; ++i) {
        int y = up ? cy - 2 + i : cy + 1 - i;
        FillBox(dc, cx - i, y, cx + i + 1, y + 1, color);
    }
}

void PaintScrollBar(HDC dc, const EditGeometry& g, int lineCount, int firstLine, bool enabled)
{
    ScrollBarParts p = PartsOf(g, lineCount, firstLine);
    // A light track, so the thumb stands out from it.
    FillBox(dc, p.bar.left, p.bar.top, p.bar.right, p.bar.bottom, RGB(245, 244, 240));
    bool active = enabled && p.thumb.bottom > p.thumb.top;
    COLORREF arrow = active ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
    for (const RECT* box : {&p.up, &p.down, &p.thumb}) {
        // A thumb is empty when all lines fit; without this test its edge lines would still be
        // drawn at the origin.
        if (box->bottom <= box->top)
            continue;
        FillBox(dc, box->left, box->top, box->right, box->bottom, GetSysColor(COLOR_BTNFACE));
        FillBox(dc, box->left, box->top, box->right, box->top + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        FillBox(dc, box->left, box->top, box->left + 1, box->bottom, GetSysColor(COLOR_BTNHIGHLIGHT));
        FillBox(dc, box->left, box->bottom - 1, box->right, box->bottom, GetSysColor(COLOR_BTNSHADOW));
        FillBox(dc, box->right - 1, box->top, box->right, box->bottom, GetSysColor(COLOR_BTNSHADOW));
    }
    PaintArrow(dc, p.up, true, arrow);
    PaintArrow(dc, p.down, false, arrow);
}

}  // namespace

// An empty list means the window is gone, since even empty text has one line.
std::vector<TextLine> EditLines(HWND hwnd)
{
    auto record = FindWindow(hwnd);
    if (!record)
        return {};
    return LinesOf(hwnd, *record, *DataOf(hwnd));
}

void PaintEdit(HWND hwnd, HDC dc, int width, int height)
{
    auto record = FindWindow(hwnd);
    if (!record)
        return;
    ControlData& data = *DataOf(hwnd);
    EditGeometry g = GeometryOf(*record, data);
    // Editable text sits on the window colour, read-only text on the face.
    COLORREF paper = g.readOnly || !record->enabled ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
    // Background, border and scroll bar must be painted before the clip below is set, as they lie
    // partly or wholly outside the text box.
    FillBox(dc, 0, 0, width, height, paper);
    if (g.border)
        Bevel(dc, width, height, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DDKSHADOW));
    std::vector<TextLine> lines = LinesOf(hwnd, *record, data);
    if (g.scrollBar)
        PaintScrollBar(dc, g, static_cast<int>(lines.size()), data.firstLine, record->enabled);
    COLORREF ink = record->enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
    // Text is clipped to the text box: draw each line into the box only.
    IntersectClipRect(dc, g.text.left - kMargin, g.text.top, g.text.right + kMargin, g.text.bottom);
    // One line more than fits whole, to fill the rest of the box: 46 pixels at a line height of 16
    // hold 2 lines and 14 pixels of a third.
    for (int i = 0; i < g.visibleLines + 1; ++i) {
        int index = data.firstLine + i;
        if (index >= static_cast<int>(lines.size()))
            break;
        const TextLine& line = lines[static_cast<size_t>(index)];
        int y = g.text.top + i * g.lineHeight;
        // The selected part of the line, if any, light on the highlight.
        size_t from = std::clamp(SelectionStart(data), line.start, line.end);
        size_t to = std::clamp(SelectionEnd(data), line.start, line.end);
        // The selection is kept while the focus is elsewhere but not shown; the whole line falls
        // into the first run.
        if (!data.focused)
            from = to = line.end;
        int x = g.text.left - data.scrollX;
        int fromX = x + TextWidth(data.font, record->title, line.start, from);
        int toX = fromX + TextWidth(data.font, record->title, from, to);
        if (to > from)
            FillBox(dc, fromX, y, toX, y + g.lineHeight, GetSysColor(kColorHighlight));
        DrawText(dc, data.font, x, y, record->title, line.start, from, ink);
        DrawText(dc, data.font, fromX, y, record->title, from, to, GetSysColor(kColorHighlightText));
        DrawText(dc, data.font, toX, y, record->title, to, line.end, ink);
    }
    if (data.focused) {
        int line = LineOfIndex(lines, data.caret);
        int row = line - data.firstLine;
        // Scrolling by wheel or bar can leave the caret's line outside the view, and then no caret
        // is drawn.
        if (row >= 0 && row < g.visibleLines) {
            int x = g.text.left - data.scrollX +
                    TextWidth(data.font, record->title, lines[static_cast<size_t>(line)].start, data.caret);
            int y = g.text.top + row * g.lineHeight;
            FillBox(dc, x, y, x + 1, y + g.lineHeight, GetSysColor(COLOR_WINDOWTEXT));
        }
    }
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto record = FindWindow(hwnd);
    if (!record)
        return 0;
    // Holding the shared pointer keeps the data alive until the handler returns, even if a call
    // made below makes the control's entry go away.
    std::shared_ptr<ControlData> shared = DataOf(hwnd);
    ControlData& data = *shared;
    switch (message) {
    case WM_CREATE: data.caret = 0; return 0;
    case WM_SETTEXT:
        // A null pointer clears the text. Caret and anchor go back to 0 before FollowCaret runs,
        // as the old positions may lie beyond the new text. The length limit is not applied and no
        // EN_CHANGE is posted here.
        record->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
        data.caret = 0;
        data.anchor = 0;
        data.firstLine = 0;
        data.scrollX = 0;
        FollowCaret(hwnd, *record, data);
        return TRUE;
    case WM_GETTEXT: return GetWindowTextA(hwnd, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(record->title.size());
    case WM_SETFONT:
        data.font = reinterpret_cast<HFONT>(wParam);
        // The changed font makes LinesOf wrap the text anew, so the caret's line and position are
        // worked out again.
        FollowCaret(hwnd, *record, data);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(data.font);
    case WM_SETFOCUS:
        // Set before FollowCaret, which places the caret only in a focused control; the caret must
        // also exist by then.
        data.focused = true;
        CreateCaret(hwnd, nullptr, 1, LineHeight(data.font));
        ShowCaret(hwnd);
        FollowCaret(hwnd, *record, data);
        return 0;
    case WM_KILLFOCUS:
        // Caret and anchor are kept, so the selection shows again when the focus returns.
        data.focused = false;
        DestroyCaret();
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN: Click(hwnd, *record, data, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_MOUSEWHEEL:
        // Three lines a notch, towards the start for a positive delta. Multiplying before dividing
        // keeps parts of a notch: a delta of 40 out of 120 still moves one line.
        Scroll(hwnd, *record, data, data.firstLine - 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
        return 0;
    case WM_VSCROLL: {
        EditGeometry g = GeometryOf(*record, data);
        int first = data.firstLine;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: first -= 1; break;
        case SB_LINEDOWN: first += 1; break;
        case SB_PAGEUP: first -= g.visibleLines; break;
        case SB_PAGEDOWN: first += g.visibleLines; break;
        case SB_THUMBPOSITION: first = HIWORD(wParam); break;
        case SB_TOP: first = 0; break;
        // A number far beyond ordinary line counts, which Scroll cuts down to the last page.
        case SB_BOTTOM: first = 1 << 20; break;
        default: break;
        }
        Scroll(hwnd, *record, data, first);
        return 0;
    }
    case WM_KEYDOWN: KeyDown(hwnd, *record, data, static_cast<int>(wParam)); return 0;
    case WM_CHAR: Char(hwnd, *record, data, static_cast<unsigned>(wParam)); return 0;
    case EM_SETSEL: {
        // From the start to the end (-1: the text's end); a start of -1 only ends the
        // selection. The caret goes to the end.
        const int start = static_cast<int>(wParam);
        const int end = static_cast<int>(lParam);
        const size_t size = record->title.size();
        if (start < 0) {
            data.anchor = data.caret;
        } else {
            // Both ends are clamped to the text, which Insert and Erase rely on. In 10 characters,
            // 8 to 50 selects [8,10); 5 to 2 puts the caret at 2 and selects [2,5); 0 to -1
            // selects everything.
            data.anchor = std::min<size_t>(static_cast<size_t>(start), size);
            data.caret = end < 0 ? size : std::min<size_t>(static_cast<size_t>(end), size);
        }
        FollowCaret(hwnd, *record, data);
        return 0;
    }
    // The ends come back in text order, start in the low word and end in the high one, whichever
    // of them the caret is at.
    case EM_GETSEL: return MAKELPARAM(static_cast<int>(SelectionStart(data)), static_cast<int>(SelectionEnd(data)));
    case EM_GETLINECOUNT: return static_cast<LRESULT>(LinesOf(hwnd, *record, data).size());
    case EM_GETFIRSTVISIBLELINE: return data.firstLine;
    // Zero stands for practically no limit. Text already longer is not cut, but Insert refuses
    // whatever would leave it above the limit.
    case EM_LIMITTEXT: data.limit = wParam == 0 ? 0x7FFFFFFE : static_cast<size_t>(wParam); return 0;
    case EM_SETREADONLY:
        // The style bit is the only record of this state; key handling and painting read it
        // afresh, so it takes effect at once.
        record->style = wParam ? (record->style | ES_READONLY) : (record->style & ~ES_READONLY);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace LumoPlatform::Controls
