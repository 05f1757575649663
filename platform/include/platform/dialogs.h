#pragma once
// Modal dialogs built from templates in memory, and the "LISTBOX" control they may hold.
//
// A template is the system's binary layout: a DLGTEMPLATE, then the menu, class and
// title (each a zero-terminated 16-bit string, or 0xFFFF and an ordinal, or a lone 0),
// with DS_SETFONT the point size and face name, then for every control, at the next
// 4-byte boundary from the template's start, a DLGITEMTEMPLATE followed by its class
// (a string or 0xFFFF and 0x0080 button, 0x0081 edit, 0x0083 list box), its text and
// its creation data (a byte count that includes itself, or 0).
//
// Positions and sizes are dialog units of the dialog's font: a horizontal unit is a
// quarter of the font's average letter width, a vertical one an eighth of its height.
// The dialog's position is taken from its owner's client area. The dialog's window is
// a top-level window drawn by the layer with its controls (controls.h); its owner is
// disabled while it runs and the dialog lies over it.
//
// The dialog's own message loop hands Enter to the default button (IDOK when there is
// none), Escape to IDCANCEL and Tab to the next WS_TABSTOP control; closing the window
// is IDCANCEL unless the dialog procedure answers WM_CLOSE itself.
#include "platform/controls.h"
#include "platform/msgbox.h"  // IDOK, IDCANCEL

using INT_PTR = intptr_t;
// Answers TRUE for a message it handled; FALSE leaves it to the dialog's default.
using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Dialog styles.
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;

// More window styles.
constexpr DWORD WS_HSCROLL = 0x00100000u;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200u;  // a sunken edge, as WS_BORDER draws it

// LISTBOX styles: LBS_NOTIFY tells the parent of double clicks (LBN_DBLCLK).
constexpr DWORD LBS_NOTIFY = 0x0001;

constexpr UINT WM_INITDIALOG = 0x0110;  // wParam: the control to get the focus; lParam: the init value
constexpr UINT WM_HSCROLL = 0x0114;     // the requests of WM_VSCROLL, left for up

// LISTBOX messages. Items keep their order; each holds a text and a value, and is one
// line of the list box's font high, the first at the top inside the edge. A click
// selects an item; a double click selects it and, with LBS_NOTIFY, tells the parent.
constexpr UINT LB_ADDSTRING = 0x0180;            // lParam: the text; returns the new item's index
constexpr UINT LB_GETCURSEL = 0x0188;            // the selected item, or LB_ERR
constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;  // wParam: the width in pixels that can be scrolled to
constexpr UINT LB_GETITEMDATA = 0x0199;          // wParam: the item; its value, or LB_ERR
constexpr UINT LB_SETITEMDATA = 0x019A;          // wParam: the item, lParam: its value; LB_ERR for no item
constexpr LRESULT LB_ERR = -1;

// LISTBOX notification in WM_COMMAND.
constexpr WORD LBN_DBLCLK = 2;

#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;  // the number of controls
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18, "the template's fixed part, as callers lay it out");
static_assert(sizeof(DLGITEMTEMPLATE) == 18, "a control's fixed part, as callers lay it out");

// Makes the dialog and its controls, sends WM_INITDIALOG (its wParam, the first
// WS_TABSTOP control or else the first control that takes input, gets the focus when the
// procedure answers TRUE), shows it and runs it until EndDialog; returns EndDialog's
// result. -1 when the template names a class that cannot be made or no window could be
// made. A WM_QUIT ends the dialog with 0 and is posted again for the caller's loop.
extern "C" LUMO_PLATFORM_API INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate,
                                                             HWND owner, DLGPROC proc, LPARAM init);
// Ends a running dialog with a result (its window goes when the dialog's loop sees it).
extern "C" LUMO_PLATFORM_API BOOL EndDialog(HWND dialog, INT_PTR result);
// 0 when the dialog has no control of that id.
extern "C" LUMO_PLATFORM_API LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam,
                                                         LPARAM lParam);
// The control's text, cut to size - 1 characters and terminated; the characters copied.
extern "C" LUMO_PLATFORM_API UINT GetDlgItemTextA(HWND dialog, int id, char* text, int size);
extern "C" LUMO_PLATFORM_API BOOL SetDlgItemTextA(HWND dialog, int id, const char* text);

// Tests. A script runs once for every dialog, after WM_INITDIALOG, with the dialog
// shown; it may send or post messages to it and pump them. Headless (or with no host
// window) a dialog still open when its queue runs empty is closed as with the close
// box, and one that stays open even then ends with IDCANCEL: nobody could answer it.
using PlatformTestDialogScript = void (*)(HWND dialog, void* context);
extern "C" LUMO_PLATFORM_API void PlatformTestSetDialogScript(PlatformTestDialogScript script, void* context);
// A list box's item: copies its text (cut to size - 1, terminated) and gives its value;
// returns the text's length, -1 for no such item. Any pointer may be null.
extern "C" LUMO_PLATFORM_API int PlatformTestListBoxItem(HWND list, int index, char* text, int size, LPARAM* value);
// Where a list box is scrolled to: the first item shown and the pixels scrolled left.
extern "C" LUMO_PLATFORM_API BOOL PlatformTestListBoxScroll(HWND list, int* topIndex, int* offsetX);
