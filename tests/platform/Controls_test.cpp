// The system controls, headless: input routed from the window to its controls, button
// clicks, edit typing, wrapping and scrolling, focus and the picture the layer draws.
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/input.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Each test builds child controls in a fresh 400 by 300 parent window, feeds them input, and
// judges the outcome by what the controls answer, what the parent hears and which pixels the
// window shows. The fixture's input helpers post to the parent, not to a control, so the layer has
// to route by position or by focus. They then empty the message queue, so the effect is complete
// when they return. ParentProc notes commands and stray button messages in one global record,
// which SetUp clears and which tests clear again just before the input they measure.
struct Heard {
    std::vector<std::pair<int, int>> commands;  // (control id, notification)
    std::vector<UINT> mouse;                    // mouse messages that reached the window itself
};
// Global because a window procedure is a plain function and cannot reach the fixture object.
Heard gHeard;

// Only listens: each message still goes on to DefWindowProcA, so recording does not change how the
// window behaves.
LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_COMMAND carries the control id in the low word of wParam and the notification in the high
    // word. The range test below keeps button messages only: moves are left out, and the wheel
    // lies above WM_MBUTTONUP.
    if (message == WM_COMMAND)
        gHeard.commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
    else if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP && message != WM_MOUSEMOVE)
        gHeard.mouse.push_back(message);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformTestSetHeadless(TRUE);
        // SetUp runs before each test but a window class may be registered only once per process,
        // hence the static flag.
        static bool registered = false;
        if (!registered) {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = ParentProc;
            windowClass.lpszClassName = "ControlsTestWindow";
            RegisterClassA(&windowClass);
            registered = true;
        }
        // Cleared before the window exists, so nothing an earlier test recorded can count for this
        // one.
        gHeard = Heard{};
        window = CreateWindowExA(0, "ControlsTestWindow", "Controls", WS_POPUP | WS_CAPTION, 0, 0, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
        // Drains what creating and showing the window queued, so a test starts with an empty
        // queue.
        Pump();
    }
    void TearDown() override
    {
        // Controls that a test leaves standing are children of this window and go with it. The
        // pump afterwards keeps leftover messages out of the next test.
        DestroyWindow(window);
        Pump();
    }

    // For a child window the menu argument of CreateWindowExA holds the control id, the number
    // that comes back in WM_COMMAND and that GetDlgItem looks up. Position is relative to the
    // parent's client area, so tests can aim the mouse with the same coordinates.
    HWND Make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id)
    {
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, window,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
    static void Pump()
    {
        MSG msg;
        // Peeks instead of waiting, so the loop ends on an empty queue where GetMessage would
        // block. Messages posted by a handler during dispatch are still taken in the same run.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    void Mouse(UINT message, int x, int y)
    {
        // wParam tells which buttons are held: none after a release, the left one otherwise. A
        // WM_MOUSEMOVE sent through here therefore counts as a drag.
        PostMessageA(window, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
        Pump();
    }
    void Type(const std::string& text)
    {
        // Read as unsigned char so that a byte above 0x7F is not sign-extended into a huge WPARAM.
        // Characters are posted directly as WM_CHAR, without key messages.
        for (unsigned char c : text)
            PostMessageA(window, WM_CHAR, c, 1);
        Pump();
    }
    void Key(int vk)
    {
        // Down and up are both queued before the pump, so one call is a complete key stroke. The
        // final 1 is the repeat count.
        PostMessageA(window, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
        PostMessageA(window, WM_KEYUP, static_cast<WPARAM>(vk), 1);
        Pump();
    }
    static std::string Text(HWND hwnd)
    {
        // One character more than the reported length leaves room for the terminator. The string
        // is then cut to the count really copied, which drops that terminator.
        std::string text(static_cast<size_t>(GetWindowTextLengthA(hwnd)) + 1, '\0');
        text.resize(static_cast<size_t>(GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()))));
        return text;
    }
    std::vector<uint32_t> Picture(int& width, int& height)
    {
        // The first call passes no buffer and only asks for the size. The second fills a buffer of
        // exactly width times height pixels, stored row after row.
        PlatformTestWindowPicture(window, &width, &height, nullptr, 0);
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        PlatformTestWindowPicture(window, &width, &height, pixels.data(), static_cast<int>(pixels.size()));
        return pixels;
    }
    // The darkest grey level (the smallest channel) in a rectangle of the picture.
    int Darkest(int left, int top, int right, int bottom)
    {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels = Picture(width, height);
        // Starts at white, so an empty rectangle gives 255. Right and bottom are exclusive, and
        // the rectangle must lie within the picture because the index is not checked.
        int darkest = 255;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                uint32_t p = pixels[static_cast<size_t>(y) * width + x];
                // Taking the smallest of red, green and blue makes a saturated colour count as
                // dark: pure blue gives 0, while a light grey of 0xC0C0C0 gives 192.
                darkest = std::min({darkest, static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                    static_cast<int>(p & 0xFF)});
            }
        return darkest;
    }

    HWND window = nullptr;
};

