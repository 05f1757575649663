/*
 * Feeds keys, characters, mouse events, clipboard text and updates to a focused text field and
 * checks its text, cursor and selection. A selection runs between the anchor and the cursor, and
 * an anchor of -1 means there is none. Typed and pasted input passes the listener's filters and
 * the size limits before it changes the text, and undo swaps between the states before and after
 * the last step. SetText leaves everything selected, so tests press Home or End first when they
 * want a bare cursor.
 */
#include "widgets/EditWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolkitTestKit.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace Lumo {
namespace {

using ToolkitTesting::BoxFont;
using ToolkitTesting::Canvas;
using ToolkitTesting::DrawnText;
using ToolkitTesting::ToolkitFixture;

// Windows virtual-key codes, as KeyDown and WithKeyHeld pass them on.
constexpr int kShift = 16;
constexpr int kCtrl = 17;
constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kEnd = 35;
constexpr int kHome = 36;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDelete = 46;

// Filters at three levels: it takes and records the keys it is asked about, refuses one character,
// and refuses a whole resulting text that contains a given word.
class EditLog : public EditListener {
public:
    void OnEditSubmit(int id, std::string& text) override { submitted.push_back(text); }
    bool AcceptKey(int id, int key) override
    {
        keys.push_back(key);
        return true;
    }
    bool AcceptChar(int id, char ch) override { return ch != refusedChar; }
    bool AcceptText(int id, std::string& text) override { return text.find(refusedText) == std::string::npos; }

    std::vector<std::string> submitted;
    std::vector<int> keys;
    char refusedChar = '#';
    std::string refusedText = "forbidden";
};

// A field at (10, 10), 120 x 20, with the box font (letters 6 pixels wide), focused.
class EditTest : public ToolkitFixture {
protected:
    EditTest()
    {
        font.log = &drawn;
        edit.SetFont(&font);
        Add(&edit, Rect(10, 10, 120, 20));
        // Keys go to the focused widget, so without this the typing in the tests would not reach
        // the field.
        manager->GiveFocus(&edit);
    }
    std::string Clipboard() { return app.TakeClipboardText(); }

