/*
 * Drives two linked list columns and the scrollbar beside them through the widget manager, and
 * checks rows, selection, hover, scrolling and one painted picture. Tests add and sort rows
 * through the left column and look for the same change in the right one. Mouse, wheel and update
 * calls go in through the manager, and listener calls gather in a string log that is read and
 * emptied between steps. The expected numbers follow from the fixture's geometry, so resizing it
 * changes them.
 */
#include "widgets/ListWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolkitTestKit.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/ScrollbuttonWidget.h"

namespace Lumo {
namespace {

using ToolkitTesting::BoxFont;
using ToolkitTesting::Canvas;
using ToolkitTesting::ToolkitFixture;

class ListLog : public ListListener {
public:
    void OnListClick(int id, int row, int clickCount) override
    {
        Add("click " + std::to_string(id) + " row " + std::to_string(row) + " x" + std::to_string(clickCount));
    }
    void OnListClosed(int id) override { Add("closed " + std::to_string(id)); }
    void OnListHoverChanged(int id, int oldRow, int newRow) override
    {
        Add("hover " + std::to_string(id) + " " + std::to_string(oldRow) + ">" + std::to_string(newRow));
    }
    void Add(const std::string& s) { log += (log.empty() ? "" : "; ") + s; }
    // Empties the log as it reads it, so an expectation covers just the events since the last
    // Take.
    std::string Take()
    {
        std::string out = log;
        log.clear();
        return out;
    }
    std::string log;
};

std::vector<std::string> Rows(ListWidget& list) { return list.rows; }

// Two linked columns at (10, 10) and (60, 10), 50 x 118 each (ten rows of 11 pixels),
// and a vertical scrollbar beside them at (110, 10), 12 x 118.
class ListTest : public ToolkitFixture {
protected:
    ListTest()
    {
        left.nextList = &right;
        right.prevList = &left;
        left.scrollbar = &bar;
        Add(&left, Rect(10, 10, 50, 118));
        Add(&right, Rect(60, 10, 50, 118));
        bar.LayoutScrollbar(110, 10, 12, 118);
        manager->AddChild(&bar);
        left.Resize(10, 10, 50, 118);  // hands the page length to the bar
    }
    // AddRow on the left column makes the row in the right one too, with "-" as its text, which
    // SetRow then replaces. Numbers start at 100 to keep the left texts equally long. A second
    // call appends.
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i) {
            const int row = left.AddRow("r" + std::to_string(100 + i), false);
            right.SetRow(row, std::to_string(i));
        }
    }

    ListLog listener;
    BoxFont font;
    Canvas hover{50, 11, 0xFF004080};
    Canvas select{50, 11, 0xFF008000};
    Canvas arrows{24, 12, 0xFF606060};
    ListWidget left{1, &font, &hover, &select, &listener};
    ListWidget right{2, &font, &hover, &select, &listener};
    ScrollbarWidget bar{3, &arrows, &arrows, &left};
};

// A sorted add goes behind rows of equal text, so the second "b" lands at 2, while "a" pushes the
// first, selected "b" from 0 to 1. Removing the selected row leaves -1; no neighbour inherits the
// selection.
TEST_F(ListTest, SortedAddsKeepInsertionOrderOfEqualTextsAndTheSelection)
{
    EXPECT_EQ(left.AddRow("b", true), 0);
    left.SelectRow(0);
    EXPECT_EQ(left.AddRow("a", true), 0);
    EXPECT_EQ(left.AddRow("b", true), 2);
    EXPECT_EQ(Rows(left), (std::vector<std::string>{"a", "b", "b"}));
    EXPECT_EQ(Rows(right), (std::vector<std::string>{"-", "-", "-"}));
    EXPECT_EQ(left.rowColors.size(), 3u);
    // The selection stays on the first "b" through the insert and a removal before it.
    EXPECT_EQ(left.selectedRow, 1);
    EXPECT_EQ(right.selectedRow, 1);
    left.RemoveRow(0);
    EXPECT_EQ(left.selectedRow, 0);
    EXPECT_EQ(left.GetRow(0), "b");
    left.RemoveRow(0);  // the selected row itself
    EXPECT_EQ(left.selectedRow, -1);
    left.RemoveRow(7);  // past the end: nothing
    EXPECT_EQ(left.RowCount(), 1);
    EXPECT_EQ(bar.maximum, 1.0);
}