TEST_F(Controls, AButtonClicksWhenPressedAndReleasedOverItWhileEnabled)
{
    struct Case {
        const char* name;
        DWORD style;
        bool disableLater;
        int releaseX;  // the press is at (50, 20)
        bool clicked;
    };
    // The button covers x 10 to 110 and y 10 to 34, so the press at (50, 20) and a release at x 60
    // are inside it, and a release at x 200 is over the bare window. Being disabled is tried both
    // as a creation style and through EnableWindow, since the two may take different paths.
    const Case cases[] = {
        {"released over it", BS_PUSHBUTTON, false, 60, true},
        {"default button", BS_DEFPUSHBUTTON, false, 60, true},
        {"released outside", BS_PUSHBUTTON, false, 200, false},
        {"made disabled", BS_PUSHBUTTON | WS_DISABLED, false, 60, false},
        {"disabled later", BS_PUSHBUTTON, true, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gHeard = Heard{};
        HWND button = Make("BUTTON", "Send", c.style, 10, 10, 100, 24, 7);
        if (c.disableLater)
            EnableWindow(button, FALSE);
        Mouse(WM_LBUTTONDOWN, 50, 20);
        Mouse(WM_LBUTTONUP, c.releaseX, 20);
        // BN_CLICKED is 0, hence the pair (7, 0). Counting exactly one also fails a button that
        // reports the same click twice.
        bool clicked = std::count(gHeard.commands.begin(), gHeard.commands.end(), std::make_pair(7, 0)) == 1;
        EXPECT_EQ(clicked, c.clicked);
        // Neither the press nor the release over a control reaches the window itself.
        EXPECT_TRUE(gHeard.mouse.empty() || c.releaseX == 200);
        // Removed before the next case puts its own button on the same spot, where two overlapping
        // controls would compete for the click.
        DestroyWindow(button);
    }
    // Over no control the window gets its mouse messages as before.
    gHeard = Heard{};
    // The whole list is compared, so the window must get this one message and no duplicate.
    Mouse(WM_LBUTTONDOWN, 300, 200);
    EXPECT_EQ(gHeard.mouse, std::vector<UINT>{WM_LBUTTONDOWN});
}

TEST_F(Controls, KeysAndSpaceGoToTheControlWithTheFocus)
{
    HWND edit = Make("EDIT", "", WS_BORDER, 10, 10, 200, 24, 1);
    HWND button = Make("BUTTON", "OK", BS_PUSHBUTTON, 10, 50, 80, 24, 2);
    // Finding the button by id shows that the number given to Make is the one the parent can look
    // up.
    EXPECT_EQ(GetDlgItem(window, 2), button);
    EXPECT_EQ(GetParent(edit), window);
    Type("lost");  // no control has the focus yet
    EXPECT_EQ(Text(edit), "");
    SetFocus(edit);
    EXPECT_EQ(GetFocus(), edit);
    Type("abc");
    EXPECT_EQ(Text(edit), "abc");
    Mouse(WM_LBUTTONDOWN, 20, 60);  // the button takes the focus
    Mouse(WM_LBUTTONUP, 20, 60);
    EXPECT_EQ(GetFocus(), button);
    // The mouse press and release above have already clicked the button. Without this reset that
    // click would be counted along with the one from the space bar.
    gHeard = Heard{};
    Type("x");
    Key(VK_SPACE);
    EXPECT_EQ(Text(edit), "abc");
    // An exact match: the letter sent to the button gives no command, and the space bar gives one
    // click and nothing else.
    EXPECT_EQ(gHeard.commands, (std::vector<std::pair<int, int>>{{2, BN_CLICKED}}));
}

TEST_F(Controls, AnEditTakesTypingAndKeysAsItsStyleAllows)
{
    struct Case {
        const char* name;
        DWORD style;
        const char* start;
        std::vector<int> keys;  // before typing
        const char* typed;      // '\b' is Backspace, '\r' Enter
        const char* result;
    };
    // Some traces: in "ab\rc" Enter inserts CR LF, while in "ab\r\bc" a single Backspace takes
    // both characters away again. With "a\r\nb", Home and Up reach the start, the first Right
    // passes the a, the second passes CR and LF together, so x lands before the b. The control
    // character literal is split in two because \x7f followed directly by b would be read as one
    // longer hex number.
    const Case cases[] = {
        {"typed at the end", ES_MULTILINE, "", {}, "ab\rc", "ab\r\nc"},
        {"Enter is no line in one line", 0, "", {}, "ab\rc", "abc"},
        {"Backspace takes CR LF at once", ES_MULTILINE, "", {}, "ab\r\bc", "abc"},
        {"Backspace at the start does nothing", 0, "xy", {VK_HOME}, "\b", "xy"},
        {"inserted at the caret", 0, "ad", {VK_END, VK_LEFT}, "bc", "abcd"},
        {"Delete removes after the caret", 0, "abc", {VK_HOME, VK_DELETE}, "", "bc"},
        {"Right steps over CR LF", ES_MULTILINE, "a\r\nb", {VK_HOME, VK_UP, VK_RIGHT, VK_RIGHT}, "x", "a\r\nxb"},
        {"read-only keeps its text", ES_MULTILINE | ES_READONLY, "fixed", {VK_DELETE}, "typed\b", "fixed"},
        {"control characters are not text",
         0,
         "",
         {},
         "a\x01\x7f"
         "b",
         "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = Make("EDIT", "", c.style, 10, 10, 300, 100, 3);
        SetWindowTextA(edit, c.start);
        SetFocus(edit);
        // Selects everything. Rows with a starting text therefore begin with Home or End, which
        // drops the selection, or typing would replace the text. The read-only row keeps it on
        // purpose: its Delete meets the whole text selected and must still change nothing.
        SendMessageA(edit, EM_SETSEL, 0, -1);
        for (int key : c.keys)
            Key(key);
        Type(c.typed);
        EXPECT_EQ(Text(edit), c.result);
        DestroyWindow(edit);
    }
}

TEST_F(Controls, GetWindowTextCutsToTheBufferAndTerminates)
{
    HWND edit = Make("EDIT", "abcdef", 0, 10, 10, 200, 24, 1);
    // Filled with x so that no terminator is there beforehand; the comparison below succeeds only
    // if the call wrote one as the fourth character.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetWindowTextA(edit, buffer, 4), 3);
    EXPECT_STREQ(buffer, "abc");
    // A buffer size of 0 leaves no room even for the terminator, so the count is 0. The length
    // query does not depend on a buffer and still gives 6.
    EXPECT_EQ(GetWindowTextA(edit, buffer, 0), 0);
    EXPECT_EQ(GetWindowTextLengthA(edit), 6);
}

TEST_F(Controls, AMultiLineEditWrapsScrollsAndFollowsItsCaret)
{
    // 20 lines of text in a box that shows a few.
    std::string text;
    // The last line gets no CR LF, since a trailing one would open an empty line and make the
    // count 21.
    for (int i = 0; i < 20; ++i)
        text += "line " + std::to_string(i) + (i < 19 ? "\r\n" : "");
    HWND edit = Make("EDIT", "", WS_BORDER | WS_VSCROLL | ES_MULTILINE, 10, 10, 200, 80, 1);
    SetWindowTextA(edit, text.c_str());
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 20);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);

    struct Step {
        const char* name;
        WORD request;
        int first;
    };
    // The steps build on each other, each starting where the one before left the view. A first
    // line of -1 stands for the lowest scroll position, whose number depends on the font.
    const Step steps[] = {
        {"line down", SB_LINEDOWN, 1},
        {"line up", SB_LINEUP, 0},
        {"line up at the top", SB_LINEUP, 0},
        {"bottom", SB_BOTTOM, -1},
        {"page down at the end", SB_PAGEDOWN, -1},
        {"top", SB_TOP, 0},
    };
    int bottom = -1;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        SendMessageA(edit, WM_VSCROLL, s.request, 0);
        int first = static_cast<int>(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
        if (s.first >= 0) {
            EXPECT_EQ(first, s.first);
        } else {
            // The first step that reaches the end sets the value, and the later one has to match
            // it, so a page down at the end may not move the view.
            if (bottom < 0)
                bottom = first;
            EXPECT_EQ(first, bottom);
            EXPECT_GT(first, 10);  // the last lines, not beyond
            EXPECT_LT(first, 19);
        }
    }
    // The scroll bar's down arrow, at the bottom right inside the border.
    Mouse(WM_LBUTTONDOWN, 10 + 200 - 10, 10 + 80 - 6);
    Mouse(WM_LBUTTONUP, 10 + 200 - 10, 10 + 80 - 6);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    // Typing at the end brings the last line into view.
    SetFocus(edit);
    // A start at the text's length and an end of -1 both mean the end of the text, so the
    // selection is empty.
    SendMessageA(edit, EM_SETSEL, text.size(), -1);  // the caret at the end, nothing selected
    Type("!");
    // Reuses the end position learned from the scroll steps: following the caret must scroll
    // exactly as far as SB_BOTTOM did.
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), bottom);

    // One long paragraph wraps at spaces, and no line is lost.
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "word" + std::to_string(i) + " ";
    // These 270 characters hold no line break, so any line beyond the first can come only from
    // wrapping to the width of the box.
    SetWindowTextA(edit, words.c_str());
    EXPECT_GT(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 3);
    // A word longer than the width is cut inside.
    SetWindowTextA(edit, std::string(300, 'W').c_str());
    EXPECT_GT(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 3);
}

