// Modal dialogs from templates in memory, headless: the layout in dialog units of the
// template's font, WM_INITDIALOG and the focus, the owner held off while the dialog
// runs, and the ways a dialog ends (its buttons, Enter, Escape, the close box, a quit).
#include "platform/dialogs.h"
#include "platform/input.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Ordinals by which a dialog template names the predefined control classes, in place of a class
// string.
constexpr WORD kButton = 0x0080;
constexpr WORD kEdit = 0x0081;
constexpr WORD kListBox = 0x0083;

// A template laid out as callers lay it out: 16-bit strings, controls on 4-byte
// boundaries from the start.
class TemplateBuilder {
public:
    // Writes the header and the variable part behind it in the fixed order a template demands:
    // menu, class, title, then the font only when DS_SETFONT is in the style. A reader decides by
    // that same bit whether the font words are there, so writing them without it would shift every
    // control.
    TemplateBuilder(DWORD style, const char* title, short x, short y, short cx, short cy, const char* face = nullptr,
                    WORD points = 0)
    {
        // The control count is 0 for now; Get fills it in once the items are known.
        DLGTEMPLATE fixed{style, 0, 0, x, y, cx, cy};
        Put(&fixed, sizeof fixed);
        Word(0);  // no menu
        Word(0);  // the dialog class
        Text(title);
        if (style & DS_SETFONT) {
            Word(points);
            Text(face);
        }
    }
    // Appends one control and returns the builder, so calls can be chained. The order of the calls
    // is the order of the controls, which decides the tab order and which control is offered the
    // focus first.
    TemplateBuilder& Item(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, WORD id, WORD cls,
                          const char* text)
    {
        // Each item header must begin on a 4-byte boundary: after 42 bytes, two zero bytes bring
        // it to 44. The padding goes before an item rather than after it, so nothing trails the
        // last one.
        while (bytes_.size() % 4)
            bytes_.push_back(0);
        DLGITEMTEMPLATE fixed{style | WS_CHILD | WS_VISIBLE, exStyle, x, y, cx, cy, id};
        Put(&fixed, sizeof fixed);
        // 0xFFFF says that the next word is a class ordinal and not the first character of a class
        // name.
        Word(0xFFFF);
        Word(cls);
        Text(text);
        Word(0);  // no creation data
        ++count_;
        return *this;
    }
    // Returns the finished template with its count set. The pointer leads into the builder's own
    // storage, so it holds until the next Get or the end of the builder, and items added later
    // need another Get.
    const DLGTEMPLATE* Get()
    {
        // Copied into 32-bit words because a byte vector promises no alignment for the header. The
        // size is rounded up: 42 bytes take (42 + 3) / 4 = 11 words, the last two bytes zero.
        storage_.assign((bytes_.size() + 3) / 4, 0);
        std::memcpy(storage_.data(), bytes_.data(), bytes_.size());
        auto* fixed = reinterpret_cast<DLGTEMPLATE*>(storage_.data());
        fixed->cdit = count_;
        return fixed;
    }

private:
    void Put(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    }
    void Word(WORD w) { Put(&w, sizeof w); }
    void Text(const char* text)
    {
        // Widens each byte to a 16-bit character. The cast keeps bytes above 0x7F from being
        // sign-extended, and a null text comes out as just the terminator, like an empty one.
        for (const char* c = text; c && *c; ++c)
            Word(static_cast<unsigned char>(*c));
        Word(0);
    }

    std::vector<uint8_t> bytes_;
    std::vector<uint32_t> storage_;
    WORD count_ = 0;
};

// What the dialog procedure heard.
struct Heard {
    // The low word of each WM_COMMAND in order of arrival, whichever control sent it, so a stray
    // notification would show up here as an extra entry.
    std::vector<int> commands;
    // The control named in WM_INITDIALOG's wParam, which is the one about to get the focus.
    HWND initFocus = nullptr;
    LPARAM initValue = 0;
    // When false, the procedure records Cancel but does not end the dialog.
    bool endOnCancel = true;
};
// Global because the dialog procedure has no context argument at each message. Tests with several
// dialogs must reset it before each, or the commands of one run into the next.
Heard gHeard;

