#pragma once
// State of the system controls, beside the window records: one entry per control.
#include "platform/controls.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace LumoPlatform::Controls {

// A line of an edit control's text: bytes [start, end), the line break not included.
struct TextLine {
    size_t start;
    size_t end;
};

// A list box's item.
struct ListItem {
    std::string text;
    LPARAM value = 0;
};

// A scroll bar dragged by its thumb: which one, and where in the thumb it was taken.
enum class ThumbDrag { None, Vertical, Horizontal };

struct ControlData {
    HFONT font = nullptr;  // null: the default GUI font
    // EDIT
    size_t caret = 0;   // byte index into the text
    size_t anchor = 0;  // the selection's other end (the caret's when nothing is selected)
    int firstLine = 0;  // first visible line (multi-line)
    int scrollX = 0;    // pixels scrolled to the left (single-line edit, list box)
    size_t limit = 30000;
    bool focused = false;
    // The last layout and what it was made for.
    bool layoutValid = false;
    std::string layoutText;
    HFONT layoutFont = nullptr;
    int layoutWidth = 0;
    bool layoutMultiLine = false;
    std::vector<TextLine> layoutLines;
    // BUTTON
    bool pressed = false;   // drawn pushed in
    bool tracking = false;  // the left button went down on it
    // LISTBOX
    std::vector<ListItem> items;
    int selected = -1;
    int topIndex = 0;  // first item shown (scrolled sideways by `scrollX`)
    int extent = 0;    // the width that can be scrolled to (LB_SETHORIZONTALEXTENT)
    ThumbDrag drag = ThumbDrag::None;
    int dragGrab = 0;  // pixels from the thumb's start to where it was taken
};

struct ControlsState {
    std::recursive_mutex lock;
    std::map<uintptr_t, std::shared_ptr<ControlData>> controls;
    HWND capture = nullptr;  // the control that follows the mouse while a button is held
};

ControlsState& State();
std::shared_ptr<ControlData> DataOf(HWND hwnd);

// Drawing helpers over the layer's GDI, for the painters.
HFONT FontOr(HFONT font);
int TextWidth(HFONT font, const std::string& text, size_t from, size_t to);
int LineHeight(HFONT font);
void FillBox(HDC dc, int left, int top, int right, int bottom, COLORREF color);
void DrawText(HDC dc, HFONT font, int x, int y, const std::string& text, size_t from, size_t to, COLORREF color);

// Colours of selected text (system colour indices).
constexpr int kColorHighlight = 13;
constexpr int kColorHighlightText = 14;

// A scroll bar in a control: its box, whether it runs top to bottom, how many units
// there are, how many one page shows and the first unit shown.
struct ScrollBarState {
    RECT box;
    bool vertical;
    int count;
    int page;
    int position;
};
// The arrow boxes at either end and the thumb (empty when there is nothing to scroll).
struct ScrollBarBoxes {
    RECT less;
    RECT more;
    RECT thumb;
};
ScrollBarBoxes ScrollBarLayout(const ScrollBarState& bar);
void PaintScrollBarState(HDC dc, const ScrollBarState& bar, bool enabled);
// The WM_VSCROLL request a press at a point of the bar makes (SB_THUMBPOSITION on the
// thumb), -1 outside it.
int ScrollRequestAt(const ScrollBarState& bar, int x, int y);
// The first unit for the thumb's start at `along` pixels (x or y in the control).
int ScrollPositionForThumb(const ScrollBarState& bar, int along);
// The sunken edge of WS_BORDER and WS_EX_CLIENTEDGE, two pixels wide.
void PaintSunkenEdge(HDC dc, int width, int height);

// The procedures and painters of the classes.
LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PaintEdit(HWND hwnd, HDC dc, int width, int height);
void PaintButton(HWND hwnd, HDC dc, int width, int height);
void PaintListBox(HWND hwnd, HDC dc, int width, int height);

// Edit layout, for tests and the painter: the text's lines at the control's width.
std::vector<TextLine> EditLines(HWND hwnd);

}  // namespace LumoPlatform::Controls