TEST_F(Controls, ThePictureShowsTheCaretAndDisabledButtonsInGrey)
{
    HWND edit = Make("EDIT", "", WS_BORDER, 10, 10, 200, 24, 1);
    // Both buttons have the same default style, so the only difference that can explain the two
    // darkness results is the disabled state.
    HWND enabled = Make("BUTTON", "Close Now", BS_DEFPUSHBUTTON, 10, 100, 120, 24, 2);
    HWND disabled = Make("BUTTON", "Send Report", BS_DEFPUSHBUTTON | WS_DISABLED, 150, 100, 120, 24, 3);
    ASSERT_NE(enabled, nullptr);
    ASSERT_NE(disabled, nullptr);
    // Inside the frames: the text of the enabled button is black, the disabled one's grey.
    EXPECT_LT(Darkest(10 + 4, 100 + 4, 10 + 116, 100 + 20), 60);
    // The inset of 4 pixels keeps the dark frame out of the measurement. The limits of 60 and 100
    // leave a gap, so small differences in smoothing the text do not tip the result.
    EXPECT_GT(Darkest(150 + 4, 100 + 4, 150 + 116, 100 + 20), 100);
    // The empty edit shows a caret only while it has the focus.
    int inside = Darkest(10 + 3, 10 + 3, 10 + 196, 10 + 21);
    // The edit has no text, so once this has shown a light inside, the caret is the only thing
    // that can darken it after SetFocus.
    EXPECT_GT(inside, 200);
    SetFocus(edit);
    EXPECT_LT(Darkest(10 + 3, 10 + 3, 10 + 196, 10 + 21), 60);
    // A hidden control is not drawn.
    ShowWindow(enabled, SW_HIDE);
    // The same rectangle was below 60 while the button was visible; without its text only light
    // background may remain.
    EXPECT_GT(Darkest(10 + 4, 100 + 4, 10 + 116, 100 + 20), 150);
}

}  // namespace