// Width 0 compares plain text, where "12" comes before "7". Width 3 pads with zeros on the left,
// so the keys "007", "009" and "012" sort in number order.
TEST_F(ListTest, SortKeysPadToTheKeyWidth)
{
    struct Case {
        int width;
        bool ascending;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {0, true, {"12", "7", "9"}},
        {3, true, {"7", "9", "12"}},
        {3, false, {"12", "9", "7"}},
    };
    for (const Case& c : cases) {
        left.ClearRows();
        for (const char* r : {"7", "12", "9"})
            left.AddRow(r, false);
        left.sortKeyWidth = c.width;
        // Needed on the right column as well, because a row's key joins both: its "-" becomes
        // "00-" behind "012".
        right.sortKeyWidth = c.width;
        left.SortRows(c.ascending);
        EXPECT_EQ(Rows(left), c.expected) << "width " << c.width;
    }
    EXPECT_EQ(left.SortKeyOfRow(0), "01200-");  // this key, then the next column's (padded too)
    left.nextKeyFirst = true;
    EXPECT_EQ(left.SortKeyOfRow(0), "00-012");
}

TEST_F(ListTest, DescendingSortCarriesTheOtherColumnAndTheSelection)
{
    const char* names[] = {"bob", "eve", "amy", "dan"};
    for (int i = 0; i < 4; ++i)
        right.SetRow(left.AddRow(names[i], false), std::to_string(i));
    left.SelectRow(1);  // eve
    left.SortRows(false);
    EXPECT_EQ(Rows(left), (std::vector<std::string>{"eve", "dan", "bob", "amy"}));
    EXPECT_EQ(Rows(right), (std::vector<std::string>{"1", "3", "0", "2"}));
    EXPECT_EQ(left.selectedRow, 0);
    EXPECT_EQ(right.selectedRow, 0);
}

TEST_F(ListTest, ContentThatFitsDisablesTheBar)
{
    Fill(3);
    EXPECT_EQ(bar.maximum, 3.0);
    EXPECT_EQ(bar.pageLength, 10.0);
    EXPECT_TRUE(bar.disabled);
    EXPECT_TRUE(bar.upButton->disabled);
    EXPECT_EQ(bar.ThumbLength(), 0);
    manager->GiveFocus(&left);
    manager->HandleMouseWheel(-1);
    EXPECT_EQ(bar.value, 0.0);
    EXPECT_EQ(left.scrollPosition, 0.0);
    bar.SetAutoHide(true);
    EXPECT_FALSE(bar.visible);
    Fill(20);
    EXPECT_TRUE(bar.visible);
    EXPECT_FALSE(bar.disabled);
}

TEST_F(ListTest, TheWheelMovesFiveRowsAndTheColumnsFollow)
{
    Fill(30);
    manager->GiveFocus(&left);
    manager->HandleMouseWheel(-1);
    EXPECT_EQ(bar.value, 5.0);
    EXPECT_EQ(left.scrollPosition, 5.0);
    EXPECT_EQ(right.scrollPosition, 5.0);
    manager->HandleMouseWheel(1);  // up scrolls back
    EXPECT_EQ(right.scrollPosition, 0.0);
    manager->HandleMouseWheel(1);
    EXPECT_EQ(bar.value, 0.0);
    // The end is 30 rows less the page of 10, so 20. IsAtEnd allows one row of slack: 19 counts as
    // the end, 18.5 does not.
    bar.ScrollToEnd();
    EXPECT_EQ(bar.value, 20.0);
    EXPECT_TRUE(bar.IsAtEnd());
    bar.SetValue(18.5);
    EXPECT_FALSE(bar.IsAtEnd());
    bar.SetValue(19);
    EXPECT_TRUE(bar.IsAtEnd());
}

TEST_F(ListTest, AHeldArrowStepsAtThePressAfter25UpdatesAndThenEveryUpdate)
{
    Fill(30);
    MoveTo(115, 125);  // the down arrow
    Press(115, 125);
    EXPECT_EQ(bar.value, 1.0);
    Updates(24);
    EXPECT_EQ(bar.value, 1.0);
    Updates(1);
    EXPECT_EQ(bar.value, 2.0);
    Updates(3);
    EXPECT_EQ(bar.value, 5.0);
    Release(115, 125);
    Updates(5);
    EXPECT_EQ(bar.value, 5.0);
}