INT_PTR TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        gHeard.initFocus = reinterpret_cast<HWND>(wParam);
        gHeard.initValue = lParam;
        // TRUE lets the dialog set the focus itself to the control in wParam; FALSE would say that
        // the procedure had already placed it.
        return TRUE;
    case WM_COMMAND:
        gHeard.commands.push_back(LOWORD(wParam));
        // The control's id becomes the result of the modal call, which is how the tests tell Ok
        // from Cancel.
        if (LOWORD(wParam) == IDOK || (LOWORD(wParam) == IDCANCEL && gHeard.endOnCancel))
            EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    default: return FALSE;
    }
}

struct Script {
    std::function<void(HWND)> body;
};
// Bridges the plain function pointer of the script hook to a std::function: the context is the
// Script on Run's stack, so it must not be called after Run returns.
void RunScript(HWND dialog, void* context) { static_cast<Script*>(context)->body(dialog); }

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformTestSetHeadless(TRUE);
        // A window class stays registered after a test, so it is registered once for the whole
        // process.
        static bool registered = false;
        if (!registered) {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = OwnerProc;
            windowClass.lpszClassName = "DialogOwner";
            RegisterClassA(&windowClass);
            registered = true;
        }
        gHeard = Heard{};
        // The owner is a popup without caption or border, so its client area starts at its window
        // corner, (100, 50). The layout test adds the dialog's offset to those two numbers.
        owner =
            CreateWindowExA(0, "DialogOwner", "Game", WS_POPUP, 100, 50, 640, 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        ShowWindow(owner, SW_SHOWNORMAL);
        // The owner has to be the active window beforehand, since the tests expect activation to
        // come back to it. Pumping then empties the queue, so nothing from the setup reaches a
        // dialog's loop.
        SetForegroundWindow(owner);
        Pump();
    }
    void TearDown() override
    {
        PlatformTestSetDialogScript(nullptr, nullptr);
        DestroyWindow(owner);
        Pump();
    }
    // Handles everything queued at the moment and returns without waiting when the queue is empty.
    static void Pump()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Shows the dialog modally and gives the body its handle while it is up, after WM_INITDIALOG
    // has been handled. Returns what the dialog ended with, or -1 if none could be made, in which
    // case the body never runs.
    INT_PTR Run(TemplateBuilder& builder, const std::function<void(HWND)>& body, LPARAM init = 0)
    {
        Script script{body};
        PlatformTestSetDialogScript(RunScript, &script);
        INT_PTR result = DialogBoxIndirectParamA(nullptr, builder.Get(), owner, TestDialogProc, init);
        // The hook would otherwise keep a pointer to the local script after it is gone.
        PlatformTestSetDialogScript(nullptr, nullptr);
        return result;
    }
    // The jump prompt's shape: an edit, a default "Ok" and a "Cancel".
    static TemplateBuilder Prompt()
    {
        TemplateBuilder builder(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, "Prompt", 10, 10, 200,
                                50, "Tahoma", 8);
        builder.Item(ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 5, 5, 190, 15, 100, kEdit, "")
            .Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 30, 25, 60, 15, IDOK, kButton, "Ok")
            .Item(BS_PUSHBUTTON | WS_TABSTOP, 0, 100, 25, 60, 15, IDCANCEL, kButton, "Cancel");
        return builder;
    }
    // A control's middle, in the dialog's client coordinates.
    static POINT Middle(HWND dialog, int id)
    {
        // The window rectangle is in screen coordinates, while the posted mouse messages carry
        // client coordinates, so the middle has to be converted.
        RECT r{};
        GetWindowRect(GetDlgItem(dialog, id), &r);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(dialog, &p);
        return p;
    }

    HWND owner = nullptr;
};