TEST_F(Controls, ASelectionIsReplacedByTypingAndRemovedByErasing)
{
    struct Case {
        const char* name;
        DWORD style;
        const char* start;
        int selFrom;
        int selTo;
        std::vector<int> keys;  // after the selection, before typing
        const char* typed;
        const char* result;
    };
    // Positions count between characters: 1 to 3 in "abcdef" covers "bc", so erasing leaves "adef"
    // and typing x gives "axdef", whichever end is named first. An end of 99 in "abc" is brought
    // back to 3. A start of -1 selects nothing and leaves the caret at the end, giving "abcx".
    const Case cases[] = {
        {"all selected, typing replaces it", 0, "1:30", 0, -1, {}, "45", "45"},
        {"a part removed by Backspace", 0, "abcdef", 1, 3, {}, "\b", "adef"},
        {"a part removed by Delete", 0, "abcdef", 1, 3, {VK_DELETE}, "", "adef"},
        {"backwards is the same part", 0, "abcdef", 3, 1, {}, "x", "axdef"},
        {"an end beyond the text is its end", 0, "abc", 1, 99, {}, "x", "ax"},
        {"a start of -1 ends the selection", 0, "abc", -1, 0, {}, "x", "abcx"},
        {"moving the caret ends it", 0, "abc", 0, -1, {VK_HOME}, "x", "xabc"},
        {"read-only keeps it", ES_READONLY, "abc", 0, -1, {VK_DELETE}, "x\b", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = Make("EDIT", "", WS_BORDER | c.style, 10, 10, 200, 24, 1);
        SetWindowTextA(edit, c.start);
        SetFocus(edit);
        // Selecting everything first means each case must replace an existing selection. For the
        // start of -1 this matters most: had the old selection survived, the result would be "x"
        // and not "abcx".
        SendMessageA(edit, EM_SETSEL, 0, -1);
        SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(c.selFrom), c.selTo);
        for (int key : c.keys)
            Key(key);
        Type(c.typed);
        EXPECT_EQ(Text(edit), c.result);
        DestroyWindow(edit);
    }

    // At the limit, typing still replaces a selection; past it, typing is refused.
    HWND edit = Make("EDIT", "", WS_BORDER, 10, 10, 200, 24, 1);
    // The text of four characters is already at the limit. Typing x replaces "ab" and leaves
    // "xcd", y fills the free place to "xycd", and z finds no room and is dropped.
    SendMessageA(edit, EM_LIMITTEXT, 4, 0);
    SetWindowTextA(edit, "abcd");
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, 2);
    // The answer packs the start into the low word and the end into the high word.
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), MAKELPARAM(0, 2));
    Type("xyz");
    EXPECT_EQ(Text(edit), "xycd");

    // The selection is shown on the highlight while the edit has the focus.
    auto highlighted = [&] {
        // Scans the edit's inside, two pixels in from its edges, for one exact pixel value; the
        // top byte must be zero as well.
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels = Picture(width, height);
        for (int y = 12; y < 32; ++y)
            for (int x = 12; x < 208; ++x)
                if (pixels[static_cast<size_t>(y) * width + x] == 0x0A246Au)
                    return true;
        return false;
    };
    // Typing used up the selection, so nothing is highlighted although the edit still has the
    // focus. This makes the next positive result meaningful.
    EXPECT_FALSE(highlighted());
    SendMessageA(edit, EM_SETSEL, 0, -1);
    EXPECT_TRUE(highlighted());
    // Only the focus moves; no message touches the edit's selection.
    SetFocus(Make("BUTTON", "Other", 0, 10, 100, 80, 24, 2));
    EXPECT_FALSE(highlighted());
}

