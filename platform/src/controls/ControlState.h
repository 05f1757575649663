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

struct ControlData {
    HFONT font = nullptr;  // null: the default GUI font
    // EDIT
    size_t caret = 0;   // byte index into the text
    int firstLine = 0;  // first visible line (multi-line)
    int scrollX = 0;    // pixels scrolled to the left (single-line)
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

// The procedures and painters of the two classes.
LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PaintEdit(HWND hwnd, HDC dc, int width, int height);
void PaintButton(HWND hwnd, HDC dc, int width, int height);

// Edit layout, for tests and the painter: the text's lines at the control's width.
std::vector<TextLine> EditLines(HWND hwnd);

}  // namespace LumoPlatform::Controls