    std::vector<DrawnText> drawn;
    BoxFont font;
    EditLog listener;
    EditWidget edit{5, &listener};
};

TEST_F(EditTest, TypingIsOneUndoStepAndUndoRedoes)
{
    Type("abc");
    EXPECT_EQ(edit.text, "abc");
    CtrlChar('Z');
    EXPECT_EQ(edit.text, "");
    // There is one level of undo: a second Ctrl+Z undoes the undo and brings the text back.
    CtrlChar('Z');
    EXPECT_EQ(edit.text, "abc");
    EXPECT_EQ(edit.cursor, 3);
}

TEST_F(EditTest, DeletingARunIsOneUndoStep)
{
    // Deleting right after typing would continue the typing's step; start afresh.
    edit.SetText("abcd", true);
    // Drops the selection SetText made; otherwise the first Backspace would delete all four
    // letters.
    KeyDown(kEnd);
    KeyDown(kBackspace);
    KeyDown(kBackspace);
    EXPECT_EQ(edit.text, "ab");
    CtrlChar('Z');
    EXPECT_EQ(edit.text, "abcd");
    // Moves the cursor to the front so that Delete takes "a" and "b", the mirror image of the
    // Backspace case.
    KeyDown(kHome);
    KeyDown(kDelete);
    KeyDown(kDelete);
    EXPECT_EQ(edit.text, "cd");
    CtrlChar('Z');
    EXPECT_EQ(edit.text, "abcd");
}

TEST_F(EditTest, SetTextSelectsEverythingSoTypingReplacesIt)
{
    edit.SetText("name", false);
    // Anchor 0 and cursor 4 enclose the whole text, so the next letter replaces all of it.
    EXPECT_EQ(edit.selectionAnchor, 0);
    EXPECT_EQ(edit.cursor, 4);
    Type("x");
    EXPECT_EQ(edit.text, "x");
    EXPECT_EQ(edit.selectionAnchor, -1);
    CtrlChar('Z');
    EXPECT_EQ(edit.text, "name");
}

TEST_F(EditTest, PasswordFieldShowsAndCopiesTheMask)
{
    edit.passwordChar = '*';
    edit.SetText("se_cret", true);
    CtrlChar('C');
    // One mask character stands for each of the seven letters, so a copy gives away the length but
    // not the text.
    EXPECT_EQ(Clipboard(), "*******");
    Canvas canvas(140, 40, 0xFF000000);
    DrawAll(canvas);
    ASSERT_FALSE(drawn.empty());
    for (const DrawnText& d : drawn)
        EXPECT_EQ(d.text, "*******");
    // A double click selects a single mask character, never the hidden word.
    MoveTo(10 + 4 + 7, 20);
    // A plain press and release come before the double click, the order in which the platform
    // reports them. The point is 7 pixels into the text, within character 1 (6 to 11), so the
    // selection runs from 1 to 2.
    Press(21, 20, ClickCode::Left);
    Release(21, 20, ClickCode::Left);
    Press(21, 20, ClickCode::LeftDouble);
    Release(21, 20, ClickCode::LeftDouble);
    EXPECT_EQ(edit.selectionAnchor, 1);
    EXPECT_EQ(edit.cursor, 2);
}

TEST_F(EditTest, PasteTakesTheFirstLineAndDropsWhatCannotBeShownOrIsRefused)
{
    struct Case {
        const char* clipboard;
        const char* expected;
    };
    // Only the first line counts, even if it is empty. Unwanted characters are dropped one by one
    // and do not make the whole paste fail.
    const Case cases[] = {
        {"ab\ncd", "ab"},
        {"ab\r\ncd", "ab"},
        {"a\tb#c", "abc"},  // tab has no width; '#' is refused by the listener
        {"\nlater", ""},
    };
    for (const Case& c : cases) {
        edit.SetText("", true);
        app.PutClipboardText(c.clipboard);
        CtrlChar('V');
        EXPECT_EQ(edit.text, c.expected) << c.clipboard;
    }
    edit.SetText("xyz", true);  // all selected
    app.PutClipboardText("q");
    CtrlChar('V');
    EXPECT_EQ(edit.text, "q");
    EXPECT_EQ(edit.cursor, 1);
}

TEST_F(EditTest, CutTakesTheSelectionAndUndoBringsItBack)
{
    Type("hello");
    // Two steps left from the end select positions 3 to 5, which is "lo".
    WithKeyHeld(kShift, kLeft);
    WithKeyHeld(kShift, kLeft);
    CtrlChar('X');
    EXPECT_EQ(Clipboard(), "lo");
    EXPECT_EQ(edit.text, "hel");
    CtrlChar('Z');
    EXPECT_EQ(edit.text, "hello");
}

TEST_F(EditTest, CharacterAndPixelLimits)
{
    edit.maxChars = 3;
    Type("abcd");
    EXPECT_EQ(edit.text, "abc");
    // -1 lifts the character limit, so that only the pixel limit acts below.
    edit.maxChars = -1;
    edit.SetText("", true);
    edit.maxPixelWidth = 20;  // three letters are 18 pixels
    Type("abcd");
    EXPECT_EQ(edit.text, "abc");

    // Measures twice the normal width. It overrides Clone as well so that a copy keeps the doubled
    // width.
    class WideFont : public BoxFont {
    public:
        int StringWidth(const std::string& t) const override { return 2 * BoxFont::StringWidth(t); }
        Font* Clone() const override { return new WideFont(*this); }
    } wide;
    edit.SetFont(&font, &wide);
    // Two letters measure exactly 24 in the second font and are accepted, so the limit is
    // inclusive. The drawing font would have let all four letters in, so the result shows which
    // font is measured.
    edit.maxPixelWidth = 24;
    edit.SetText("", true);
    Type("abcd");
    EXPECT_EQ(edit.text, "ab");  // 24 pixels in the fit font
}

TEST_F(EditTest, CursorKeysAndSelections)
{
    Type("hello");
    WithKeyHeld(kShift, kLeft);
    EXPECT_EQ(edit.selectionAnchor, 5);
    EXPECT_EQ(edit.cursor, 4);
    KeyDown(kLeft);
    // Without Shift, an arrow key collapses a selection to its edge instead of moving one further.
    EXPECT_EQ(edit.cursor, 4);  // the selection's start
    EXPECT_EQ(edit.selectionAnchor, -1);
    KeyDown(kEnd);
    WithKeyHeld(kShift, kHome);
    KeyDown(kUp);  // changes nothing and keeps the selection
    EXPECT_EQ(edit.selectionAnchor, 5);
    EXPECT_EQ(edit.cursor, 0);
    KeyDown(kRight);
    EXPECT_EQ(edit.cursor, 5);  // the selection's end

    edit.SetText("abc def", true);
    KeyDown(kEnd);
    WithKeyHeld(kCtrl, kLeft);
    // Ctrl+Left goes from the end to the start of "def", and Ctrl+Right from the front skips the
    // space and stops at the same place.
    EXPECT_EQ(edit.cursor, 4);
    KeyDown(kHome);
    WithKeyHeld(kCtrl, kRight);
    EXPECT_EQ(edit.cursor, 4);
}

TEST_F(EditTest, LettersArriveAsCharactersAndHighBytesAreText)
{
    KeyDown('Z');
    KeyDown(kHome);
    // The letter key is missing from the list: letters are left to the character event, and only
    // keys such as Home are offered to the listener here.
    EXPECT_EQ(listener.keys, std::vector<int>{kHome});
    // These bytes are negative where char is signed, so a plain comparison with the space
    // character would take them for control characters.
    Type("\xE9\xFF");
    EXPECT_EQ(edit.text, "\xE9\xFF");
    Type("\x01");  // control characters change nothing
    EXPECT_EQ(edit.text, "\xE9\xFF");
    EditWidget& next = *Make<EditWidget>(9, &listener);
    Add(&next, Rect(10, 60, 100, 20));
    edit.nextTabWidget = &next;
    KeyDown(WidgetManager::kKeyTab);
    EXPECT_EQ(manager->focusWidget, &next);
}

TEST_F(EditTest, TheListenerCanRefuseTheResultAndHearsEnter)
{
    Type("forbidde");
    // The listener judges the text as it would become, "forbidden", so the letter is refused and
    // both text and cursor stay as they were.
    Type("n");
    EXPECT_EQ(edit.text, "forbidde");
    EXPECT_EQ(edit.cursor, 8);
    KeyDown(kEnter);
    EXPECT_EQ(listener.submitted, std::vector<std::string>{"forbidde"});
}

TEST_F(EditTest, EnterMayCloseTheField)
{
    class Closer : public EditListener {
    public:
        void OnEditSubmit(int, std::string& text) override
        {
            // Copied first, because the reference may lead into the field that is deleted two
            // lines below.
            submitted = text;
            field->manager->RemoveChild(field);
            delete field;
        }
        EditWidget* field = nullptr;
        std::string submitted;
    } closer;
    // Made with plain new because the listener deletes it in the middle of the key event.
    closer.field = new EditWidget(8, &closer);
    closer.field->SetFont(&font);
    Add(closer.field, Rect(10, 60, 100, 20));
    manager->GiveFocus(closer.field);
    Type("name");
    KeyDown(kEnter);
    EXPECT_EQ(closer.submitted, "name");
    EXPECT_FALSE(manager->HasChild(closer.field));
}

TEST_F(EditTest, MousePicksCharactersByTheirMiddles)
{
    edit.SetText("abcdef", true);
    // Character i spans 4 + 6i .. 4 + 6i + 6 inside the field; the point past its
    // middle plus one (6i + 8) puts the cursor after it.
    struct Case {
        int x;
        int index;
    };
    // Traced with 6i + 8: x 7 is below 8 and stays at 0, x 8 gives 1, and 14 gives 2. Points
    // before the text or past its end give the first or last position.
    const Case cases[] = {{0, 0}, {7, 0}, {8, 1}, {13, 1}, {14, 2}, {100, 6}};
    for (const Case& c : cases) {
        MoveTo(10 + c.x, 20);
        Press(10 + c.x, 20);
        Release(10 + c.x, 20);
        EXPECT_EQ(edit.cursor, c.index) << "x " << c.x;
        EXPECT_EQ(edit.selectionAnchor, -1);
    }
    Press(10 + 8, 20);
    // Field x 8 puts the anchor at 1, and 26 = 6 * 3 + 8 puts the cursor at 4.
    manager->HandleMouseDrag(10 + 26, 20);
    Release(10 + 26, 20);
    EXPECT_EQ(edit.selectionAnchor, 1);
    EXPECT_EQ(edit.cursor, 4);
    EXPECT_EQ(app.cursorKind, 3);  // the text cursor over the field
}

TEST_F(EditTest, DoubleClickSelectsAWord)
{
    edit.SetText("one two_2 three", true);
    // 28 pixels into the text, which is character 4. The word spans 4 to 9 because the underscore
    // and the digit belong to it.
    const int x = 10 + 4 + 6 * 3 + 3 + 7;  // inside "two_2"
    MoveTo(x, 20);
    Press(x, 20);
    Release(x, 20);
    Press(x, 20, ClickCode::LeftDouble);
    EXPECT_TRUE(edit.wordSelecting);
    Release(x, 20, ClickCode::LeftDouble);
    EXPECT_FALSE(edit.wordSelecting);
    EXPECT_EQ(edit.selectionAnchor, 4);
    EXPECT_EQ(edit.cursor, 9);
}

TEST_F(EditTest, TheCursorBlinksEvery41UpdatesWhileFocused)
{
    EXPECT_TRUE(edit.blinkOn);
    // Forty updates leave the cursor on and the next one turns it off.
    Updates(40);
    EXPECT_TRUE(edit.blinkOn);
    Updates(1);
    EXPECT_FALSE(edit.blinkOn);
    Type("a");  // moving the cursor shows it again
    EXPECT_TRUE(edit.blinkOn);
    manager->GiveFocus(nullptr);
    EXPECT_FALSE(edit.blinkOn);
    // Without the focus the blinking stands still, so even 100 updates do not turn the cursor on.
    Updates(100);
    EXPECT_FALSE(edit.blinkOn);
}

TEST_F(EditTest, LongTextScrollsToTheCursor)
{
    Type("abcdefghijklmnopqrstuvwxyz");  // 156 pixels in a 112-pixel view
    // The cursor (after z, 156 pixels in) stays inside the 112 pixels shown.
    EXPECT_GE(edit.firstVisible, 8);
    EXPECT_LT(6 * (26 - edit.firstVisible), 112);
    KeyDown(kHome);
    EXPECT_EQ(edit.firstVisible, 0);
}

TEST_F(EditTest, AFieldWithoutAFontTakesTextBeforeItIsFirstDrawn)
{
    EditWidget& plain = *Make<EditWidget>(7, &listener);
    Add(&plain, Rect(10, 60, 100, 20));
    manager->GiveFocus(&plain);
    Type("ab");
    EXPECT_EQ(plain.text, "ab");
    // Nothing was drawn, so the field must have made its font before this point.
    ASSERT_NE(plain.font, nullptr);
}

// On a tablet PC the focused field drives the system caret of the main window: made and
// shown with the focus, kept on the field (10 pixels inside the application's area) at
// every update, and gone with the focus.
TEST_F(EditTest, OnATabletTheSystemCaretFollowsTheFocusedField)
{
    PlatformTestResetCursors();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "EditCaretTest";
    RegisterClassA(&windowClass);
    // A system caret belongs to a window, so the test needs a real one.
    app.mainWindow =
        CreateWindowExA(0, "EditCaretTest", "", 0, 0, 0, app.width, app.height, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(app.mainWindow, nullptr);
    EditWidget& other = *Make<EditWidget>(6, &listener);
    other.SetFont(&font);
    Add(&other, Rect(10, 100, 60, 16));
    // The field starts with the focus; dropping it lets the click below count as gaining it.
    manager->GiveFocus(nullptr);

    Click(20, 20);  // not a tablet: the caret is left alone
    EXPECT_TRUE(edit.hasFocus);
    EXPECT_FALSE(PlatformTestCaretState(nullptr, nullptr, nullptr, nullptr, nullptr));

    app.tabletMode = true;
    // Sums up the caret as "none", "hidden" or "shown", where a hide level of 0 means visible, and
    // stores its position in the given point.
    auto caret = [](POINT* at) {
        HWND owner = nullptr;
        int hideLevel = -1;
        bool exists = PlatformTestCaretState(&owner, at, nullptr, nullptr, &hideLevel);
        return exists ? (hideLevel == 0 ? "shown" : "hidden") : "none";
    };
    POINT at{};
    Click(20, 105);  // the other field takes the focus and makes the caret
    EXPECT_STREQ(caret(&at), "shown");
    EXPECT_EQ(at.x, 10);
    EXPECT_EQ(at.y, 100);

    Click(20, 20);  // the focus comes back: the caret moves with it
    EXPECT_STREQ(caret(&at), "shown");
    EXPECT_EQ(at.y, 10);
    struct Case {
        int x, y;
        int caretX, caretY;
    };
    // The first position is inside the area and is kept. The others lie beyond an edge and are
    // pulled back to 10 pixels from it, for x and y separately.
    const Case cases[] = {{50, 60, 50, 60}, {3, 1000, 10, app.height - 10}, {2000, -40, app.width - 10, 10}};
    for (const Case& c : cases) {
        edit.Resize(c.x, c.y, 120, 20);
        // The caret is moved during an update, so resizing alone would not be enough for the
        // checks.
        Updates(1);
        caret(&at);
        EXPECT_EQ(at.x, c.caretX) << c.x << "," << c.y;
        EXPECT_EQ(at.y, c.caretY) << c.x << "," << c.y;
    }

    // Giving up the focus removes the caret while its window still exists; the window is destroyed
    // only afterwards.
    manager->GiveFocus(nullptr);
    EXPECT_STREQ(caret(&at), "none");
    DestroyWindow(app.mainWindow);
    app.mainWindow = nullptr;
}

// A focused field with a selection (highlighted text on the fill colour) and a field
// that shows its cursor bar without the focus.
TEST_F(EditTest, GoldenFields)
{
    edit.SetColor(2, Color(220, 220, 220));
    edit.SetColor(3, Color(40, 80, 200));
    edit.SetColor(4, Color(255, 255, 0));
    edit.SetText("abc def", true);
    // Home and Right put a bare cursor at 1, and three Shift+Right steps then select positions 1
    // to 4, "bc" and the space.
    KeyDown(kHome);
    KeyDown(kRight);
    WithKeyHeld(kShift, kRight);
    WithKeyHeld(kShift, kRight);
    WithKeyHeld(kShift, kRight);

    EditWidget& other = *Make<EditWidget>(6, &listener);
    other.SetFont(&font);
    other.SetColor(2, Color(220, 220, 220));
    other.SetColor(3, Color(255, 80, 80));
    other.showSelectionUnfocused = true;
    // Set by hand, since a field without the focus does not turn its cursor on by itself.
    other.blinkOn = true;
    Add(&other, Rect(10, 34, 60, 16));
    other.SetText("xy 12", true);
    // SetText selected everything; clearing the anchor leaves only the cursor bar, placed after
    // "xy".
    other.selectionAnchor = -1;
    other.cursor = 2;

    Canvas canvas(140, 56, 0xFF101010);
    DrawAll(canvas);
    EXPECT_TRUE(LumoTest::MatchesGolden("widgets/edit", canvas.bits, canvas.width, canvas.height));
}

}  // namespace
}  // namespace Lumo