// A list box with a font of known height, so its rows can be aimed at.
struct ListFixture {
    // A negative height asks for the character height instead of the full cell, so the height of a
    // row is not 12 and has to be measured.
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
    int row = 0;
    int aveChar = 0;
    ListFixture()
    {
        // A memory device context is enough to measure the font. It is deleted before the font,
        // which must not be destroyed while still selected.
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, font);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        DeleteDC(dc);
        // The tests assume that one row is as high as the font and that one sideways step is its
        // average character width.
        row = metrics.tmHeight;
        aveChar = metrics.tmAveCharWidth;
    }
    // The fixture owns the font; list boxes only receive its handle through WM_SETFONT.
    ~ListFixture() { DeleteObject(font); }
};

TEST_F(Controls, AListBoxKeepsItemsInOrderWithTheirValues)
{
    HWND list = Make("LISTBOX", "", WS_BORDER, 10, 10, 200, 100, 5);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    for (const char* text : {"start (00:05:00)", "boss (00:01:00)", "end (00:00:00)"})
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // LB_ADDSTRING answers with the new item's index, so the fourth item gives 3. Index 4 is then
    // the first invalid one, which the checks below use for both setting and reading.
    EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("late")), 3);
    EXPECT_NE(SendMessageA(list, LB_SETITEMDATA, 1, 1000), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_SETITEMDATA, 4, 5), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 1, 0), 1000);
    // An item whose value was never set reads as 0, which differs from the LB_ERR of an index that
    // does not exist.
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 0, 0), 0);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 4, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(-1), 0), LB_ERR);
    char text[32];
    LPARAM value = 0;
    // Returns the length of the text, 15 characters here, and -1 for an index past the end.
    EXPECT_EQ(PlatformTestListBoxItem(list, 1, text, sizeof text, &value), 15);
    EXPECT_STREQ(text, "boss (00:01:00)");
    EXPECT_EQ(value, 1000);
    EXPECT_EQ(PlatformTestListBoxItem(list, 4, text, sizeof text, &value), -1);
}