// The base units the layer is to use: a quarter of the average letter width, an eighth
// of the height.
void UnitsOf(const char* face, int points, int& x, int& y)
{
    // Points become pixels at 96 per inch: 8 points give 8 * 96 / 72 = 10.67, rounded to 11. The
    // minus sign asks for that character height rather than the height of the whole cell.
    HFONT font = CreateFontA(-MulDiv(points, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &size);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    // The DC goes first because the font is still selected into it, and a selected font must not
    // be deleted.
    DeleteDC(dc);
    DeleteObject(font);
    // The 52 letters are averaged with rounding: a width of 338 gives 338 / 26 = 13, then (13 + 1)
    // / 2 = 7. The division by 4 and 8 is left to the MulDiv calls of the caller.
    x = (size.cx / 26 + 1) / 2;
    y = metrics.tmHeight;
}

TEST_F(Dialogs, ATemplateLaysTheDialogOutInUnitsOfItsFontOverItsOwner)
{
    struct Case {
        const char* face;
        WORD points;
    };
    // Carried from one case to the next, so the order matters: the 14-point font must come after
    // the 8-point one.
    int previousWidth = 0;
    for (const Case& c : {Case{"Tahoma", 8}, Case{"DejaVu Sans", 14}}) {
        SCOPED_TRACE(c.face);
        gHeard = Heard{};
        int ux = 0;
        int uy = 0;
        UnitsOf(c.face, c.points, ux, uy);
        ASSERT_GT(ux, 0);
        TemplateBuilder builder(WS_POPUP | WS_CAPTION | DS_SETFONT, "Jump", 10, 10, 200, 50, c.face, c.points);
        builder.Item(ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 5, 5, 190, 15, 100, kEdit, "")
            .Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 30, 25, 60, 15, IDOK, kButton, "Ok")
            .Item(LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, 100, 25, 60, 15, 101, kListBox, "");
        bool ran = false;
        INT_PTR result = Run(
            builder,
            [&](HWND dialog) {
                ran = true;
                RECT r{};
                GetWindowRect(dialog, &r);
                // Template positions count from the owner's client corner. With a unit width of 6,
                // 10 units are 10 * 6 / 4 = 15 pixels, so the left edge would be at 115.
                EXPECT_EQ(r.left, 100 + MulDiv(10, ux, 4));
                EXPECT_EQ(r.top, 50 + MulDiv(10, uy, 8));
                GetClientRect(dialog, &r);
                // The template's size is that of the client area; the caption comes on top of it.
                EXPECT_EQ(r.right, MulDiv(200, ux, 4));
                EXPECT_EQ(r.bottom, MulDiv(50, uy, 8));
                EXPECT_GT(r.right, previousWidth);  // a larger font, a larger dialog
                previousWidth = r.right;
                GetWindowRect(GetDlgItem(dialog, IDOK), &r);
                POINT at{r.left, r.top};
                ScreenToClient(dialog, &at);
                EXPECT_EQ(at.x, MulDiv(30, ux, 4));
                EXPECT_EQ(at.y, MulDiv(25, uy, 8));
                EXPECT_EQ(r.right - r.left, MulDiv(60, ux, 4));
                EXPECT_EQ(r.bottom - r.top, MulDiv(15, uy, 8));
                char text[16];
                GetWindowTextA(dialog, text, sizeof text);
                EXPECT_STREQ(text, "Jump");
                EXPECT_EQ(GetDlgItemTextA(dialog, IDOK, text, sizeof text), 2u);
                EXPECT_STREQ(text, "Ok");
                // Every control has the template's font.
                for (int id : {100, IDOK, 101}) {
                    HFONT font = reinterpret_cast<HFONT>(SendDlgItemMessageA(dialog, id, WM_GETFONT, 0, 0));
                    ASSERT_NE(font, nullptr);
                    HDC dc = CreateCompatibleDC(nullptr);
                    SelectObject(dc, font);
                    TEXTMETRICA metrics{};
                    GetTextMetricsA(dc, &metrics);
                    DeleteDC(dc);
                    EXPECT_EQ(metrics.tmHeight, uy);
                }
                // The first control with a tab stop was offered the focus and took it.
                EXPECT_EQ(gHeard.initFocus, GetDlgItem(dialog, IDOK));
                EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
                EXPECT_EQ(gHeard.initValue, 77);
                // The owner takes no input meanwhile; the dialog is the active window.
                EXPECT_FALSE(IsWindowEnabled(owner));
                EXPECT_EQ(GetActiveWindow(), dialog);
                // The picture shows the edit's white field where the layout put it.
                int width = 0;
                int height = 0;
                // The first call has no buffer and only asks for the size; the second fills the
                // pixels.
                PlatformTestWindowPicture(dialog, &width, &height, nullptr, 0);
                std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
                PlatformTestWindowPicture(dialog, &width, &height, pixels.data(), static_cast<int>(pixels.size()));
                // The edit covers 5 to 195 units across and 5 to 20 down, so the point (100, 12)
                // lies well inside its border at either font size.
                EXPECT_EQ(pixels[static_cast<size_t>(MulDiv(12, uy, 8)) * width + MulDiv(100, ux, 4)], 0xFFFFFFu);
                // 42 is no control's id, so the result below can only have come from this call.
                EndDialog(dialog, 42);
            },
            77);
        EXPECT_TRUE(ran);
        EXPECT_EQ(result, 42);
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_EQ(GetActiveWindow(), owner);
    }
}