TEST_F(ListTest, TrackPressesPageAndTheThumbDrags)
{
    Fill(30);
    // Track 94 pixels, thumb trunc(94 * 10 / 30 + 0.5) = 31, starting below the arrow.
    EXPECT_EQ(bar.TrackLength(), 94);
    EXPECT_EQ(bar.ThumbLength(), 31);
    EXPECT_EQ(bar.ThumbOffset(), 12);
    // This is 100 pixels down the bar, below the thumb at 12 to 43, so the press pages towards the
    // end.
    MoveTo(115, 10 + 100);
    Press(115, 110);
    EXPECT_EQ(bar.value, 10.0);  // one page at the press
    Updates(24);
    EXPECT_EQ(bar.value, 10.0);
    Updates(1);
    EXPECT_EQ(bar.value, 20.0);
    Release(115, 110);
    EXPECT_EQ(bar.paging, 0);

    // Back at 0 the thumb covers 12 to 43 again, so 20 lands on it. It can travel 94 - 31 = 63
    // pixels for 20 rows; a drag of 63 / 2, in whole numbers 31, gives about 9.84.
    bar.SetValue(0);
    MoveTo(115, 10 + 20);
    Press(115, 30);  // on the thumb
    EXPECT_TRUE(bar.thumbDragging);
    manager->HandleMouseDrag(115, 30 + 63 / 2);
    EXPECT_NEAR(bar.value, 20.0 * 31 / 63, 1e-9);
    manager->HandleMouseDrag(115, 400);
    EXPECT_EQ(bar.value, 20.0);
    Release(115, 400);
    EXPECT_FALSE(bar.thumbDragging);
}

// Below the margin a row is (y - 14) / 11: y 39 gives row 2, y 91 gives row 7, which five rows do
// not have. The columns share the hover and both report it, left first, but a click comes from the
// pressed column alone.
TEST_F(ListTest, HoverSelectionAndClicksThroughTheMouse)
{
    Fill(5);
    MoveTo(20, 12);  // inside the 4-pixel top margin: row 0
    EXPECT_EQ(left.hoverRow, 0);
    EXPECT_EQ(right.hoverRow, 0);
    EXPECT_EQ(app.cursorKind, 1);
    EXPECT_EQ(listener.Take(), "hover 1 -1>0; hover 2 -1>0");
    MoveTo(70, 14 + 11 * 2 + 3);  // the right column, row 2
    EXPECT_EQ(left.hoverRow, 2);
    listener.Take();
    Press(70, 39, ClickCode::LeftDouble);
    Release(70, 39, ClickCode::LeftDouble);
    EXPECT_EQ(listener.Take(), "click 2 row 2 x2");
    MoveTo(70, 14 + 11 * 7);  // below the last row
    EXPECT_EQ(right.hoverRow, -1);
    EXPECT_EQ(app.cursorKind, 0);
    MoveTo(70, 39);
    listener.Take();
    left.RemoveRow(0);  // the rows move up under the mouse: still row 2 hovered
    EXPECT_EQ(left.hoverRow, 2);
    left.RemoveRow(0);
    left.RemoveRow(0);  // two rows left: nothing under the mouse
    EXPECT_EQ(left.hoverRow, -1);
    EXPECT_EQ(right.hoverRow, -1);
    Press(70, 39);
    Release(70, 39);
    // The empty log also shows that a hover lost through RemoveRow is not reported to the
    // listener.
    EXPECT_EQ(listener.Take(), "");  // no click on a row that is gone
    left.AddRow("z", false);
    MoveTo(70, 40);
    EXPECT_EQ(left.hoverRow, 2);
    MoveTo(190, 140);
    EXPECT_EQ(listener.Take(), "hover 1 -1>2; hover 2 -1>2; hover 1 2>-1; hover 2 2>-1");
    manager->RemoveChild(&right);
    EXPECT_EQ(listener.Take(), "closed 2");
}

// Two columns with the selected row, the hovered row over the selection image, row
// text by the column's justification, frames and the bar's thumb.
TEST_F(ListTest, GoldenTable)
{
    Fill(14);
    left.justification = 0;
    right.justification = 2;
    right.SetColor(1, Color(255, 200, 0));
    left.hoverShowsSelectImage = true;
    left.SelectRow(1);
    bar.SetValue(1.5);  // half a row scrolled
    MoveTo(20, 14 + 11 * 2 + 2);
    // Larger than the widgets, which end at x 122 and y 128, so paint outside them would show.
    Canvas canvas(130, 136, 0xFF202020);
    DrawAll(canvas);
    EXPECT_TRUE(LumoTest::MatchesGolden("widgets/list", canvas.bits, canvas.width, canvas.height));
}

}  // namespace
}  // namespace Lumo