TEST_F(Controls, AListBoxSelectsOnAClickAndTellsOfDoubleClicksWhenAsked)
{
    ListFixture f;
    struct Case {
        const char* name;
        DWORD style;
        UINT message;
        int row;  // aimed at, from the top
        LRESULT selected;
        bool told;
    };
    const Case cases[] = {
        {"a click selects", LBS_NOTIFY, WM_LBUTTONDOWN, 1, 1, false},
        {"a double click selects and tells", LBS_NOTIFY, WM_LBUTTONDBLCLK, 2, 2, true},
        {"without LBS_NOTIFY nobody is told", 0, WM_LBUTTONDBLCLK, 2, 2, false},
        {"below the last item nothing changes", LBS_NOTIFY, WM_LBUTTONDBLCLK, 4, LB_ERR, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gHeard = Heard{};
        HWND list = Make("LISTBOX", "", WS_BORDER | c.style, 10, 10, 200, 100, 5);
        SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(f.font), FALSE);
        for (const char* text : {"one", "two", "three"})
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        // Aims at the middle of a row: the box starts at 10, its border takes 2, and half a row is
        // added. With three items, row 4 lies in the empty space below the last one.
        Mouse(c.message, 10 + 20, 10 + 2 + c.row * f.row + f.row / 2);
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), c.selected);
        using Commands = std::vector<std::pair<int, int>>;
        // An exact match, so a single click must send no command at all, even with LBS_NOTIFY.
        EXPECT_EQ(gHeard.commands, (c.told ? Commands{{5, LBN_DBLCLK}} : Commands()));
        if (c.selected != LB_ERR) {
            // The selected row is drawn on the highlight.
            int width = 0;
            int height = 0;
            std::vector<uint32_t> pixels = Picture(width, height);
            // Samples one pixel below the row's top edge and 150 to the right, well past the short
            // words, so it hits the row's background and not a letter.
            EXPECT_EQ(pixels[static_cast<size_t>(10 + 2 + c.selected * f.row + 1) * width + 10 + 150], 0x0A246Au);
        }
        DestroyWindow(list);
    }
    // An edit, whose class does not ask for double clicks, takes the second as a click.
    HWND edit = Make("EDIT", "", WS_BORDER, 10, 150, 200, 24, 6);
    Mouse(WM_LBUTTONDBLCLK, 20, 160);
    EXPECT_EQ(GetFocus(), edit);
}