TEST_F(Dialogs, WithoutTabStopsTheFirstControlThatTakesInputHasTheFocus)
{
    struct Case {
        const char* name;
        DWORD editStyle;
        int focused;
    };
    for (const Case& c : {Case{"the edit", 0, 100}, Case{"a disabled edit is passed over", WS_DISABLED, IDOK}}) {
        SCOPED_TRACE(c.name);
        TemplateBuilder builder(WS_POPUP | WS_CAPTION | DS_SETFONT, "Prompt", 10, 10, 200, 50, "Tahoma", 8);
        builder.Item(c.editStyle, WS_EX_CLIENTEDGE, 5, 5, 190, 15, 100, kEdit, "")
            .Item(BS_DEFPUSHBUTTON, 0, 30, 25, 60, 15, IDOK, kButton, "Ok");
        // The script leaves the dialog open. It still ends, as an unanswered dialog is cancelled,
        // and the result is of no interest here.
        Run(builder, [&](HWND dialog) {
            EXPECT_EQ(gHeard.initFocus, GetDlgItem(dialog, c.focused));
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, c.focused));
        });
    }
}

TEST_F(Dialogs, ButtonsKeysAndTheCloseBoxEndTheDialog)
{
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        bool endOnCancel;
        INT_PTR result;
        std::vector<int> commands;
    };
    const Case cases[] = {
        {"Ok clicked",
         [](HWND dialog) {
             POINT p = Middle(dialog, IDOK);
             // Posted rather than sent, so the click waits in the queue and goes through the
             // dialog's own loop once the script has returned. It is addressed to the dialog,
             // which has to find the button under the point.
             PostMessageA(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
             PostMessageA(dialog, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
         },
         true,
         IDOK,
         {IDOK}},
        {"Cancel clicked",
         [](HWND dialog) {
             POINT p = Middle(dialog, IDCANCEL);
             PostMessageA(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
             PostMessageA(dialog, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
         },
         true,
         IDCANCEL,
         {IDCANCEL}},
        {"Enter in the edit presses the default button",
         [](HWND dialog) { PostMessageA(dialog, WM_KEYDOWN, VK_RETURN, 1); },
         true,
         IDOK,
         {IDOK}},
        {"Enter on a focused button presses that one",
         [](HWND dialog) {
             // The focus starts in the edit; the first Tab moves it to Ok and the second to
             // Cancel. Enter then presses Cancel although Ok is the default button.
             PostMessageA(dialog, WM_KEYDOWN, VK_TAB, 1);
             PostMessageA(dialog, WM_KEYDOWN, VK_TAB, 1);
             PostMessageA(dialog, WM_KEYDOWN, VK_RETURN, 1);
         },
         true,
         IDCANCEL,
         {IDCANCEL}},
        {"Escape", [](HWND dialog) { PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 1); }, true, IDCANCEL, {IDCANCEL}},
        {"the close box is Cancel",
         [](HWND dialog) { PostMessageA(dialog, WM_CLOSE, 0, 0); },
         true,
         IDCANCEL,
         {IDCANCEL}},
        {"nobody answers", [](HWND) {}, true, IDCANCEL, {IDCANCEL}},
        {"nobody answers one that ignores Cancel", [](HWND) {}, false, IDCANCEL, {IDCANCEL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gHeard = Heard{};
        // Set after the reset, which puts the flag back to true.
        gHeard.endOnCancel = c.endOnCancel;
        TemplateBuilder builder = Prompt();
        // The last two rows post nothing, and the dialog gets a Cancel of its own. If the
        // procedure ignores that, the dialog closes anyway with IDCANCEL, after a single command.
        EXPECT_EQ(Run(builder, c.act), c.result);
        EXPECT_EQ(gHeard.commands, c.commands);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
}

TEST_F(Dialogs, AQuitEndsTheDialogAndIsLeftForTheCallersLoop)
{
    TemplateBuilder builder = Prompt();
    // Ended by a quit, the dialog returns 0 and its procedure hears no command, so callers can
    // tell this from Ok and Cancel.
    EXPECT_EQ(Run(builder, [](HWND) { PostQuitMessage(3); }), 0);
    EXPECT_TRUE(gHeard.commands.empty());
    MSG msg{};
    // The quit message must still be there for the outer loop, with its exit code. Taking it out
    // here also keeps it from the Pump in TearDown.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(Dialogs, ItemTextsAndMessagesReachTheControlOfTheId)
{
    TemplateBuilder builder = Prompt();
    Run(builder, [](HWND dialog) {
        EXPECT_TRUE(SetDlgItemTextA(dialog, 100, "1:30"));
        // 0 to -1 selects the whole text, which the edit reports as 0 to 4 for the four characters
        // of "1:30".
        SendDlgItemMessageA(dialog, 100, EM_SETSEL, 0, -1);
        EXPECT_EQ(SendDlgItemMessageA(dialog, 100, EM_GETSEL, 0, 0), MAKELPARAM(0, 4));
        // Typing replaces the selected text.
        PostMessageA(dialog, WM_CHAR, '4', 1);
        PostMessageA(dialog, WM_CHAR, '5', 1);
        // The script runs inside the modal call, so the typed characters would still be queued
        // when the text is read. The first replaces the selection, the second follows it: "45".
        Pump();
        // Filled to the end so that a missing terminator would show.
        char text[8] = "xxxxxxx";
        EXPECT_EQ(GetDlgItemTextA(dialog, 100, text, sizeof text), 2u);
        EXPECT_STREQ(text, "45");
        EXPECT_EQ(GetDlgItemTextA(dialog, IDCANCEL, text, 4), 3u);  // cut and terminated
        EXPECT_STREQ(text, "Can");
        // No control of that id.
        EXPECT_EQ(GetDlgItemTextA(dialog, 55, text, sizeof text), 0u);
        EXPECT_STREQ(text, "");
        EXPECT_FALSE(SetDlgItemTextA(dialog, 55, "x"));
        EXPECT_EQ(SendDlgItemMessageA(dialog, 55, WM_GETTEXTLENGTH, 0, 0), 0);
        EndDialog(dialog, IDOK);
    });
    EXPECT_FALSE(EndDialog(owner, 1));  // not a dialog
}

TEST_F(Dialogs, ATemplateWithAClassTheLayerLacksMakesNoDialog)
{
    TemplateBuilder builder = Prompt();
    // The good controls come first, so one unusable class at the end must undo the whole dialog,
    // with the owner left enabled.
    builder.Item(0, 0, 0, 0, 10, 10, 7, 0x0085, "");  // a combo box
    bool ran = false;
    EXPECT_EQ(Run(builder, [&](HWND) { ran = true; }), -1);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

}  // namespace