TEST_F(Controls, AListBoxScrollsBothWaysByItsBarsAndMessages)
{
    ListFixture f;
    constexpr int kBar = kControlScrollBarWidth;
    // Five rows show above the horizontal bar; 30 items, 1000 pixels wide.
    const int width = 200;
    const int height = 2 * 2 + 5 * f.row + kBar;
    // Created directly because Make passes no extended style, and the sunken edge is one. The edge
    // is 2 pixels thick on each side, as the height above counts it.
    HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 10,
                                10, width, height, window, reinterpret_cast<HMENU>(5), nullptr, nullptr);
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(f.font), FALSE);
    for (int i = 0; i < 30; ++i)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("item " + std::to_string(i)).c_str()));
    // Wrapped in a lambda without a result because ASSERT_TRUE returns from the function it stands
    // in.
    auto scroll = [&](int& top, int& x) { ASSERT_TRUE(PlatformTestListBoxScroll(list, &top, &x)); };
    int top = -1;
    int x = -1;
    // Without an extent wider than the box there is nothing to scroll sideways.
    SendMessageA(list, WM_HSCROLL, SB_BOTTOM, 0);
    scroll(top, x);
    EXPECT_EQ(x, 0);
    SendMessageA(list, LB_SETHORIZONTALEXTENT, 1000, 0);
    const int textWidth = width - 2 * 2 - kBar - 2 * 2;  // inside the edge, the bar and the margins

    // Points on the bars, in the window's client coordinates.
    const int barX = 10 + width - 2 - kBar / 2;
    const int downArrowY = 10 + height - 2 - kBar - kBar / 2;
    const int rightArrowX = 10 + width - 2 - kBar - kBar / 2;
    const int hBarY = 10 + height - 2 - kBar / 2;
    struct Step {
        const char* name;
        std::function<void()> act;
        int top;
        int x;
    };
    auto click = [&](int px, int py) {
        Mouse(WM_LBUTTONDOWN, px, py);
        Mouse(WM_LBUTTONUP, px, py);
    };
    // Steps are cumulative. With 30 items and 5 rows visible the last possible top is 25, and a
    // page is 5 rows, so 2 becomes 7. The thumb drag relies on the step before it, which puts the
    // thumb right below the up arrow. Narrowing the extent to 300 pulls the offset back to 300
    // minus the text width, and one wheel notch upwards moves three rows, from 25 to 22.
    const Step steps[] = {
        {"line down", [&] { SendMessageA(list, WM_VSCROLL, SB_LINEDOWN, 0); }, 1, 0},
        {"the down arrow", [&] { click(barX, downArrowY); }, 2, 0},
        {"the track below the thumb is a page", [&] { click(barX, downArrowY - kBar - 2); }, 7, 0},
        {"bottom", [&] { SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0); }, 25, 0},
        {"no further than the bottom", [&] { SendMessageA(list, WM_VSCROLL, SB_LINEDOWN, 0); }, 25, 0},
        {"the up arrow", [&] { click(barX, 10 + 2 + kBar / 2); }, 24, 0},
        {"thumb position", [&] { SendMessageA(list, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 3), 0); }, 3, 0},
        {"top", [&] { SendMessageA(list, WM_VSCROLL, SB_TOP, 0); }, 0, 0},
        {"the thumb dragged to the end",
         [&] {
             Mouse(WM_LBUTTONDOWN, barX, 10 + 2 + kBar + 2);
             // This point is already below the list box, so the drag must follow the mouse outside
             // the control and stop at the last position.
             Mouse(WM_MOUSEMOVE, barX, 10 + height);
             Mouse(WM_LBUTTONUP, barX, 10 + height);
         },
         25, 0},
        {"the right arrow is a character", [&] { click(rightArrowX, hBarY); }, 25, f.aveChar},
        {"sideways to the extent's end", [&] { SendMessageA(list, WM_HSCROLL, SB_BOTTOM, 0); }, 25, 1000 - textWidth},
        {"the left arrow", [&] { click(10 + 2 + kBar / 2, hBarY); }, 25, 1000 - textWidth - f.aveChar},
        {"a narrower extent takes the offset back", [&] { SendMessageA(list, LB_SETHORIZONTALEXTENT, 300, 0); }, 25,
         300 - textWidth},
        {"the wheel", [&] { SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0); }, 22, 300 - textWidth},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        scroll(top, x);
        EXPECT_EQ(top, s.top);
        EXPECT_EQ(x, s.x);
    }
}
